// The platform layer on Linux and other POSIX systems.
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "platform/platform.h"

namespace korvastel::platform {

namespace {

std::vector<NativeString> g_arguments;

// Linux moves at most this much in one read or write; larger requests are cut to it.
constexpr std::size_t MAX_REQUEST = std::size_t{1} << 30;

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// A descriptor that is not ready yet (the caller made it non-blocking) is waited for, not failed.
void wait_until_ready(int descriptor, short events) {
  pollfd request{descriptor, events, 0};
  while (::poll(&request, 1, -1) < 0 && errno == EINTR) {
  }
}

// Works with both signatures of strerror_r: the GNU one returns the text, the XSI one fills
// the buffer and returns 0 or an error.
[[maybe_unused]] const char* message_from(char* returned, const char* /*buffer*/, int& /*error*/) {
  return returned;
}
[[maybe_unused]] const char* message_from(int returned, const char* buffer, int& error) {
  if (returned == 0) {
    return buffer;
  }
  error = returned > 0 ? returned : errno;
  return nullptr;
}

int open_directory_at(int directory, const char* name) {
#ifdef O_PATH
  constexpr int SEARCH_ONLY = O_PATH;  // a folder we may pass through but not list still opens
#else
  constexpr int SEARCH_ONLY = O_RDONLY;
#endif
  return ::openat(directory, name, SEARCH_ONLY | O_DIRECTORY | O_CLOEXEC);
}

constexpr int INPUT_OPEN_FLAGS = O_RDONLY | O_CLOEXEC | O_NOCTTY;

// A path longer than the system takes in one call is opened one component at a time, each
// relative to the folder before it, so that any path the file system can reach opens.
int open_long_path(const std::string& path) {
  std::vector<std::string> components;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) {
      components.emplace_back(path, start, slash - start);
    }
    start = slash + 1;
  }
  if (!path.empty() && path.back() == '/') {
    components.emplace_back(".");  // a trailing slash insists on a folder
  }
  if (components.empty()) {
    return ::open(path.c_str(), INPUT_OPEN_FLAGS);
  }
  int directory = path.front() == '/' ? open_directory_at(AT_FDCWD, "/") : AT_FDCWD;
  if (directory < 0 && directory != AT_FDCWD) {
    return -1;
  }
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    const int next = open_directory_at(directory, components[i].c_str());
    const int saved_errno = errno;
    if (directory != AT_FDCWD) {
      ::close(directory);
    }
    if (next < 0) {
      errno = saved_errno;
      return -1;
    }
    directory = next;
  }
  const int descriptor = ::openat(directory, components.back().c_str(), INPUT_OPEN_FLAGS);
  const int saved_errno = errno;
  if (directory != AT_FDCWD) {
    ::close(directory);
  }
  errno = saved_errno;
  return descriptor;
}

// One write request to `descriptor`; interruptions are repeated and a descriptor that is not
// ready yet is waited for.
WriteOutcome write_once(int descriptor, std::span<const std::byte> bytes) {
  for (;;) {
    const ssize_t count = ::write(descriptor, bytes.data(), std::min(bytes.size(), MAX_REQUEST));
    if (count >= 0) {
      return {WriteOutcome::Status::written, static_cast<std::size_t>(count), 0};
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
      wait_until_ready(descriptor, POLLOUT);
      continue;
    }
    if (error == EBADF) {
      return {WriteOutcome::Status::invalid_handle, 0, error};
    }
    return {WriteOutcome::Status::failed, 0, error};
  }
}

}  // namespace

void start_process(int argc, char** argv) {
  g_arguments.assign(argv, argv + argc);
  if (g_arguments.empty()) {
    g_arguments.emplace_back("korvastel-hash");  // the program name is always there
  }
  // A write to a closed pipe or past the file-size limit should fail with an error we can
  // report, not end the process by signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<NativeString> argument_list() {
  return g_arguments;
}

