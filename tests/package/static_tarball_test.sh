#!/usr/bin/env bash
# Checks a Linux .tar.gz whose programs are static PIEs (the package presets' builds):
# - every program in bin/ is a static PIE that names no dynamic loader and no library, with
#   read-only relocations bound at start (readelf, hardening-check);
# - the packed tool is the built one less its symbols, and the built one's own code calls the
#   stack protector's and the fortified functions (hardening-check looks for these among a
#   program's imports, which a static program has none of);
# - the third-party notices name the C library, the GCC runtime, libgcrypt and libgpg-error with
#   their licences, and how to link the programs against changed libraries; the guide says where
#   the archive runs;
# - the tool reports an image right, and fails right on a missing file, in an empty root that
#   holds only the tool and the image (no C library, no /proc, no /etc), and in a Debian 11 root
#   (glibc 2.31); a foreign architecture's under its emulator, a static qemu-user put beside it.
# Usage: static_tarball_test.sh TARBALL ARCH UNSTRIPPED_TOOL DEBIAN_11_ROOT [STATIC_EMULATOR]
#   ARCH: x86-64, arm64 or armhf; run as root (the roots are entered with chroot)
set -euo pipefail
tarball=$1 arch=$2 built_tool=$3 old_root=$4 emulator=${5:-}
. "$(dirname "$0")/../harness/test-helpers.sh"
case $arch in
  x86-64) machine="Advanced Micro Devices X86-64" ;;
  arm64) machine="AArch64" ;;
  armhf) machine="ARM" ;;
  *) fail "unknown architecture $arch" ;;
esac
((EUID == 0)) || fail "entering the test roots needs root"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tar -xzf "$tarball" -C "$scratch"
top=$(cd "$scratch" && echo korvastel-hash-*)
packed=$scratch/$top
doc=$packed/share/doc/korvastel-hash
for file in bin/korvastel-hash share/doc/korvastel-hash/THIRD-PARTY-NOTICES \
  share/doc/korvastel-hash/copyright share/doc/korvastel-hash/user-guide.txt; do
  [[ -f $packed/$file ]] || fail "$tarball has no $top/$file"
done

