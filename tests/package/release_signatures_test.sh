#!/usr/bin/env bash
# Checks a signed release's signatures as a user would, and that each check fails on a changed
# byte: the Authenticode signatures of the .msi and of both programs in the .zip (osslsigncode
# verify, trusting CA_FILE alone, and refused under another authority), SHA256SUMS's OpenPGP and
# SSH signatures and the source tarball's (with the keys the release publishes for its page, in a
# fresh keyring), and sha256sum -c, over the whole release and over one download alone; last the
# user's guide's own commands of "Verify a download", as its text gives them.
# Usage: release_signatures_test.sh RELEASE_FOLDER CA_FILE
set -euo pipefail
. "$(dirname "$0")/../harness/test-helpers.sh"
(($# == 2)) || fail "usage: $0 RELEASE_FOLDER CA_FILE"
release=$(cd "$1" && pwd)
ca=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Copies FILE to the scratch folder with one byte, in its middle, changed; prints the copy's path.
flipped() {
  local file=$1 copy
  copy=$scratch/flipped-$(basename "$file")
  cp "$file" "$copy"
  python3 -c 'import os, sys
with open(sys.argv[1], "r+b") as f:
    f.seek(os.path.getsize(sys.argv[1]) // 2); b = f.read(1); f.seek(-1, 1); f.write(bytes([b[0] ^ 1]))' "$copy"
  cmp -s "$file" "$copy" && fail "could not change a byte of $copy"
  printf '%s\n' "$copy"
}

# A second authority, which signed nothing of the release.
openssl req -x509 -newkey rsa:2048 -noenc -keyout "$scratch/other-ca.key" -out "$scratch/other-ca.pem" \
  -days 1 -subj "/CN=another authority" 2>/dev/null

authenticode() {
  local file=$1 name=$2 output
  output=$(osslsigncode verify -CAfile "$ca" -in "$file" 2>&1) ||
    fail "osslsigncode verify refuses $name: $output"
  grep -q '^Signature verification: ok' <<<"$output" || fail "osslsigncode does not say $name is ok: $output"
  echo "$name: $(grep -m1 -E '^[[:space:]]*Subject:' <<<"$output" | sed 's/^[[:space:]]*//'), verified"
  osslsigncode verify -CAfile "$scratch/other-ca.pem" -in "$file" >/dev/null 2>&1 &&
    fail "osslsigncode verifies $name under an authority that did not sign it"
  osslsigncode verify -CAfile "$ca" -in "$(flipped "$file")" >/dev/null 2>&1 &&
    fail "osslsigncode verifies $name with a byte changed"
  echo "$name: refused under another authority and with a byte changed"
}

msi=("$release"/korvastel-hash-*-Windows-x86_64.msi)
zip=("$release"/korvastel-hash-*-Windows-x86_64.zip)
[[ -f ${msi[0]} && -f ${zip[0]} ]] || fail "no .msi and .zip in $release"
authenticode "${msi[0]}" "$(basename "${msi[0]}")"
unzip -q "${zip[0]}" -d "$scratch/zip"
programs=("$scratch"/zip/*/*.exe)
((${#programs[@]} == 2)) || fail "the .zip holds ${#programs[@]} programs, not 2"
for program in "${programs[@]}"; do
  authenticode "$program" "$(basename "$program") in the .zip"
done

# OpenPGP: the published key in a fresh keyring, as a user has it.
export GNUPGHOME=$scratch/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --import "$release/page/signing-key.asc" 2>/dev/null || fail "cannot import page/signing-key.asc"
tarball=$(find "$release" -maxdepth 1 -name 'korvastel-hash-[0-9]*.[0-9]*.[0-9]*.tar.gz' ! -name '*-Linux-*')
for signed in "$release/SHA256SUMS" "$tarball"; do
  signature=$signed.asc
  [[ -f $signed.asc ]] || signature=$release/SHA256SUMS.asc
  output=$(gpg --batch --verify "$signature" "$signed" 2>&1) || fail "gpg refuses $(basename "$signed"): $output"
  grep -q 'Good signature from' <<<"$output" || fail "gpg does not call $(basename "$signed")'s signature good: $output"
  echo "$(basename "$signature"): $(grep -m1 'Good signature' <<<"$output" | sed 's/^gpg: //')"
  gpg --batch --verify "$signature" "$(flipped "$signed")" >/dev/null 2>&1 &&
    fail "gpg accepts $(basename "$signature") for $(basename "$signed") with a byte changed"
  echo "$(basename "$signature"): refused for a changed $(basename "$signed")"
done

# SSH: the published allowed signers, the principal they name.
principal=$(cut -d' ' -f1 "$release/page/allowed_signers")
ssh_verify() {
  ssh-keygen -Y verify -f "$release/page/allowed_signers" -I "$principal" -n file \
    -s "$release/SHA256SUMS.sig" <"$1" 2>&1
}
output=$(ssh_verify "$release/SHA256SUMS") || fail "ssh-keygen refuses SHA256SUMS.sig: $output"
echo "SHA256SUMS.sig: $output"
ssh_verify "$(flipped "$release/SHA256SUMS")" >/dev/null && fail "ssh-keygen accepts SHA256SUMS.sig for a changed SHA256SUMS"
echo "SHA256SUMS.sig: refused for a changed SHA256SUMS"

# The checksums: every download listed once, checked whole, and one download alone.
listed=$(sed 's/^[0-9a-f]\{64\}  //' "$release/SHA256SUMS")
present=$(find "$release" -maxdepth 1 -type f ! -name 'SHA256SUMS*' -printf '%f\n' | LC_ALL=C sort)
[[ $listed == "$present" ]] || fail "SHA256SUMS does not list exactly the downloads: $(diff <(echo "$present") <(echo "$listed") || true)"
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails in the release"
mkdir "$scratch/one"
cp "$release/SHA256SUMS" "${msi[0]}" "$scratch/one/"
(cd "$scratch/one" && sha256sum -c --ignore-missing SHA256SUMS) || fail "sha256sum -c --ignore-missing fails on one download"
cp "$(flipped "${msi[0]}")" "$scratch/one/$(basename "${msi[0]}")"
(cd "$scratch/one" && sha256sum -c --ignore-missing SHA256SUMS >/dev/null 2>&1) &&
  fail "sha256sum -c --ignore-missing accepts a changed download"
echo "SHA256SUMS: $(wc -l <<<"$listed") downloads, all OK; a changed one refused"

# The guide's own commands, as its section "Verify a download" gives them (the .tar.gz's copy),
# run where a user has SHA256SUMS, its signatures, the published keys and one download.
. "$(dirname "$0")/../docs/guide_recipe.sh"
x86_64=("$release"/korvastel-hash-*-Linux-x86_64.tar.gz)
guide=$scratch/user-guide.txt
tar -xzOf "${x86_64[0]}" --wildcards '*/share/doc/korvastel-hash/user-guide.txt' >"$guide" ||
  fail "no user's guide in ${x86_64[0]}"
commands=$(guide_recipe "$guide" "6. Verify a download")
mkdir "$scratch/user"
cp "$release"/SHA256SUMS* "$release/page/signing-key.asc" "$release/page/allowed_signers" "${msi[0]}" "$scratch/user/"
echo "the guide's commands:"
(cd "$scratch/user" && GNUPGHOME=$scratch/user-gnupg && mkdir -m 700 "$GNUPGHOME" && export GNUPGHOME &&
  bash -euo pipefail -c "$commands") || fail "the guide's commands to verify a download fail"
cp "$(flipped "${msi[0]}")" "$scratch/user/$(basename "${msi[0]}")"
(cd "$scratch/user" && GNUPGHOME=$scratch/user-gnupg && export GNUPGHOME &&
  bash -euo pipefail -c "$commands") >/dev/null 2>&1 && fail "the guide's commands pass a changed download"
echo "the guide's commands refuse a changed download"
