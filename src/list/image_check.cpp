/*
 * Opens, reads and hashes one image, turning both a refused opening and a FatalFailure thrown on
 * the way into a HashedImage outcome, so that one bad image need not end a run over many.
 */
#include "list/image_check.h"

#include <variant>

#include "base/fatal_failure.h"
#include "base/system_error_text.h"
#include "input/feed_input.h"
#include "platform/input_source.h"

namespace korvastel::list {

HashedImage hash_image(const platform::NativeString& path, std::atomic<std::uint64_t>* bytes_read) {
  using NotOpened = platform::InputSource::NotOpened;
  auto opened = platform::InputSource::open_image(path);
  if (const auto* refused = std::get_if<NotOpened>(&opened)) {
    switch (refused->reason) {
      case NotOpened::Reason::missing:
        return {HashedImage::Outcome::missing, {}, read_error_message(refused->error)};
      case NotOpened::Reason::not_a_file:
        return {HashedImage::Outcome::failed, {}, not_a_file_message(refused->kind)};
      // Leaves the switch for the return below it, which keeps the system's error as the message.
      case NotOpened::Reason::failed: break;
    }
    return {HashedImage::Outcome::failed, {}, read_error_message(refused->error)};
  }
  try {
    // Each call has its own hasher, and a failure midway drops it, so no partial hash gets out.
    KorvastelHasher hasher;
    feed_input(std::get<platform::InputSource>(opened), hasher, bytes_read);
    return {HashedImage::Outcome::hashed, std::move(hasher).finish(), {}};
  } catch (const FatalFailure& failure) {
    return {HashedImage::Outcome::failed, {}, failure.message()};
  }
}

}  // namespace korvastel::list
