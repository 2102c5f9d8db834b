// What the tool's end-to-end cases share: the images they hash, the reports and failures they
// expect, and the system's words for the failures they set up.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reference_sha1.h"
#include "tool_runner.h"

namespace korvastel::testing {

// An image with data between zero lead-in and lead-out, as a disc dump has.
struct Image {
  std::string bytes;
  std::string expected_report;
};

inline Image make_image() {
  std::mt19937 generator(12345);
  // A few MiB: many times the read buffer and what a pipe holds, so that every source is read
  // in many pieces.
  std::string data(3'000'000, '\0');
  for (char& byte : data) {
    byte = static_cast<char>(generator() | 1U);  // never zero, so the span is the whole middle
  }
  const std::size_t lead_in_samples = 1000;
  Image image;
  image.bytes =
      std::string(lead_in_samples * 4, '\0') + data + std::string(std::size_t{4} * 777, '\0');
  image.expected_report = "Korvastel Hash (SHA-1): " + sha1_hex(data) +
                          "\nnon-zero data start: +1000 (-26547200 assuming .scram)\n";
  return image;
}

inline const Image& image() {
  static const Image image = make_image();
  return image;
}

const std::string DIGEST_LINE_PREFIX = "Korvastel Hash (SHA-1): ";

// The smallest image with a lead-in: two zero samples, then the one sample 01 00 00 00. A few
// bytes, so that a case can run the tool on it many times.
const std::string TINY_IMAGE("\0\0\0\0\0\0\0\0\x01\0\0\0", 12);
const std::string TINY_IMAGE_REPORT =
    "Korvastel Hash (SHA-1): 3c585604e87f855973731fea83e21fab9392d2fc\n"
    "non-zero data start: +2 (-26548198 assuming .scram)\n";

// 2,100 "./" steps: a path that takes them on the way is longer than the system takes in one
// call, and deeper than the descriptor limits of the cases that walk it, so that each folder on
// the way must be let go once the next one is open.
const std::string LONG_DETOUR = [] {
  std::string steps;
  for (int i = 0; i < 2100; ++i) {
    steps += "./";
  }
  return steps;
}();

const std::string NO_DATA = "found no non-zero 4-byte sample in the input";

// Every failed open or read carries this lead-in before its error report.
const std::string READ_FAILURE = "could not read the input: ";

// Where the systems differ: their error numbers and texts (on Windows as Wine words them). The
// cases that only the Linux tool can be given state their texts where they are run.
struct SystemErrors {
  std::string missing_file;
  std::string missing_folder;
  std::string folder_opened;    // a folder named as the file
  std::string folder_read;      // a folder as standard input
  std::string device_full;      // a write to a device without room
  std::string reader_closed;    // a write to a pipe whose reader has closed
  std::string over_size_limit;  // a write beyond the file-size limit
};
const SystemErrors ERRORS =
    TOOL_IS_WINDOWS
        ? SystemErrors{READ_FAILURE + R"(error 2 (not found): "File not found.")",
                       READ_FAILURE + R"(error 3 (not found): "Path not found.")",
                       READ_FAILURE + R"(error 5 (permission denied): "Access denied.")",
                       READ_FAILURE + R"(error 1 (unsupported): "Invalid function.")",
                       "failed printing to stdout: Disk full. (os error 112)",
                       "failed printing to stdout: Pipe not connected. (os error 233)",
                       "failed printing to stdout: General failure. (os error 31)"}
        : SystemErrors{READ_FAILURE + R"(error 2 (not found): "No such file or directory")",
                       READ_FAILURE + R"(error 2 (not found): "No such file or directory")",
                       READ_FAILURE + R"(error 21 (is a directory): "Is a directory")",
                       READ_FAILURE + R"(error 21 (is a directory): "Is a directory")",
                       "failed printing to stdout: No space left on device (os error 28)",
                       "failed printing to stdout: Broken pipe (os error 32)",
                       "failed printing to stdout: File too large (os error 27)"};

// True when `text` is "src/", a path of lowercase letters, digits, '_' and '/', ".cpp", then
// ":N:M".
inline bool is_source_place(std::string_view text) {
  const std::size_t extension = text.find(".cpp:");
  if (!text.starts_with("src/") || extension == std::string_view::npos ||
      text.substr(0, extension).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_/") !=
          std::string_view::npos) {
    return false;
  }
  const std::string_view numbers = text.substr(extension + 5);
  const std::size_t colon = numbers.find(':');
  return colon != std::string_view::npos && colon > 0 && colon + 1 < numbers.size() &&
         numbers.find_first_not_of("0123456789:") == std::string_view::npos &&
         numbers.find(':', colon + 1) == std::string_view::npos;
}

// The frame: thread, message and place on the first line, the trace hint on the second.
inline void expect_failure(const Outcome& outcome, const std::string& message) {
  EXPECT_EQ(outcome.exit_status, 101);
  if (outcome.standard_output) {
    EXPECT_EQ(*outcome.standard_output, "");
  }
  const std::string& frame = outcome.standard_error;
  const std::string lead = "korvastel-hash: thread 'main' failed: " + message + ", at ";
  const std::size_t first_end = frame.find('\n');
  ASSERT_TRUE(frame.starts_with(lead) && first_end != std::string::npos) << frame;
  EXPECT_TRUE(is_source_place(std::string_view(frame).substr(lead.size(), first_end - lead.size())))
      << frame;
  EXPECT_EQ(
      frame.substr(first_end + 1),
      "note: set the environment variable KORVASTEL_HASH_TRACE=1 to show the trace of calls\n");
}

// The place that the frame's first line names.
inline std::string failure_place(const Outcome& outcome) {
  const std::string& frame = outcome.standard_error;
  const std::size_t end = frame.find('\n');
  const std::size_t at = frame.rfind(", at ", end);
  return at == std::string::npos ? "" : frame.substr(at + 5, end - at - 5);
}

// Leaves a socket file at `path`, as a program that binds a local socket does; it stays behind
// when the socket is closed.
inline void make_socket_file(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socket, 0);
  EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << std::strerror(errno);
  ::close(socket);
}