echo "== $arch: $(basename "$tarball")"
for program in "$packed"/bin/*; do
  name=${program#"$packed"/}
  description=$(file -b "$program")
  echo "file $name: $description"
  # Debian 12's armhf C library has no start file for a static PIE: there it is static and
  # position-dependent.
  pie=yes
  if [[ $arch == armhf && $description == *"statically linked"* ]]; then
    pie=no
    echo "$name: static, position-dependent (no static PIE with Debian 12's armhf C library)"
  else
    [[ $description == *"static-pie linked"* ]] || fail "$name is not a static PIE"
  fi
  header=$(readelf -hW "$program")
  grep -Eq "Machine: +$machine\$" <<<"$header" || fail "$name is not built for $arch"
  segments=$(readelf -lW "$program")
  ! grep -qw INTERP <<<"$segments" || fail "$name names a dynamic loader"
  grep -qw GNU_RELRO <<<"$segments" || fail "$name has no read-only relocations"
  dynamic=$(readelf -dW "$program")
  ! grep -qw NEEDED <<<"$dynamic" || fail "$name needs shared libraries: $(grep -w NEEDED <<<"$dynamic")"
  # hardening-check reads PIE from the program header that only a dynamically linked program
  # has, and the stack protector and fortified calls from its imports: those are checked
  # here and below.
  report=$(hardening-check "$program" || true)
  echo "$report"
  grep -q "Read-only relocations: yes" <<<"$report" || fail "hardening-check: $name lacks RELRO"
  if [[ $pie == yes ]]; then
    grep -Eq "Type: +DYN" <<<"$header" || fail "$name is not position-independent"
    grep -Eq '\(FLAGS\) +BIND_NOW' <<<"$dynamic" || fail "$name is not bound at start (BIND_NOW)"
    grep -Eq '\(FLAGS_1\) +Flags: .*\bPIE\b' <<<"$dynamic" || fail "$name is not marked PIE"
    grep -q "Immediate binding: yes" <<<"$report" || fail "hardening-check: $name lacks BIND_NOW"
  fi
done

# The packed tool is the built one less its symbols, so what is shown of the built one holds for
# it. The host's binutils read and write the foreign architectures' programs too.
strip -o "$scratch/stripped" "$built_tool"
cmp -s "$scratch/stripped" "$packed/bin/korvastel-hash" ||
  fail "the packed tool is not the built one ($built_tool) stripped"
# The tool's own functions call the stack protector's failure and fortified C library functions.
objdump -d -C --no-show-raw-insn "$built_tool" |
  awk '/^[0-9a-f]+ <.*>:$/ { own = index($0, "<korvastel::") > 0; next }
       own && /<__stack_chk_fail(@plt)?>/ { protected[1] = 1 }
       own && /<__[a-z_]+_chk(@plt)?>/ && !/__stack_chk_fail/ { match($0, /<__[a-z_]+_chk/)
                                                               fortified[substr($0, RSTART + 1, RLENGTH - 1)] = 1 }
       END { if (1 in protected) print "stack protector: called from the tool'\''s own functions"
             n = 0; for (f in fortified) { list = list " " f; n++ }
             if (n) print "fortified calls in the tool'\''s own functions:" list }' >"$scratch/hardening"
cat "$scratch/hardening"
grep -q "^stack protector" "$scratch/hardening" || fail "no stack protector in the tool's own code"
grep -q "^fortified calls" "$scratch/hardening" || fail "no fortified calls in the tool's own code"

notices=$doc/THIRD-PARTY-NOTICES
list=$(sed '/^Debian copyright file of /q' "$notices")
for component in "libgcrypt" "libgpg-error" "GCC runtime libraries" "the GNU C Library"; do
  grep -Eq "^[0-9]+\. $component" <<<"$list" || fail "the notices do not name $component"
done
for title in "GNU Lesser General Public License, version 2.1" \
  "GNU General Public License, version 3" "GCC RUNTIME LIBRARY EXCEPTION"; do
  grep -qx "$title" "$notices" || fail "the notices lack the text of the $title"
done
# Read whole, so that grep -q ending early cannot cut the pipe it reads.
notices_text=$(tr '\n' ' ' <"$notices")
grep -q 'building from that source (doc/DEVELOPMENT.md, "The static Linux programs") against your build of the libraries links them into' <<<"$notices_text" ||
  fail "the notices do not say how to link the programs against changed libraries"
echo "notices: $(grep -c '^   Source: Debian source package' <<<"$list") components, $(wc -c <"$notices") bytes"
guide_text=$(tr '\n' ' ' <"$doc/user-guide.txt")
grep -Eq 'runs on any +Linux' <<<"$guide_text" ||
  fail "the guide does not say where the .tar.gz's tool runs"

# An image of 8 zero bytes, 4096 bytes of data and 12 zero bytes; its report.
{ yes korvastel || true; } | head -c 4096 >"$scratch/span"
{ head -c 8 /dev/zero; cat "$scratch/span"; head -c 12 /dev/zero; } >"$scratch/disc.img"
digest=$(sha1sum <"$scratch/span" | cut -c1-40)
# Runs the tool in ROOT, where it and the image are in FOLDER, through COMMAND; checks its
# report of the image, then its failure on a missing file.
runs_in() {
  local what=$1 root=$2 folder=$3 launcher=()
  [[ -z $emulator ]] || launcher=("$folder/$(basename "$emulator")")
  local report status=0
  report=$(chroot "$root" "${launcher[@]}" "$folder/korvastel-hash" "$folder/disc.img") || status=$?
  printf '%s: korvastel-hash %s/disc.img (status %s)\n%s\n' "$what" "$folder" "$status" "$report"
  ((status == 0)) || fail "$what: status $status"
  [[ $(sed -n 1p <<<"$report") == "Korvastel Hash (SHA-1): $digest" ]] || fail "$what: wrong digest"
  [[ $(sed -n 2p <<<"$report") == "non-zero data start: +2 "* ]] || fail "$what: wrong first sample"
  status=0
  report=$(chroot "$root" "${launcher[@]}" "$folder/korvastel-hash" "$folder/missing.img" 2>&1) || status=$?
  ((status == 101)) || fail "$what: a missing file gave status $status"
  grep -q '^korvastel-hash: thread .main. failed: could not read the input: error 2 (not found): "No such file or directory"' <<<"$report" ||
    fail "$what: a missing file gave: $report"
}

empty=$scratch/empty-root
mkdir "$empty"
cp "$packed/bin/korvastel-hash" "$scratch/disc.img" "$empty/"
[[ -z $emulator ]] || cp "$emulator" "$empty/"
echo "empty root: $(cd "$empty" && find . -mindepth 1 | sort | tr '\n' ' ')"
runs_in "empty root" "$empty" ""

[[ -f $old_root/etc/debian_version ]] || fail "$old_root is no Debian root"
libc=$(awk '/^Package: / { p = $2 } /^Architecture: / { a = $2 } /^Version: / { v = $2 }
            /^$/ { if (p == "libc6") print a " " v; p = "" }' "$old_root/var/lib/dpkg/status" | sort | tr '\n' ',')
echo "Debian $(cat "$old_root/etc/debian_version") root, libc6: ${libc%,}"
inside=$(mktemp -d "$old_root/tmp/korvastel-hash.XXXXXX")
trap 'rm -rf "$scratch" "$inside"' EXIT
cp "$packed/bin/korvastel-hash" "$scratch/disc.img" "$inside/"
[[ -z $emulator ]] || cp "$emulator" "$inside/"
runs_in "Debian 11 root" "$old_root" "/tmp/$(basename "$inside")"
echo "$arch: all checks passed"
