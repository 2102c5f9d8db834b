#!/usr/bin/env bash
# Unpacks the built .deb into a scratch root (never the system's package database), runs the
# installed tool on a small image and reads its manual page from there; checks that the .tar.gz
# carries the same files; then checks the binary's hardening and holds the .deb to Debian's
# packaging rules with lintian.
# Usage: installed_package_test.sh PACKAGE_FOLDER VERSION OBJDUMP [EMULATOR...]
# OBJDUMP reads the tool's architecture; EMULATOR, when given, runs the tool of a cross-build.
set -euo pipefail

folder=$1
version=$2
objdump=$3
emulator=("${@:4}")
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

shopt -s nullglob
debs=("$folder"/korvastel-hash_"$version"_*.deb)
debug_symbols=("$folder"/korvastel-hash-dbgsym_"$version"_*.ddeb)
tarballs=("$folder"/korvastel-hash-"$version"-*.tar.gz)
shopt -u nullglob
((${#debs[@]} == 1)) || fail "expected one korvastel-hash $version .deb in $folder (run cpack first)"
((${#tarballs[@]} == 1)) || fail "expected one korvastel-hash $version .tar.gz in $folder"
deb=${debs[0]}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

root=$scratch/root
dpkg-deb --extract "$deb" "$root"
installed_tool=$root/usr/bin/korvastel-hash
[[ -x $installed_tool ]] || fail "no executable usr/bin/korvastel-hash in $deb"
tool() {
  "${emulator[@]}" "$installed_tool" "$@"
}

# Without declared dependencies apt would install the tool on a system lacking its libraries:
# every shared library the binary loads must come from a package that Depends names.
depends=$(dpkg-deb --field "$deb" Depends)
needed=$("$objdump" -p "$installed_tool" | awk '$1 == "NEEDED" { print $2 }')
[[ -n $needed ]] || fail "found no shared libraries in $installed_tool (is $objdump working?)"
for library in $needed; do
  # Several packages may hold a file of that name (other architectures); one of them will do.
  owners=$(dpkg-query --search "*/$library" 2>/dev/null | cut -d: -f1 | sort -u)
  [[ -n $owners ]] || fail "no installed package provides $library"
  declared=no
  for owner in $owners; do
    [[ $depends =~ (^|[ ,])"$owner"([ ,]|$) ]] && declared=yes
  done
  [[ $declared == yes ]] || fail "Depends names none of ${owners//$'\n'/ } (for $library): $depends"
done

# Two zero samples, then the sample 01 00 00 00: only those four bytes are hashed.
image=$scratch/tiny.img
printf '\0\0\0\0\0\0\0\0\1\0\0\0' >"$image"
expected=$'Korvastel Hash (SHA-1): 3c585604e87f855973731fea83e21fab9392d2fc\nnon-zero data start: +2 (-26548198 assuming .scram)'
[[ $(tool "$image") == "$expected" ]] || fail "wrong report for a named file: $(tool "$image")"
[[ $(tool <"$image") == "$expected" ]] || fail "wrong report for standard input"
# The whole output, byte for byte: each line ends in a single line feed.
tool "$image" >"$scratch/report"
cmp -s "$scratch/report" <(printf '%s\n' "$expected") || fail "report bytes differ"

status=0
tool </dev/null >"$scratch/empty-report" 2>/dev/null || status=$?
((status == 101)) || fail "an empty input should end with status 101, got $status"
[[ ! -s $scratch/empty-report ]] || fail "a failed run wrote to standard output"

page=$root/usr/share/man/man1/korvastel-hash.1.gz
[[ -f $page ]] || fail "no usr/share/man/man1/korvastel-hash.1.gz in $deb"
roff=$(gzip -dc "$page") || fail "the manual page is not valid gzip data"
warnings=$(groff -man -Tutf8 -ww -z <<<"$roff" 2>&1)
[[ -z $warnings ]] || fail "the manual page has formatting warnings: $warnings"
rendered=$(MAN_DISABLE_SECCOMP=1 MANWIDTH=80 man --manpath="$root/usr/share/man" korvastel-hash 2>&1) ||
  fail "man could not show the installed page: $rendered"
[[ $rendered == *"Korvastel Hash (SHA-1): 3c585604e87f855973731fea83e21fab9392d2fc"* ]] ||
  fail "the rendered manual page lacks the example report"
[[ $rendered == *"korvastel-hash $version"* ]] || fail "the manual page does not name version $version"
[[ -f $root/usr/share/doc/korvastel-hash/copyright ]] || fail "no licence in the package"
# The user's guide and its example script, not the developers' README.
docs=$root/usr/share/doc/korvastel-hash
[[ "$(gzip -dc "$docs/user-guide.txt.gz" | head -n 1)" == "korvastel-hash $version - user's guide" ]] ||
  fail "no user's guide for $version in usr/share/doc/korvastel-hash"
[[ -f $docs/examples/korvastel-hash-list.sh && ! -e $docs/README.md.gz ]] ||
  fail "usr/share/doc/korvastel-hash holds: $(cd "$docs" && find . -type f | sort | tr '\n' ' ')"
[[ -n "$(dpkg-deb --field "$deb" Homepage)" ]] || fail "$deb has no Homepage"

# The version comes from the changelog's latest entry: the package must say the same.
changelog=$root/usr/share/doc/korvastel-hash/changelog.gz
[[ -f $changelog ]] || fail "no usr/share/doc/korvastel-hash/changelog.gz in $deb"
logged=$(gzip -dc "$changelog" | dpkg-parsechangelog --file - --show-field Version) ||
  fail "could not read the version of the changelog's latest entry"
packaged=$(dpkg-deb --field "$deb" Version)
[[ $logged == "$packaged" ]] ||
  fail "the changelog's latest entry is for version $logged, the package is $packaged"

listing=$(tar -tzf "${tarballs[0]}")
for file in bin/korvastel-hash share/man/man1/korvastel-hash.1.gz \
  share/doc/korvastel-hash/changelog.gz share/doc/korvastel-hash/copyright \
  share/doc/korvastel-hash/user-guide.txt.gz share/doc/korvastel-hash/examples/korvastel-hash-list.sh; do
  grep -qx "[^/]*/$file" <<<"$listing" || fail "${tarballs[0]} lacks $file"
done

# Every hardening check the platform can give. Debian 12's C start files (Scrt1.o) carry no
# control-flow protection mark, and a program linked with them gets none, whatever its own code.
command -v hardening-check >/dev/null || fail "hardening-check is not installed (Debian package: devscripts)"
start_files=$(gcc -print-file-name=Scrt1.o)
without_cf=()
readelf -n "$start_files" | grep -q 'x86 feature: IBT, SHSTK' || without_cf=(--nocfprotection)
hardening-check "${without_cf[@]}" "$installed_tool" || fail "hardening-check finds $installed_tool unprotected"

# The debug symbols package, where the build makes one, serves this very build of the tool.
if ((${#debug_symbols[@]} > 0)); then
  build_id=$(readelf -n "$installed_tool" | awk '$1 == "Build" && $2 == "ID:" { print $3 }')
  [[ -n $build_id ]] || fail "$installed_tool has no build ID"
  dpkg-deb --extract "${debug_symbols[0]}" "$scratch/debug"
  debug_file=$scratch/debug/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
  [[ -f $debug_file ]] || fail "${debug_symbols[0]} has no debug file for build ID $build_id"
  readelf -S "$debug_file" | grep -q '\.debug_info' || fail "$debug_file holds no debug information"
fi

command -v lintian >/dev/null || fail "lintian is not installed (Debian package: lintian)"
# Not one tag, not even the pedantic and informational ones.
tags=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
  "$deb" "${debug_symbols[@]}" 2>/dev/null) || fail "lintian found problems in $deb: $tags"
[[ -z $tags ]] || fail "lintian tags $deb ${debug_symbols[*]}: $tags"
echo "the installed package works, is hardened, and lintian has no tag for it: $deb"
