#!/usr/bin/env bash
# Signs each program of one Windows .zip with a throwaway key and the same program of another
# .zip (a build of the same sources elsewhere) with a second key of another authority, and checks
# that the signed files differ (signatures do, by design) while their Authenticode digests, the
# digest of the program that each signature covers and that osslsigncode calculates from the
# file, are the same: signed programs are compared by that digest, whoever signed them.
# Usage: authenticode_digest_test.sh WINDOWS_ZIP OTHER_BUILDS_WINDOWS_ZIP
set -euo pipefail
. "$(dirname "$0")/../harness/test-helpers.sh"
(($# == 2)) || fail "usage: $0 WINDOWS_ZIP OTHER_BUILDS_WINDOWS_ZIP"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$1" -d "$scratch/a"
unzip -q "$2" -d "$scratch/b"
for key in a b; do
  openssl req -x509 -newkey rsa:2048 -noenc -keyout "$scratch/$key.key" -out "$scratch/$key.pem" -days 1 \
    -subj "/CN=throwaway signer $key" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
done

# Prints the digest that FILE's signature covers, after checking that it is the one osslsigncode
# calculates from the file.
digest() {
  local output current calculated
  output=$(osslsigncode verify -CAfile "$2" -in "$1" 2>&1) || fail "osslsigncode cannot verify $1: $output"
  current=$(sed -n 's/^Current message digest *: *//p' <<<"$output")
  calculated=$(sed -n 's/^Calculated message digest *: *//p' <<<"$output")
  [[ -n $current && $current == "$calculated" ]] || fail "$1: its signature's digest is not the file's: $output"
  printf '%s\n' "${current// /}"
}

shopt -s nullglob
programs=("$scratch"/a/*/*.exe)
((${#programs[@]} > 0)) || fail "no program in $1"
for program in "${programs[@]}"; do
  name=$(basename "$program")
  for key in a b; do
    unsigned=("$scratch/$key"/*/"$name")
    ((${#unsigned[@]} == 1)) || fail "no $name in the .zip of build $key"
    osslsigncode sign -h sha256 -certs "$scratch/$key.pem" -key "$scratch/$key.key" \
      -in "${unsigned[0]}" -out "$scratch/$name.$key" >/dev/null || fail "cannot sign $name with key $key"
  done
  cmp -s "$scratch/$name.a" "$scratch/$name.b" && fail "$name signed with two keys gives the same bytes"
  digest_a=$(digest "$scratch/$name.a" "$scratch/a.pem")
  digest_b=$(digest "$scratch/$name.b" "$scratch/b.pem")
  [[ $digest_a == "$digest_b" ]] || fail "$name: the Authenticode digests differ by key: $digest_a, $digest_b"
  echo "$name: the two builds signed by two keys: one Authenticode digest $digest_a"
done
