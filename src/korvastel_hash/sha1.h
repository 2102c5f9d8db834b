// SHA-1 fed in pieces, from libgcrypt on every system.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

namespace korvastel {

inline constexpr std::size_t SHA1_DIGEST_BYTES = 20;

using Sha1Digest = std::array<std::byte, SHA1_DIGEST_BYTES>;

// Starts what Sha1 needs from the system. The library may open a file of its own as it starts,
// so the tool calls this before it opens its input, which may take the last descriptor the
// process is allowed; a Sha1 starts it too if nothing did. Raises FatalFailure when the library
// cannot start.
void start_sha1();

class Sha1 {
public:
  Sha1();
  Sha1(Sha1&&) noexcept;
  Sha1& operator=(Sha1&&) noexcept;
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;
  ~Sha1();

  // Any length, the empty span included, any number of times; the bytes are read in place.
  void update(std::span<const std::byte> bytes);
  // The digest of everything updated so far, in the standard's byte order. The object is spent.
  Sha1Digest finish() &&;

private:
  struct State;  // the backend's own context
  std::unique_ptr<State> state_;
};

}  // namespace korvastel
