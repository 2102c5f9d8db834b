#include "korvastel_hash/korvastel_hash.h"

#include "korvastel_hash/sample_search.h"
#include "korvastel_hash/sha1_digest.h"

namespace korvastel {

KorvastelResult compute_korvastel_hash(const InputBytes& input) {
  const SampleSpan span = find_sample_span(input);
  const std::uint64_t span_length = (span.last_sample - span.first_sample + 1) * SAMPLE_SIZE;
  const auto hashed_span = input.bytes().subspan(span.first_sample * SAMPLE_SIZE, span_length);
  return KorvastelResult{sha1_digest(hashed_span), span.first_sample};
}

}  // namespace korvastel
