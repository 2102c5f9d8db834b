#include "korvastel_hash/sha1_digest.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <string>

#include "main/fatal_failure.h"

namespace korvastel {

namespace {

struct ContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The library can refuse SHA-1 (a policy that disables it, say); that is a failure of the run,
// never a wrong digest.
[[noreturn]] void digest_unavailable(const char* step) {
  std::string message = std::string("the SHA-1 digest failed at ") + step;
  if (const unsigned long code = ERR_get_error(); code != 0) {
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    message += ": ";
    message += text.data();
  }
  throw FatalFailure(message);
}

}  // namespace

Sha1Digest sha1_digest(std::span<const std::byte> bytes) {
  const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
  if (!context) {
    digest_unavailable("EVP_MD_CTX_new");
  }
  if (EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1) {
    digest_unavailable("EVP_DigestInit_ex");
  }
  if (EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) {
    digest_unavailable("EVP_DigestUpdate");
  }
  Sha1Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) !=
          1 ||
      length != digest.size()) {
    digest_unavailable("EVP_DigestFinal_ex");
  }
  return digest;
}

}  // namespace korvastel
