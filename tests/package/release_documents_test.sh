#!/usr/bin/env bash
# Checks what a release writes beside its downloads (release/make-release): each program
# download's SBOM against SPDX 2.3's schema and rules, the winget and Scoop manifests against
# their published schemas and the release's own files, and that the three static .tar.gz link the
# same glibc, libgcrypt and libgpg-error, a comparison shown to fail on SBOMs that differ.
# Usage: release_documents_test.sh RELEASE_FOLDER SCHEMA_FOLDER
set -euo pipefail
. "$(dirname "$0")/../harness/test-helpers.sh"
(($# == 2)) || fail "usage: $0 RELEASE_FOLDER SCHEMA_FOLDER"
release=$1 schemas=$2
check=$(dirname "$0")/release_documents_check.py
python3 "$check" sbom "$release" "$schemas" || fail "the SBOMs are not sound"
python3 "$check" manifests "$release" "$schemas" || fail "the package managers' manifests are not sound"

shopt -s nullglob
static=("$release"/korvastel-hash-*-Linux-*.tar.gz.spdx.json)
shopt -u nullglob
((${#static[@]} == 3)) || fail "${#static[@]} static .tar.gz SBOMs, not 3 (x86_64, aarch64, armhf)"
python3 "$check" static-versions "${static[@]}" || fail "the static .tar.gz link different library versions"

# The comparison must see a difference: one SBOM's glibc made a version older.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "${static[@]}" "$scratch/"
older=$scratch/$(basename "${static[1]}")
python3 - "$older" <<'PYTHON'
import json, sys
document = json.load(open(sys.argv[1]))
for package in document["packages"]:
    if "glibc" in package["name"]:
        package["versionInfo"] += "~older"
json.dump(document, open(sys.argv[1], "w"))
PYTHON
python3 "$check" static-versions "$scratch"/*.json >/dev/null 2>&1 &&
  fail "the comparison of the static .tar.gz's versions passes SBOMs that name two glibc versions"
echo "the comparison fails on SBOMs that name two glibc versions, as it must"
