#!/usr/bin/env bash
# However parallel runs of the list script happen to fall, each line it writes (and each
# failure's line) must reach the list in one write request: counted here with strace, for two
# images and one that fails.
# Usage: list_write_requests_test.sh EXAMPLES_FOLDER TOOL_FOLDER
set -euo pipefail

lister=$(cd "$1" && pwd)/korvastel-hash-list.sh
export PATH=$(cd "$2" && pwd):$PATH
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for program in dash strace; do
  command -v $program >/dev/null || { echo "$program is not installed: the writes cannot be counted"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
printf '\0\0\0\0\1\0\0\0' >"one image.img"
printf '\2\0\0\0' >two.img
printf 'abc' >short.img

# The shell's own writes only: the tool's go into the pipe that the script reads.
strace -qq -s 4096 -e trace=write -e signal=none -o writes \
  dash "$lister" make "one image.img" two.img short.img >/dev/null 2>&1 || true
requests=$(grep '^write([12], ' writes || true)
whole=$(grep -c '\\n", [0-9]*) = [0-9]*$' <<<"$requests" || true)
[[ $(wc -l <<<"$requests") -eq 3 && $whole -eq 3 ]] ||
  fail "the script's lines were not written one a request:"$'\n'"$requests"
printf '%s\n' "$requests"
