// Preloaded into the tool in place of the digest library's open of a digest, which refuses SHA-1
// as a system policy that forbids it would: the run must fail with the library's reason.
#include <gcrypt.h>

extern "C" gcry_error_t gcry_md_open(gcry_md_hd_t* handle, int /*algorithm*/,
                                     unsigned int /*flags*/) {
  *handle = nullptr;
  return gcry_error(GPG_ERR_DIGEST_ALGO);
}