SystemMessage system_message(ErrorCode code) {
  std::array<char, 256> buffer{};
  int lookup_error = 0;
  const char* text =
      message_from(::strerror_r(code, buffer.data(), buffer.size()), buffer.data(), lookup_error);
  if (text == nullptr) {
    return {"strerror_r() returned error " + std::to_string(lookup_error), false};
  }
  std::string message(text);
  while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())) != 0) {
    message.pop_back();
  }
  return {message, true};
}

std::string_view error_category(ErrorCode code) {
  switch (code) {
    case ENOENT: return "not found";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "is a directory";
    case ENOTDIR: return "not a directory";
    case EPIPE: return "broken pipe";
    case ENAMETOOLONG: return "invalid filename";
    case ELOOP: return "filesystem loop";
    case EINVAL: return "invalid input";
    case EILSEQ: return "invalid data";
    case ENOSPC: return "no storage space";
    case EFBIG: return "file too large";
    case EROFS: return "read-only filesystem";
    case ENOMEM: return "out of memory";
    case EBUSY: return "resource busy";
    case ETXTBSY: return "executable file busy";
    case EINTR: return "operation interrupted";
    case EAGAIN: return "operation would block";
    case ETIMEDOUT: return "timed out";
    case ENXIO:
    case ENODEV: return "no such device";
    case EIO: return "input/output error";
    case ESTALE: return "stale network file handle";
    case ECONNRESET: return "connection reset";
    default: return "uncategorized";
  }
}

InputSource InputSource::standard_input() {
  return InputSource(STANDARD_INPUT, false);
}

std::variant<InputSource, ErrorCode> InputSource::open_file(const NativeString& path) {
  int descriptor = ::open(path.c_str(), INPUT_OPEN_FLAGS);
  if (descriptor < 0 && errno == ENAMETOOLONG) {
    descriptor = open_long_path(path);
  }
  if (descriptor < 0) {
    return errno;
  }
  return InputSource(descriptor, true);
}

InputSource::InputSource(InputSource&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), owned_(std::exchange(other.owned_, false)) {}

InputSource::~InputSource() {
  close();
}

void InputSource::close() {
  if (owned_ && handle_ >= 0) {
    ::close(static_cast<int>(handle_));
  }
  handle_ = -1;
  owned_ = false;
}

std::int64_t InputSource::known_size() const {
  struct stat status {};
  if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &status) != 0 || !S_ISREG(status.st_mode)) {
    return -1;
  }
  return status.st_size;
}

InputSource::ReadOutcome InputSource::read(std::span<std::byte> buffer) {
  const int descriptor = static_cast<int>(handle_);
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer.data(), std::min(buffer.size(), MAX_REQUEST));
    if (count >= 0) {
      return {static_cast<std::size_t>(count), 0};
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
      wait_until_ready(descriptor, POLLIN);
      continue;
    }
    if (error == EBADF && !owned_) {
      return {0, 0};  // no standard input at all: an empty input
    }
    return {0, error};
  }
}

WriteOutcome write_standard_output(std::span<const std::byte> bytes) {
  return write_once(STANDARD_OUTPUT, bytes);
}

namespace {

// Small inputs live on the ordinary heap: a mapping of their own would cost more system calls
// than their bytes. Which kind a block is follows from its size alone, so the size the caller
// passes back is enough to tell how to resize or release it.
constexpr std::uint64_t MAPPED_INPUT_THRESHOLD = std::uint64_t{2} << 20;
// Transparent huge pages on x86-64: one fault and one TLB entry per 2 MiB instead of per 4 KiB.
// Reading a few hundred MiB into fresh 4 KiB pages spends more time faulting than copying, and
// digesting a buffer spread over small pages is slower still.
constexpr std::uint64_t HUGE_PAGE_SIZE = std::uint64_t{2} << 20;

bool is_mapped(std::uint64_t size) {
  return size >= MAPPED_INPUT_THRESHOLD;
}

// Mappings are whole huge pages, so the last one is as cheap as the rest. 0 for a size that no
// mapping can hold.
std::size_t mapping_length(std::uint64_t size) {
  if (size > std::numeric_limits<std::size_t>::max() - 2 * HUGE_PAGE_SIZE) {
    return 0;
  }
  return static_cast<std::size_t>((size + HUGE_PAGE_SIZE - 1) & ~(HUGE_PAGE_SIZE - 1));
}

// Maps `length` bytes starting on a huge-page boundary: asks for one huge page more than needed
// and unmaps the unaligned ends, so that the kernel can back the whole block with huge pages.
std::byte* map_huge_page_aligned(std::size_t length) {
  const std::size_t padded = length + HUGE_PAGE_SIZE;
  void* mapped =
      ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    return nullptr;
  }
  auto* const start = static_cast<std::byte*>(mapped);
  const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(start) % HUGE_PAGE_SIZE;
  const std::size_t head = misalignment == 0 ? 0 : HUGE_PAGE_SIZE - misalignment;
  std::byte* const memory = start + head;
  if (head > 0) {
    ::munmap(start, head);
  }
  if (const std::size_t tail = padded - head - length; tail > 0) {
    ::munmap(memory + length, tail);
  }
#ifdef MADV_HUGEPAGE
  // Only advice: where the kernel has no huge pages to give, small pages still work.
  ::madvise(memory, length, MADV_HUGEPAGE);
#endif
  return memory;
}

}  // namespace

