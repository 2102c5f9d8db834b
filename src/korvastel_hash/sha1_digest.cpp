#include "korvastel_hash/sha1_digest.h"

// The low-level SHA-1 calls are deprecated in OpenSSL 3 in favour of EVP, and we use them on
// purpose: EVP first loads the library's configuration and provider, which costs a few
// milliseconds at every start and dominates the run time of a small input, and each EVP update
// adds a provider dispatch, which the piecewise walk below would pay for every piece.
// The low-level calls run the same compression code (with the CPU's SHA instructions where it has
// them) and need no initialisation.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <string>
#if !defined(__GNUC__) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

#include "main/fatal_failure.h"

namespace korvastel {

namespace {

constexpr std::size_t CACHE_LINE_SIZE = 64;

void prefetch(const std::byte* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 0, 3);
#elif defined(_M_X64) || defined(_M_IX86)
  _mm_prefetch(reinterpret_cast<const char*>(address), _MM_HINT_T0);
#else
  static_cast<void>(address);  // without a portable hint the hardware prefetcher has to do
#endif
}

[[noreturn]] void digest_failed(const char* step) {
  throw FatalFailure(std::string("the SHA-1 digest failed at ") + step);
}

}  // namespace

Sha1Digest sha1_digest(std::span<const std::byte> bytes) {
  SHA_CTX context;
  if (SHA1_Init(&context) != 1) {
    digest_failed("SHA1_Init");
  }
  const std::byte* const data = bytes.data();
  const std::size_t size = bytes.size();
  for (std::size_t offset = 0; offset < size; offset += SHA1_PIECE_SIZE) {
    // The lines of the piece that lies a prefetch distance ahead; none past the end of the span.
    const std::size_t ahead = offset + SHA1_PREFETCH_DISTANCE;
    const std::size_t ahead_end = std::min(ahead + SHA1_PIECE_SIZE, size);
    for (std::size_t line = ahead; line < ahead_end; line += CACHE_LINE_SIZE) {
      prefetch(data + line);
    }
    const std::size_t piece = std::min(SHA1_PIECE_SIZE, size - offset);
    if (SHA1_Update(&context, data + offset, piece) != 1) {
      digest_failed("SHA1_Update");
    }
  }
  Sha1Digest digest{};
  if (SHA1_Final(reinterpret_cast<unsigned char*>(digest.data()), &context) != 1) {
    digest_failed("SHA1_Final");
  }
  return digest;
}

}  // namespace korvastel
