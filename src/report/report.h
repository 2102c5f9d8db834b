#pragma once

#include <cstdint>
#include <string>

#include "korvastel_hash/korvastel_hash.h"

namespace korvastel {

// Index that the first sample of a `.scram` image's data would have: 45150 sectors of 588
// four-byte samples precede it.
inline constexpr std::int64_t SCRAM_LEAD_IN_SAMPLES = 26548200;

// Writes the digest line, then the start-offset line, each once. A failure writing either
// raises FatalFailure; a digest line already written stays written.
void write_report(const KorvastelResult& result);

// The index of the first non-zero sample as the start-offset line writes it: "+" and decimal.
std::string first_sample_text(const KorvastelResult& result);

// The two lines as they are written, line feed included.
std::string digest_line(const KorvastelResult& result);
std::string start_offset_line(const KorvastelResult& result);

}  // namespace korvastel
