// Throughput of the hash core as the tool drives it: pieces of one read buffer's size, still in the
// cache when the hasher reads them; the searches through long zero lead-ins and lead-outs; and the
// tool's own read loop over a file in memory, at the read size the tool chooses on this processor
// (or the build's fixed KORVASTEL_READ_BUFFER_KIB: bench/buffer_sizes builds one per size).
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/fatal_failure.h"
#include "input/feed_input.h"
#include "input/read_size.h"
#include "korvastel_hash/korvastel_hash.h"
#include "korvastel_hash/sample_search.h"
#include "korvastel_hash/sha1.h"
#include "platform/input_source.h"

namespace korvastel {
namespace {

constexpr std::size_t MiB = 1024 * KIB;
// The tool's read buffer: each piece the hasher gets is at most this long.
const std::size_t PIECE_SIZE = chosen_read_size();
// Far beyond the last-level cache, as a lead-in of a real image is.
constexpr std::size_t ZERO_RUN_SIZE = 100 * MiB;

// Bytes with no zero sample, so that none of them is held back from the digest.
std::vector<std::byte> pattern_bytes(std::size_t size) {
  std::vector<std::byte> bytes(size);
  std::uint64_t state = 0x9e3779b97f4a7c15;
  for (std::size_t i = 0; i + sizeof state <= size; i += sizeof state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const std::uint64_t word = state | 0x0000000100000001;  // both samples non-zero
    std::memcpy(bytes.data() + i, &word, sizeof word);
  }
  return bytes;
}

void set_bytes_per_second(benchmark::State& state, std::size_t bytes_per_iteration) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes_per_iteration));
}

// The hasher fed the same read-buffer piece again and again, as the tool feeds its read buffer
// right after each read: the digest's speed from the cache, with the searches' cost on data.
void HasherFedReadBufferPiecesInCache(benchmark::State& state) {
  const std::vector<std::byte> piece = pattern_bytes(PIECE_SIZE);
  KorvastelHasher hasher;
  for (auto _ : state) {
    hasher.feed(piece);
  }
  benchmark::DoNotOptimize(std::move(hasher).finish());
  set_bytes_per_second(state, piece.size());
}
BENCHMARK(HasherFedReadBufferPiecesInCache)->MinTime(2);

// The bare SHA-1 over the same pieces: what the hasher's searches add on top of the digest.
void Sha1OfReadBufferPiecesInCache(benchmark::State& state) {
  const std::vector<std::byte> piece = pattern_bytes(PIECE_SIZE);
  Sha1 sha1;
  for (auto _ : state) {
    sha1.update(piece);
  }
  benchmark::DoNotOptimize(std::move(sha1).finish());
  set_bytes_per_second(state, piece.size());
}
BENCHMARK(Sha1OfReadBufferPiecesInCache)->MinTime(2);

// 100 MiB of zero samples before the only non-zero one: the forward search reads them all.
void ForwardSearchThroughZeroLeadIn(benchmark::State& state) {
  std::vector<std::byte> samples(ZERO_RUN_SIZE);
  samples.back() = std::byte{1};
  for (auto _ : state) {
    benchmark::DoNotOptimize(find_first_non_zero_sample(samples));
  }
  set_bytes_per_second(state, samples.size());
}
BENCHMARK(ForwardSearchThroughZeroLeadIn)->Unit(benchmark::kMillisecond)->MinTime(1);

// 100 MiB of zero samples after the only non-zero one: the backward search reads them all.
void BackwardSearchThroughZeroLeadOut(benchmark::State& state) {
  std::vector<std::byte> samples(ZERO_RUN_SIZE);
  samples.front() = std::byte{1};
  for (auto _ : state) {
    benchmark::DoNotOptimize(samples_through_last_non_zero(samples));
  }
  set_bytes_per_second(state, samples.size());
}
BENCHMARK(BackwardSearchThroughZeroLeadOut)->Unit(benchmark::kMillisecond)->MinTime(1);

// A zero lead-in as the tool meets it: zero pieces of the read buffer's size from the cache, none
// of which reaches the digest.
void HasherSkipsZeroLeadInReadBufferPieces(benchmark::State& state) {
  const std::vector<std::byte> zeros(PIECE_SIZE);
  KorvastelHasher hasher;
  for (auto _ : state) {
    hasher.feed(zeros);
  }
  set_bytes_per_second(state, zeros.size());
}
BENCHMARK(HasherSkipsZeroLeadInReadBufferPieces)->MinTime(1);

// A run of zero samples inside the span, zero pieces of the read buffer's size between two non-zero
// samples: the pieces are only counted, then digested from the hasher's own zero block once the
// next non-zero sample shows that they lie inside the span.
void HasherDigestsHeldZeroRun(benchmark::State& state) {
  const std::size_t pieces = static_cast<std::size_t>(state.range(0));
  const std::vector<std::byte> zeros(PIECE_SIZE);
  const std::vector<std::byte> sample = pattern_bytes(SAMPLE_SIZE * 2);
  KorvastelHasher hasher;
  hasher.feed(sample);
  for (auto _ : state) {
    for (std::size_t i = 0; i < pieces; ++i) {
      hasher.feed(zeros);
    }
    hasher.feed(std::span(sample).first(SAMPLE_SIZE));
  }
  benchmark::DoNotOptimize(std::move(hasher).finish());
  set_bytes_per_second(state, pieces * PIECE_SIZE);
}
BENCHMARK(HasherDigestsHeldZeroRun)->Arg(4)->MinTime(1);

// A file whose pages are all in memory, as a page-cached image is: an anonymous memory file of
// pattern bytes, written once.
constexpr std::size_t MEMORY_FILE_SIZE = 256 * MiB;
int memory_file_of_pattern_bytes() {
  static const int descriptor = [] {
    const int file = memfd_create("korvastel-benchmark-image", MFD_CLOEXEC);
    if (file < 0) {
      std::abort();
    }
    const std::vector<std::byte> chunk = pattern_bytes(MiB);
    for (std::size_t written = 0; written < MEMORY_FILE_SIZE; written += chunk.size()) {
      if (write(file, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
        std::abort();
      }
    }
    return file;
  }();
  return descriptor;
}

// What the tool does with a cached file, without its start-up: its own open and read loop, one
// read buffer of the build's size, each piece fed to the hasher. The file is opened afresh each
// time through its name under /proc, so every pass reads it from the start.
void ReadAndHashCachedFile(benchmark::State& state) {
  const std::string path = "/proc/self/fd/" + std::to_string(memory_file_of_pattern_bytes());
  std::size_t total = 0;
  for (auto _ : state) {
    auto opened = platform::InputSource::open_file(path);
    if (std::holds_alternative<platform::ErrorCode>(opened)) {
      state.SkipWithError("the file in memory could not be opened");
      return;
    }
    KorvastelHasher hasher;
    try {
      feed_input(std::get<platform::InputSource>(opened), hasher);
    } catch (const FatalFailure& failure) {
      state.SkipWithError(failure.message().c_str());
      return;
    }
    total += MEMORY_FILE_SIZE;
    benchmark::DoNotOptimize(std::move(hasher).finish());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(total));
}
BENCHMARK(ReadAndHashCachedFile)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
}  // namespace korvastel

BENCHMARK_MAIN();
