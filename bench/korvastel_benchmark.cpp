// Throughput of the work the tool does once its input is in memory: the digest over a buffer far
// larger than any cache, and the searches through a long zero lead-in or lead-out.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "korvastel_hash/sample_search.h"
#include "korvastel_hash/sha1_digest.h"
#include "main/input_bytes.h"

namespace korvastel {
namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
// Far beyond the last-level cache, so every pass reads from DRAM, as the tool's digest does.
constexpr std::uint64_t DRAM_RESIDENT_SIZE = 512 * MiB;
constexpr std::uint64_t ZERO_RUN_SIZE = 100 * MiB;

// Input memory as the tool gets it, with every byte written before the clock starts.
InputBytes input_of(std::uint64_t size, void (*fill)(std::span<std::byte>)) {
  InputBytes input;
  input.reserve(size);
  fill(input.unused_capacity());
  input.commit(size);
  return input;
}

void fill_pattern(std::span<std::byte> bytes) {
  std::uint64_t state = 0x9e3779b97f4a7c15;
  for (std::size_t i = 0; i + sizeof state <= bytes.size(); i += sizeof state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::memcpy(bytes.data() + i, &state, sizeof state);
  }
}

void fill_zeros_then_sample(std::span<std::byte> bytes) {
  std::memset(bytes.data(), 0, bytes.size());
  bytes[bytes.size() - 1] = std::byte{1};
}

void fill_sample_then_zeros(std::span<std::byte> bytes) {
  std::memset(bytes.data(), 0, bytes.size());
  bytes[0] = std::byte{1};
}

void set_bytes_per_second(benchmark::State& state, std::uint64_t size) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void Sha1DigestDramResident(benchmark::State& state) {
  const InputBytes input = input_of(DRAM_RESIDENT_SIZE, fill_pattern);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sha1_digest(input.bytes()));
  }
  set_bytes_per_second(state, input.size());
}
BENCHMARK(Sha1DigestDramResident)->Unit(benchmark::kMillisecond)->MinTime(3);

// A span that stays in the first-level cache: the compression code's own speed, which the figure
// over DRAM should approach.
void Sha1DigestInCache(benchmark::State& state) {
  const InputBytes input = input_of(16 * 1024, fill_pattern);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sha1_digest(input.bytes()));
  }
  set_bytes_per_second(state, input.size());
}
BENCHMARK(Sha1DigestInCache)->MinTime(2);

// The same bytes in one library call, without the piecewise prefetching walk: what the walk gains.
void OneShotLibraryDigestDramResident(benchmark::State& state) {
  const InputBytes input = input_of(DRAM_RESIDENT_SIZE, fill_pattern);
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.bytes().data(), input.size(), digest, &length, EVP_sha1(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  set_bytes_per_second(state, input.size());
}
BENCHMARK(OneShotLibraryDigestDramResident)->Unit(benchmark::kMillisecond)->MinTime(3);

// 100 MiB of zero samples before the only non-zero one: the forward search reads them all.
void ForwardSearchThroughZeroLeadIn(benchmark::State& state) {
  const InputBytes input = input_of(ZERO_RUN_SIZE, fill_zeros_then_sample);
  for (auto _ : state) {
    benchmark::DoNotOptimize(find_sample_span(input));
  }
  set_bytes_per_second(state, input.size());
}
BENCHMARK(ForwardSearchThroughZeroLeadIn)->Unit(benchmark::kMillisecond)->MinTime(2);

// 100 MiB of zero samples after the only non-zero one: the backward search reads them all.
void BackwardSearchThroughZeroLeadOut(benchmark::State& state) {
  const InputBytes input = input_of(ZERO_RUN_SIZE, fill_sample_then_zeros);
  for (auto _ : state) {
    benchmark::DoNotOptimize(find_sample_span(input));
  }
  set_bytes_per_second(state, input.size());
}
BENCHMARK(BackwardSearchThroughZeroLeadOut)->Unit(benchmark::kMillisecond)->MinTime(2);

// Input memory for a CD-sized image, taken, written once per page and given back, with a pause
// before each round. A virtual machine whose host takes back the memory its guest frees (free
// page reporting) pays for every page again at its first touch; on such a machine this, not the
// digest, is the floor under the tool's wall time, and a streaming reader with a small buffer
// never pays it.
void FirstTouchOfInputMemoryAfterAPause(benchmark::State& state) {
  constexpr std::uint64_t CD_IMAGE_SIZE = 700'000'000;
  constexpr std::size_t PAGE_SIZE = 4096;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
    state.ResumeTiming();
    InputBytes input;
    input.reserve(CD_IMAGE_SIZE);
    const std::span<std::byte> room = input.unused_capacity();
    for (std::size_t page = 0; page < room.size(); page += PAGE_SIZE) {
      room[page] = std::byte{1};
    }
    benchmark::DoNotOptimize(room.data());
  }
  set_bytes_per_second(state, CD_IMAGE_SIZE);
}
// Pauses in milliseconds: none, then long enough for a host to have taken the memory back.
BENCHMARK(FirstTouchOfInputMemoryAfterAPause)
    ->Arg(0)
    ->Arg(2000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace korvastel

BENCHMARK_MAIN();
