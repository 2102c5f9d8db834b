/*
 * Wraps an OpenSSL digest context: construction starts the SHA-1, the feeding methods extend it
 * and return the object for chaining, and hex() finalises it, so nothing may be fed afterwards.
 */
#include "reference_sha1.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace korvastel::testing {

ReferenceSha1::ReferenceSha1() : context_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
  EVP_DigestInit_ex(context_.get(), EVP_sha1(), nullptr);
}

ReferenceSha1& ReferenceSha1::feed(std::string_view bytes) {
  EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
  return *this;
}

ReferenceSha1& ReferenceSha1::feed_zeros(std::uint64_t count) {
  const std::string zeros(std::size_t{1} << 20, '\0');
  while (count > 0) {
    // The last piece is whatever remains: 2.5 MiB goes in as 1 MiB, 1 MiB and 512 KiB.
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, zeros.size()));
    feed(std::string_view(zeros).substr(0, piece));
    count -= piece;
  }
  return *this;
}

std::string ReferenceSha1::hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_.get(), digest.data(), &length);
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // Room for two digits and the terminating null that snprintf adds.
    std::array<char, 3> pair{};
    std::snprintf(pair.data(), pair.size(), "%02x", digest[i]);
    text += pair.data();
  }
  return text;
}

std::string sha1_hex(std::string_view bytes) {
  return ReferenceSha1().feed(bytes).hex();
}

}  // namespace korvastel::testing
