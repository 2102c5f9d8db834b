// SHA-1 on Windows comes from the system (CNG) rather than a library shipped with the tool.
#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
// ntstatus.h gives the status codes that WIN32_NO_STATUS kept out of windows.h.
#include <bcrypt.h>
#include <ntstatus.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "korvastel_hash/sha1_digest.h"
#include "main/fatal_failure.h"
#include "platform/sha1_digest_windows.h"

namespace korvastel {

namespace platform {

namespace {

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

class Algorithm {
public:
  Algorithm() {
    check(BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA1_ALGORITHM, nullptr, 0),
          "BCryptOpenAlgorithmProvider");
  }
  Algorithm(const Algorithm&) = delete;
  Algorithm& operator=(const Algorithm&) = delete;
  ~Algorithm() { BCryptCloseAlgorithmProvider(handle_, 0); }
  BCRYPT_ALG_HANDLE handle() const { return handle_; }

private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class Hash {
public:
  explicit Hash(const Algorithm& algorithm) {
    // The provider keeps the hash state in memory of its own.
    check(BCryptCreateHash(algorithm.handle(), &handle_, nullptr, 0, nullptr, 0, 0),
          "BCryptCreateHash");
  }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;
  ~Hash() { BCryptDestroyHash(handle_); }
  BCRYPT_HASH_HANDLE handle() const { return handle_; }

private:
  BCRYPT_HASH_HANDLE handle_ = nullptr;
};

}  // namespace

Sha1Digest sha1_digest_in_pieces(std::span<const std::byte> bytes, std::uint32_t piece_limit) {
  const Algorithm algorithm;
  const Hash hash(algorithm);
  while (!bytes.empty()) {
    const std::size_t piece = std::min<std::uint64_t>(bytes.size(), std::max(piece_limit, 1U));
    // The call only reads its input, whatever its declaration says.
    check(BCryptHashData(hash.handle(),
                         reinterpret_cast<PUCHAR>(const_cast<std::byte*>(bytes.data())),
                         static_cast<ULONG>(piece), 0),
          "BCryptHashData");
    bytes = bytes.subspan(piece);
  }
  Sha1Digest digest{};
  check(BCryptFinishHash(hash.handle(), reinterpret_cast<PUCHAR>(digest.data()),
                         static_cast<ULONG>(digest.size()), 0),
        "BCryptFinishHash");
  return digest;
}

}  // namespace platform

Sha1Digest sha1_digest(std::span<const std::byte> bytes) {
  return platform::sha1_digest_in_pieces(bytes, platform::MAX_HASH_PIECE);
}

}  // namespace korvastel
