// SHA-1 on Windows comes from the system (CNG) rather than a library shipped with the tool.
#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
// ntstatus.h gives the status codes that WIN32_NO_STATUS kept out of windows.h.
#include <bcrypt.h>
#include <ntstatus.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/fatal_failure.h"
#include "korvastel_hash/sha1.h"

namespace korvastel {

namespace {

// The provider takes up to 4 GiB - 1 per update, but Wine's SHA-1 (8.0) counts the message
// length wrongly for any single update of 512 MiB or more, and so gives a wrong digest when the
// tool runs there. Pieces of 256 MiB cost nothing measurable on either system.
constexpr std::size_t MAX_HASH_PIECE = std::size_t{1} << 28;

// The provider can refuse SHA-1 (a policy that disables it, say); that is a failure of the run,
// never a wrong digest.
void check(NTSTATUS status, const char* step) {
  if (!BCRYPT_SUCCESS(status)) {
    std::array<char, 16> code{};
    std::snprintf(code.data(), code.size(), "0x%08lx", static_cast<unsigned long>(status));
    throw FatalFailure(std::string("the SHA-1 digest failed at ") + step + ": status " +
                       code.data());
  }
}

}  // namespace

struct Sha1::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (hash != nullptr) {
      BCryptDestroyHash(hash);
    }
    if (algorithm != nullptr) {
      BCryptCloseAlgorithmProvider(algorithm, 0);
    }
  }
};

Sha1::Sha1() : state_(std::make_unique<State>()) {
  check(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0),
        "BCryptOpenAlgorithmProvider");
  // The provider keeps the hash state in memory of its own.
  check(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0),
        "BCryptCreateHash");
}
Sha1::Sha1(Sha1&&) noexcept = default;
Sha1& Sha1::operator=(Sha1&&) noexcept = default;
Sha1::~Sha1() = default;

void Sha1::update(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), MAX_HASH_PIECE);
    // The call only reads its input, whatever its declaration says.
    check(
        BCryptHashData(state_->hash, reinterpret_cast<PUCHAR>(const_cast<std::byte*>(bytes.data())),
                       static_cast<ULONG>(piece), 0),
        "BCryptHashData");
    bytes = bytes.subspan(piece);
  }
}

Sha1Digest Sha1::finish() && {
  Sha1Digest digest{};
  check(BCryptFinishHash(state_->hash, reinterpret_cast<PUCHAR>(digest.data()),
                         static_cast<ULONG>(digest.size()), 0),
        "BCryptFinishHash");
  return digest;
}

}  // namespace korvastel
