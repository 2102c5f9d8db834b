#!/bin/sh
# Lists the Korvastel hashes of a collection of disc images, and checks a collection against such
# a list later.
#
#   sh korvastel-hash-list.sh make IMAGE... > LIST    one line per image: DIGEST  START  NAME
#   sh korvastel-hash-list.sh check LIST              NAME: OK, DIFFERS, MISSING or FAILED per image
#
# Each line is written with one printf, a single write of less than a pipe's atomic size, so that
# runs started in parallel (xargs -P) into one file or pipe never split each other's lines. An
# image that fails is named on standard error with the tool's message, in one line too. The status
# is 1 when any image failed (make) or did not match (check), 2 on wrong use.
# File names must not hold a line break: a list keeps one name a line.
set -u

newline='
'

# Hashes "$1" into $digest and $start, or leaves the tool's message in $problem and fails.
hash_image() {
  problem=
  if ! report=$(korvastel-hash "$1" 2>&1); then
    # The diagnostic's first line: "korvastel-hash: thread 'main' failed: MESSAGE, at PLACE".
    problem=${report%%"$newline"*}
    problem=${problem#*"failed: "}
    problem=${problem%", at "*}
    return 1
  fi
  digest=${report%%"$newline"*}
  digest=${digest#"Korvastel Hash (SHA-1): "}
  start=${report#*"$newline"non-zero data start: }
  start=${start%% *}
  case $digest$start in
  *"$newline"* | *' '* | '')
    problem="unexpected report: $report"
    return 1
    ;;
  esac
}

make_list() {
  status=0
  for image in "$@"; do
    case $image in
    *"$newline"*)
      printf 'korvastel-hash-list.sh: a name with a line break cannot be listed: %s\n' "$image" >&2
      status=1
      continue
      ;;
    esac
    if hash_image "$image"; then
      printf '%s  %s  %s\n' "$digest" "$start" "$image"
    else
      printf '%s: FAILED: %s\n' "$image" "$problem" >&2
      status=1
    fi
  done
  return $status
}

check_list() {
  status=0
  checked=0
  differing=0
  while IFS= read -r line || [ -n "$line" ]; do
    saved_digest=${line%%"  "*}
    rest=${line#*"  "}
    saved_start=${rest%%"  "*}
    image=${rest#*"  "}
    if [ "$saved_digest" = "$line" ] || [ "$saved_start" = "$rest" ] || [ -z "$image" ]; then
      printf 'korvastel-hash-list.sh: not a line of a list: %s\n' "$line" >&2
      return 2
    fi
    checked=$((checked + 1))
    if [ ! -e "$image" ]; then
      printf '%s: MISSING\n' "$image"
    elif ! hash_image "$image"; then
      printf '%s: FAILED: %s\n' "$image" "$problem"
    elif [ "$digest" != "$saved_digest" ] || [ "$start" != "$saved_start" ]; then
      printf '%s: DIFFERS\n' "$image"
    else
      printf '%s: OK\n' "$image"
      continue
    fi
    differing=$((differing + 1))
    status=1
  done <"$1"
  if [ $differing -gt 0 ]; then
    printf 'korvastel-hash-list.sh: %s of %s images do not match the list\n' "$differing" "$checked" >&2
  fi
  return $status
}

case ${1:-} in
make)
  shift
  make_list "$@"
  ;;
check)
  if [ $# -ne 2 ] || [ ! -r "$2" ]; then
    echo "usage: korvastel-hash-list.sh check LIST (a readable list made by korvastel-hash-list.sh make)" >&2
    exit 2
  fi
  check_list "$2"
  ;;
*)
  echo "usage: korvastel-hash-list.sh make IMAGE... > LIST, or korvastel-hash-list.sh check LIST" >&2
  exit 2
  ;;
esac