std::byte* allocate_input_memory(std::uint64_t size) {
  if (!is_mapped(size)) {
    return static_cast<std::byte*>(std::malloc(static_cast<std::size_t>(size)));
  }
  const std::size_t length = mapping_length(size);
  return length == 0 ? nullptr : map_huge_page_aligned(length);
}

std::byte* resize_input_memory(std::byte* memory, std::uint64_t old_size, std::uint64_t new_size) {
  if (!is_mapped(new_size)) {
    return static_cast<std::byte*>(std::realloc(memory, static_cast<std::size_t>(new_size)));
  }
  const std::size_t new_length = mapping_length(new_size);
  if (new_length == 0) {
    return nullptr;
  }
#ifdef MREMAP_MAYMOVE
  if (is_mapped(old_size)) {
    // The kernel moves page tables, not bytes, and the huge-page advice moves with the mapping.
    void* grown = ::mremap(memory, mapping_length(old_size), new_length, MREMAP_MAYMOVE);
    return grown == MAP_FAILED ? nullptr : static_cast<std::byte*>(grown);
  }
#endif
  std::byte* grown = map_huge_page_aligned(new_length);
  if (grown != nullptr) {
    std::memcpy(grown, memory, static_cast<std::size_t>(old_size));
    release_input_memory(memory, old_size);
  }
  return grown;
}

void release_input_memory(std::byte* memory, std::uint64_t size) noexcept {
  if (is_mapped(size)) {
    ::munmap(memory, mapping_length(size));
  } else {
    std::free(memory);
  }
}

void write_standard_error(std::string_view text) {
  auto rest = std::as_bytes(std::span<const char>(text.data(), text.size()));
  while (!rest.empty()) {
    const WriteOutcome outcome = write_once(STANDARD_ERROR, rest);
    if (outcome.status != WriteOutcome::Status::written || outcome.count == 0) {
      return;
    }
    rest = rest.subspan(outcome.count);
  }
}

void fail_fast(std::string_view message) {
  write_standard_error(message);
  std::abort();
}

std::vector<void*> capture_call_trace() {
  std::array<void*, 128> frames{};
  const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  // The first frame is this function itself.
  return std::vector<void*>(frames.begin() + std::min(count, 1), frames.begin() + count);
}

std::vector<std::string> describe_call_trace(const std::vector<void*>& frames) {
  std::vector<std::string> lines;
  for (void* frame : frames) {
    std::array<char, 32> address{};
    std::snprintf(address.data(), address.size(), "%p", frame);
    Dl_info info{};
    if (::dladdr(frame, &info) == 0 || info.dli_sname == nullptr) {
      const char* object = info.dli_fname != nullptr ? info.dli_fname : "?";
      lines.push_back(std::string(address.data()) + " in " + object);
      continue;
    }
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
    lines.push_back(std::string(address.data()) + " " +
                    (status == 0 && demangled ? demangled.get() : info.dli_sname));
  }
  return lines;
}

}  // namespace korvastel::platform
