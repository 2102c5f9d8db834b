#!/usr/bin/env bash
# Builds the tool from the source tarball alone, as a distributor would: unpacked into a scratch
# folder on another file system where there is one (tmpfs under /dev/shm), with the network cut
# off and no SOURCE_DATE_EPOCH set; then compares what it built, byte for byte, with the same
# files from the build of the clone. The same sources must give the same bytes at another path,
# on another file system and at another time.
# Usage: source_tarball_test.sh TARBALL VERSION SOURCE_FOLDER PRESET BUILD_FOLDER FILE... [-- CMAKE_ARGUMENT...]
#   BUILD_FOLDER: the clone's build with PRESET; FILE: a path (or a pattern) within it to compare
#   (the tool, a package); CMAKE_ARGUMENT: added to the configure step of the tarball's build
# With KORVASTEL_TARBALL_BUILD_COPY set to a folder, the tarball build's files compared are copied
# there (for later checks of them, such as their signatures).
set -euo pipefail

tarball=$1 version=$2 source=$3 preset=$4 build=$5
shift 5
files=()
while (($# > 0)) && [[ $1 != -- ]]; do
  files+=("$1")
  shift
done
(($# == 0)) || shift
. "$(dirname "$0")/../harness/test-helpers.sh"

[[ -f $tarball ]] || fail "no source tarball $tarball"
top=korvastel-hash-$version
# Exactly the files of the commit checked out, in one folder named for the release.
listing=$(tar -tzf "$tarball" | sed -n "s|^$top/||p" | grep -v -e '/$' -e '^$' | LC_ALL=C sort)
tracked=$(git -C "$source" ls-tree -r --name-only HEAD | LC_ALL=C sort)
[[ $listing == "$tracked" ]] ||
  fail "$tarball does not hold exactly the tracked files under $top/: $(diff <(echo "$tracked") <(echo "$listing") || true)"
echo "$tarball: $(stat -c %s "$tarball") bytes, $(wc -l <<<"$listing") files"

scratch_parent=/dev/shm
[[ -d $scratch_parent && -w $scratch_parent ]] || scratch_parent=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_parent/korvastel-hash-tarball.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tar -xzf "$tarball" -C "$scratch"
unpacked=$scratch/$top

# No network: whatever the build needs comes from the tarball and the installed packages.
offline=(unshare --net --map-root-user)
"${offline[@]}" true || fail "cannot cut the network off for the build: ${offline[*]} failed"
(
  cd "$unpacked"
  unset SOURCE_DATE_EPOCH
  "${offline[@]}" cmake --preset "$preset" "$@" >"$scratch/configure.log" 2>&1 ||
    fail "configuring the unpacked tarball failed: $(cat "$scratch/configure.log")"
  "${offline[@]}" cmake --build --preset "$preset" >"$scratch/build.log" 2>&1 ||
    fail "building the unpacked tarball failed: $(cat "$scratch/build.log")"
  "${offline[@]}" cpack --preset "$preset" >"$scratch/package.log" 2>&1 ||
    fail "packing the unpacked tarball's build failed: $(cat "$scratch/package.log")"
)

different=()
for pattern in "${files[@]}"; do
  shopt -s nullglob
  matches=("$build"/$pattern)
  shopt -u nullglob
  ((${#matches[@]} > 0)) || fail "nothing in the clone's build matches $pattern"
  for ours in "${matches[@]}"; do
    file=${ours#"$build"/}
    theirs=$unpacked/build/$preset/$file
    [[ -f $theirs ]] || fail "the tarball's build made no $file"
    echo "$(sha256sum <"$ours" | cut -d' ' -f1)  $file"
    cmp -s "$ours" "$theirs" || different+=("$file")
    if [[ -n ${KORVASTEL_TARBALL_BUILD_COPY:-} ]]; then
      mkdir -p "$KORVASTEL_TARBALL_BUILD_COPY"
      cp "$theirs" "$KORVASTEL_TARBALL_BUILD_COPY/"
    fi
  done
done
((${#different[@]} == 0)) || fail "built from the tarball, these differ from the clone's build: ${different[*]}"
echo "the tarball's build gives the same bytes as the clone's"
