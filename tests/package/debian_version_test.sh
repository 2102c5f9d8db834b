#!/usr/bin/env bash
# The Debian packaging follows the release it packs: the upstream part of debian/changelog's latest
# version is the CHANGELOG's, and the version has a Debian revision, which the source format
# "3.0 (quilt)" needs (0.1.0-1, 0.1.0-1+b1, 1:0.1.0-2+deb12u1 all pack release 0.1.0).
# Usage: debian_version_test.sh CHANGELOG DEBIAN_CHANGELOG
set -euo pipefail
. "$(dirname "$0")/../harness/test-helpers.sh"
release=$(sed -n '1s/^korvastel-hash \([^ ]*\) (.*$/\1/p' "$1")
[[ -n $release ]] || fail "$1: the first line names no release: $(head -n 1 "$1")"
debian=$(sed -n '1s/^korvastel-hash (\([^)]*\)) .*$/\1/p' "$2")
[[ -n $debian ]] || fail "$2: the first line names no version: $(head -n 1 "$2")"
[[ $debian == *-* ]] || fail "$2: version $debian has no Debian revision"
# Without the epoch and the revision (the part after the last hyphen), as dpkg reads a version.
upstream=${debian#*:}
[[ $debian == [0-9]*:* ]] || upstream=$debian
upstream=${upstream%-*}
[[ $upstream == "$release" ]] ||
  fail "$2 packs upstream version $upstream ($debian), but the release in $1 is $release"
echo "$2's $debian packs release $release"
