// SHA-1 from libgcrypt, which hashes whole runs of blocks per call with the CPU's SHA
// instructions where it has them.
#include <gcrypt.h>

#include <cstring>
#include <string>

#include "base/fatal_failure.h"
#include "korvastel_hash/sha1.h"
#include "platform/abort_catch.h"
#include "platform/out_of_memory.h"

namespace korvastel {

namespace {

// The library sets itself up at the first call made to it, whichever that is, before any handler
// of ours can be in place: gcry_set_allocation_handler() itself runs that set-up first. The set-up
// reads the system's FIPS setting, creates a lock and allocates, and in FIPS mode tests itself,
// which in some versions needs the system's entropy; most of its failures there call abort()
// directly, and the rest reach its fatal-error handler only outside FIPS mode. So the calls that
// set it up run where an abort() is caught and becomes the tool's own failure, after whatever the
// library has written. Once the allocation handler is in place, memory that runs out ends the tool
// as anywhere else. The tool keeps no secrets, so it needs none of the library's secure memory.
// The set-up holds nothing that needs destroying, as the catch asks: what it finds goes to the
// caller's LibrarySetUp.
struct LibrarySetUp {
  bool version_too_old = false;
};

void set_up_library(void* context) {
  LibrarySetUp& set_up = *static_cast<LibrarySetUp*>(context);
  // The library's own allocations end the process the same way as the tool's when memory runs
  // out.
  gcry_set_allocation_handler(platform::allocate_or_fail, nullptr, nullptr, nullptr, nullptr);
  if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
    set_up.version_too_old = true;
    return;
  }
  gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
}

// Why the library cannot be used, or empty when it is ready. A library whose set-up failed is
// half set up and is never called again.
std::string start_library() {
  LibrarySetUp set_up;
  if (!platform::returns_without_abort(set_up_library, &set_up)) {
    return "the SHA-1 library could not start: it stopped in its own set-up";
  }
  if (set_up.version_too_old) {
    return "the SHA-1 library could not start: it is older than version " +
           std::string(GCRYPT_VERSION) + ", which the tool was built with";
  }
  return {};
}

}  // namespace

void start_sha1() {
  static const std::string failure = start_library();
  if (!failure.empty()) {
    throw FatalFailure(failure);
  }
}

struct Sha1::State {
  gcry_md_hd_t handle = nullptr;
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { gcry_md_close(handle); }
};

Sha1::Sha1() : state_(std::make_unique<State>()) {
  start_sha1();
  // A system policy can refuse SHA-1; that is a failure of the run, never a wrong digest.
  if (const gcry_error_t error = gcry_md_open(&state_->handle, GCRY_MD_SHA1, 0); error != 0) {
    throw FatalFailure(std::string("the SHA-1 digest could not start: ") + gcry_strerror(error));
  }
}
Sha1::Sha1(Sha1&&) noexcept = default;
Sha1& Sha1::operator=(Sha1&&) noexcept = default;
Sha1::~Sha1() = default;

void Sha1::update(std::span<const std::byte> bytes) {
  gcry_md_write(state_->handle, bytes.data(), bytes.size());
}

Sha1Digest Sha1::finish() && {
  Sha1Digest digest{};
  std::memcpy(digest.data(), gcry_md_read(state_->handle, GCRY_MD_SHA1), digest.size());
  return digest;
}

}  // namespace korvastel