// Which of standard output and error a run starts with closed.
struct ClosedOutputs {
  const char* what;
  bool output;
  bool error;
};
const ClosedOutputs CLOSED_OUTPUTS[] = {
    {"none", false, false}, {"1", true, false}, {"2", false, true}, {"1 2", true, true}};

// The image's first 300,000 bytes, for the sockets: 1000 zero samples, then data that is nowhere
// zero. Longer than the longest message the tool takes (256 KiB), so that one message of it all
// cannot be read whole.
inline std::string socket_input() {
  return image().bytes.substr(0, 300'000);
}

// Packets keep their boundaries as datagrams do, and a plain read would cut them the same way.
const StandardInput MESSAGE_SOCKETS[] = {StandardInput::datagram_socket,
                                         StandardInput::seqpacket_socket};

// A sparse file of `size` bytes whose given samples are set; the rest reads as zero bytes.
inline void write_sparse_image(const std::string& path, std::uint64_t size,
                               const std::vector<std::pair<std::uint64_t, std::string>>& samples) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::ftruncate(descriptor, static_cast<off_t>(size)), 0);
  for (const auto& [offset, bytes] : samples) {
    ASSERT_EQ(::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
  }
  ::close(descriptor);
}

// The report for a span made of `first`, `zero_count` zero bytes and `last`, hashed by another
// library than the tool's.
inline std::string report_of_span(const std::string& first, std::uint64_t zero_count,
                                  const std::string& last, const std::string& start_line) {
  return DIGEST_LINE_PREFIX + ReferenceSha1().feed(first).feed_zeros(zero_count).feed(last).hex() +
         "\n" + start_line;
}
}  // namespace korvastel::testing
