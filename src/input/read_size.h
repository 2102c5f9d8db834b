// The size of the read loop's buffer, fitted to the processor the run meets.
#pragma once

#include <cstddef>
#include <optional>

namespace korvastel {

inline constexpr std::size_t KIB = 1024;
// The bounds of the rule below, and its size when the system does not say what cache it has:
// 64 KiB read within a few percent of the best size on every processor measured
// (bench/README.md).
inline constexpr std::size_t SMALLEST_READ_SIZE = 32 * KIB;
inline constexpr std::size_t LARGEST_READ_SIZE = 256 * KIB;
inline constexpr std::size_t FALLBACK_READ_SIZE = 64 * KIB;
// A source that hands its bytes over in messages is read one whole message at a time, so its
// buffer is as long as the longest message the tool takes, whatever the processor.
inline constexpr std::size_t MESSAGE_READ_SIZE = 256 * KIB;

// The read size for a level 2 cache of `level2_cache_bytes` per core: an eighth of it, so that
// the buffer, the page-cache pages it is copied from and the digest's own data stay in the cache
// together (half of a 512 KiB cache ran 45% slower than an eighth), rounded down to a power of
// two and kept within SMALLEST_READ_SIZE and LARGEST_READ_SIZE; FALLBACK_READ_SIZE when the
// system does not say. `fixed_kib`, when not 0, fixes the size instead (the build's
// KORVASTEL_READ_BUFFER_KIB, for tests and benchmarks).
std::size_t read_size(std::size_t fixed_kib, std::optional<std::size_t> level2_cache_bytes);

// The read size of this process, by the rule above for the build's fixed size and this
// processor's cache, asked of the system once.
std::size_t chosen_read_size();

}  // namespace korvastel
