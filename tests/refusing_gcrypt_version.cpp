// Preloaded into the tool in place of the digest library's version check, which it fails for
// every version asked for: the tool must then end with its own failure, not run on.
extern "C" const char* gcry_check_version(const char* /*required*/) {
  return nullptr;
}
