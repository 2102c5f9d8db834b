// Searches over whole samples, a block at a time: zero lead-ins and lead-outs run to hundreds of
// MiB, and a piece of input is mostly either all zero or all data.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace korvastel {

inline constexpr std::size_t SAMPLE_SIZE = 4;

// Index of the first sample of `samples` that is not all zero, or none. `samples` holds whole
// samples only.
std::optional<std::size_t> find_first_non_zero_sample(std::span<const std::byte> samples);

// How many samples of `samples` run up to and include its last non-zero one: 0 when every
// sample is zero. `samples` holds whole samples only.
std::size_t samples_through_last_non_zero(std::span<const std::byte> samples);

}  // namespace korvastel
