// Preloaded into the tool in place of the digest library's version check, as an older library
// answers it: its own version when asked for none, and a refusal of every version asked for. The
// tool must then end with its own failure, not run on.
extern "C" const char* gcry_check_version(const char* required) {
  return required == nullptr ? "1.0.0" : nullptr;
}
