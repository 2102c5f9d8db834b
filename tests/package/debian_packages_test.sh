#!/usr/bin/env bash
# Holds the built Debian packages to Debian's rules: lintian, pedantic and informational tags
# included, on every .changes given (each architecture's packages, their debug symbols and the
# source package), then the hardening of the tool in the packages of this machine's architecture.
# Usage: debian_packages_test.sh CHANGES...
set -euo pipefail
. "$(dirname "$0")/../harness/test-helpers.sh"
(($# > 0)) || fail "usage: $0 CHANGES..."
command -v lintian >/dev/null || fail "lintian is not installed (Debian package: lintian)"
command -v hardening-check >/dev/null ||
  fail "hardening-check is not installed (Debian package: devscripts)"

native=$(dpkg --print-architecture)
native_debs=()
for changes in "$@"; do
  [[ -f $changes ]] || fail "no such file: $changes"
  # Not one tag, not even the pedantic and informational ones.
  tags=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$changes" \
    2>/dev/null) ||
    fail "lintian found problems in $changes: $tags"
  [[ -z $tags ]] || fail "lintian tags $changes: $tags"
  echo "lintian: no tag for $changes"
  while read -r _ _ _ _ name; do
    [[ $name == korvastel-hash_*_"$native".deb ]] && native_debs+=("$(dirname "$changes")/$name")
  done < <(sed -n '/^Files:/,/^[^ ]/p' "$changes" | grep '^ ')
done

# Every hardening check the platform can give. Debian 12's C start files (Scrt1.o) carry no
# control-flow protection mark, and a program linked with them gets none, whatever its own code.
start_files=$(gcc -print-file-name=Scrt1.o)
without_cf=()
readelf -n "$start_files" | grep -q 'x86 feature: IBT, SHSTK' || without_cf=(--nocfprotection)
# The project's identity, whose one home is cmake/project_identity.cmake; debian/control states it
# again, as Debian needs it there.
identity=$(dirname "$0")/../../cmake/project_identity.cmake
identity_value() {
  sed -n "s/^set($1 \"\\([^\"]*\\)\"\$/\\1/p" "$identity"
}
contact=$(identity_value KORVASTEL_CONTACT)
homepage=$(identity_value KORVASTEL_HOMEPAGE)
[[ -n $contact && -n $homepage ]] || fail "no contact or home page in $identity"
for deb in "${native_debs[@]}"; do
  scratch=$(mktemp -d)
  dpkg-deb --extract "$deb" "$scratch"
  [[ $(dpkg-deb --field "$deb" Maintainer) == "$contact" ]] ||
    fail "$deb's Maintainer is not $contact"
  [[ $(dpkg-deb --field "$deb" Homepage) == "$homepage" ]] ||
    fail "$deb's Homepage is not $homepage"
  docs=$scratch/usr/share/doc/korvastel-hash
  # The guide names the release, the upstream part of the package's version.
  version=$(dpkg-deb --show --showformat='${source:Upstream-Version}' "$deb")
  [[ "$(gzip -dc "$docs/user-guide.txt.gz" | head -n 1)" == "korvastel-hash $version - user's guide" ]] ||
    fail "no user's guide for $version in $deb"
  # Each file once: the release's changelog and the packaging's, the copyright and the guide; not
  # the developers' README.
  held=$(cd "$docs" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
  [[ $held == "./changelog.Debian.gz ./changelog.gz ./copyright ./user-guide.txt.gz " ]] ||
    fail "$deb's usr/share/doc/korvastel-hash holds: $held"
  gzip -dc "$docs/changelog.gz" | cmp -s - "$(dirname "$0")/../../CHANGELOG" ||
    fail "$deb's changelog.gz is not the CHANGELOG"
  # Both programs, each with its manual page, each hardened.
  for program in korvastel-hash korvastel-hash-list; do
    [[ -x $scratch/usr/bin/$program && -f $scratch/usr/share/man/man1/$program.1.gz ]] ||
      fail "$deb lacks /usr/bin/$program or its manual page"
    hardening-check "${without_cf[@]}" "$scratch/usr/bin/$program" ||
      fail "hardening-check finds $program in $deb unprotected"
  done
  rm -rf "$scratch"
done
((${#native_debs[@]} > 0)) || echo "no $native packages among them: hardening not checked"
