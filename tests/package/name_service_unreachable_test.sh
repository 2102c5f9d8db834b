#!/usr/bin/env bash
# Shows that nothing in a statically linked x86-64 tool reaches the C library's user-database
# lookups, getpwnam() and getpwuid(). The linker warns that a static program which makes them
# needs the shared name-service libraries of the build's C library at run time; they come in
# with libgpg-error's sysutils object, which the tool needs for its getenv wrapper, and its one
# .text section brings them along whole.
#
# From the unstripped program's disassembly and its relocations: every function and data object
# that refers to one of them, then everything that refers to those, until nothing more is added.
# A reference is any instruction that names the symbol (call, jump, or an address taken relative
# to the instruction pointer) and any relocated pointer in a data object. The test fails when that
# set takes in main, the start-up code, a pointer the start-up code follows (an initialiser, an
# IFUNC resolver) or any of the tool's own functions; it lists the set, which ends in
# libgpg-error's functions that nothing else names.
#
# On x86-64 the disassembler names the target of every such reference; on arm64 and armhf an
# address is built from two instructions and it names only the page, so the test is for
# x86-64 only. The other architectures link the same archives' code.
# Usage: name_service_unreachable_test.sh UNSTRIPPED_TOOL
set -euo pipefail
tool=$1
. "$(dirname "$0")/../harness/test-helpers.sh"
[[ $(readelf -h "$tool" | awk '/Machine:/ { $1 = ""; print }') == *X86-64* ]] ||
  fail "$tool is not an x86-64 program"
[[ -z $(readelf -lW "$tool" | grep -w INTERP) ]] || fail "$tool is not statically linked"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The program holds the lookups: otherwise there would be nothing to show.
nm --defined-only "$tool" | awk '$3 == "getpwnam" || $3 == "getpwuid" { print $3 }' |
  sort -u >"$scratch/reaching"
[[ -s $scratch/reaching ]] || fail "$tool contains neither getpwnam nor getpwuid"

# Who refers to whom, one "REFERRER<TAB>TARGET" line each.
objdump -d --no-show-raw-insn "$tool" |
  awk '/^[0-9a-f]+ <.*>:$/ { f = $2; sub(/^</, "", f); sub(/>:$/, "", f); next }
       /<[^>]+>/ { s = $0
                   while (match(s, /<[^>]+>/)) {
                     t = substr(s, RSTART + 1, RLENGTH - 2); sub(/\+0x[0-9a-f]+$/, "", t)
                     if (t != f) print f "\t" t
                     s = substr(s, RSTART + RLENGTH) } }' >"$scratch/references"
# Pointers in data: each relocation's place, to the object that holds it (or "?" for none),
# and its value, to the symbol that starts there.
nm -S --defined-only "$tool" | awk 'NF == 4 { print $1, $2, $4 }' >"$scratch/sized"
readelf -rW "$tool" | awk '$3 ~ /R_X86_64_(RELATIVE|IRELATIVE)/ { print $1, $4 }' >"$scratch/relocations"
awk 'function hex(text,   value, i) {
       value = 0
       for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
       return value }
     FILENAME == ARGV[1] { start = hex($1); size = hex($2)
                           n++; from[n] = start; to[n] = start + size; name[n] = $3
                           if (size > 0 && !(start in at)) at[start] = $3; next }
     { place = hex($1); value = hex($2); holder = "?"
       for (i = 1; i <= n; i++) if (place >= from[i] && place < to[i]) { holder = name[i]; break }
       print holder "\t" (value in at ? at[value] : "?" value) }' \
  "$scratch/sized" "$scratch/relocations" >>"$scratch/references"

# Everything that reaches the lookups, to a fixed point.
while :; do
  awk -F'\t' 'FILENAME == ARGV[1] { reaching[$1] = 1; print; next } $2 in reaching { print $1 }' \
    "$scratch/reaching" "$scratch/references" | sort -u >"$scratch/next"
  cmp -s "$scratch/next" "$scratch/reaching" && break
  mv "$scratch/next" "$scratch/reaching"
done
echo "what refers to getpwnam or getpwuid, directly or through others:"
sed 's/^/  /' "$scratch/reaching"
own=$(grep -E '^(\?|main$|_start$|_init$|__libc_start|_ZN9korvastel|.*korvastel)' "$scratch/reaching" || true)
[[ -z $own ]] || fail "the tool reaches the user-database lookups through: $own"
echo "nothing in the tool's own code, its start-up or its initialisers reaches them"
