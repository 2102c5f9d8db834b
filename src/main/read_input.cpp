/*
 * Picks the input from the arguments and reads all of it into one InputBytes. Reads go straight
 * into the buffer's free room while there is some, and otherwise into a stack buffer whose bytes
 * are then appended. Failures of the open or of a read leave as FatalFailure.
 */
#include "main/read_input.h"

#include <array>
#include <variant>

#include "main/fatal_failure.h"
#include "main/system_error_report.h"

namespace korvastel {

namespace {

// Where a read lands once the buffer is full: most inputs end on the next read, and a file of
// known size then needs no second allocation.
constexpr std::size_t PROBE_SIZE = std::size_t{64} * 1024;

InputBytes read_to_end(platform::InputSource& source) {
  InputBytes input;
  // Zero or a negative size reserves nothing; the buffer then grows as data arrives.
  if (const std::int64_t size = source.known_size(); size > 0) {
    input.reserve(static_cast<std::uint64_t>(size));
  }
  std::array<std::byte, PROBE_SIZE> probe{};
  for (;;) {
    const std::span<std::byte> room = input.unused_capacity();
    // For a file of known size 100, the first read may fill all 100 bytes; the next goes to the
    // probe, returns 0 and ends the loop without growing the buffer.
    const bool into_probe = room.empty();
    const platform::InputSource::ReadOutcome outcome =
        source.read(into_probe ? std::span<std::byte>(probe) : room);
    if (outcome.error != 0) {
      source.close();
      throw FatalFailure(system_error_report(outcome.error));
    }
    if (!outcome.invalid_data.empty()) {
      source.close();
      throw FatalFailure(invalid_data_report(outcome.invalid_data));
    }
    // A count of zero means the end only because errors and invalid data were ruled out above.
    if (outcome.count == 0) {
      return input;
    }
    if (into_probe) {
      input.append(std::span<const std::byte>(probe).first(outcome.count));
    } else {
      input.commit(outcome.count);
    }
  }
}

}  // namespace

InputBytes read_input(const std::vector<platform::NativeString>& arguments) {
  if (arguments.size() > 2) {
    throw FatalFailure("expected 0 or 1 files");
  }
  if (arguments.size() < 2) {
    platform::InputSource standard_input = platform::InputSource::standard_input();
    return read_to_end(standard_input);
  }
  auto opened = platform::InputSource::open_file(arguments[1]);
  if (const auto* error = std::get_if<platform::ErrorCode>(&opened)) {
    throw FatalFailure(system_error_report(*error));
  }
  InputBytes input = read_to_end(std::get<platform::InputSource>(opened));
  return input;
}

}  // namespace korvastel
