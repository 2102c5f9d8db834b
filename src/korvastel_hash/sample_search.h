#pragma once

#include <cstdint>

#include "main/input_bytes.h"

namespace korvastel {

// Inclusive indices of the first and last non-zero samples; every sample outside is all zero.
struct SampleSpan {
  std::uint64_t first_sample = 0;
  std::uint64_t last_sample = 0;
};

// Applies the length rule, then searches forward for the first non-zero sample and backward,
// from the end of the whole input, for the last. Raises FatalFailure for a length that is not a
// multiple of 4 and for an input with no non-zero sample (an empty one included).
SampleSpan find_sample_span(const InputBytes& input);

}  // namespace korvastel
