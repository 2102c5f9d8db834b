# Sourced by the shell tests: what each of them needs to end.
# The exit status 77 is what CTest takes for a skip where the test sets SKIP_RETURN_CODE 77.

# fail MESSAGE...: the test has failed, saying why.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# skip REASON...: the test cannot meet its situation here, saying why.
skip() {
  echo "$*"
  exit 77
}
