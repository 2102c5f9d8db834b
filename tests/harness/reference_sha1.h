// The digests the end-to-end cases expect: SHA-1 worked out by another library than the tool's
// (OpenSSL) and written in hex here, so that no code of the tool helps write what it is held to.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvastel::testing {

// A SHA-1 fed in pieces, then read once as 40 lowercase hex digits.
class ReferenceSha1 {
public:
  ReferenceSha1();
  ReferenceSha1& feed(std::string_view bytes);
  // `count` zero bytes, fed a MiB at a time: an image's gigabytes of zeros never stand in memory.
  ReferenceSha1& feed_zeros(std::uint64_t count);
  std::string hex();

private:
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context_;
};

// The SHA-1 of `bytes` as 40 lowercase hex digits.
std::string sha1_hex(std::string_view bytes);

}  // namespace korvastel::testing
