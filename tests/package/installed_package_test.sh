#!/usr/bin/env bash
# A user's life with the .deb, run as root inside a fresh root of a Debian release (another than
# the one that built it): apt installs it with what it depends on, the installed tool hashes an
# image right and its manual page and guide are there, and a purge then removes every file of it
# and changes nothing else.
# Usage: installed_package_test.sh DEB
set -euo pipefail
deb=$1
# Its own fail(): this script is copied alone into the root it tests, without tests/harness/test-helpers.sh.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Every path of the system, but those that the package system and the kernel keep to themselves.
paths() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \) -prune \
    -o -print | LC_ALL=C sort
}

apt-get install --yes --quiet=2 "$deb" >/dev/null || fail "apt could not install $deb"
echo "installed: $(dpkg-query --show --showformat='${Package} ${Version}' korvastel-hash)"
installed=$(paths)

image=$(mktemp)
printf '\0\0\0\0\0\0\0\0\1\0\0\0' >"$image"
report=$(korvastel-hash "$image") || fail "the installed tool failed on a 12-byte image: $report"
[[ $report == "Korvastel Hash (SHA-1): 3c585604e87f855973731fea83e21fab9392d2fc
non-zero data start: +2 (-26548198 assuming .scram)" ]] || fail "the installed tool reported: $report"
rm -f "$image"
echo "the installed tool hashes an image right"
for file in /usr/share/man/man1/korvastel-hash.1.gz /usr/share/doc/korvastel-hash/user-guide.txt.gz \
  /usr/share/doc/korvastel-hash/copyright; do
  [[ -f $file ]] || fail "the package installed no $file"
done
owned=$(dpkg-query --listfiles korvastel-hash | LC_ALL=C sort)

apt-get purge --yes --quiet=2 korvastel-hash >/dev/null || fail "apt could not purge korvastel-hash"
[[ -z $(dpkg-query --show --showformat='${db:Status-Abbrev}' korvastel-hash 2>/dev/null) ]] ||
  fail "dpkg still knows korvastel-hash after the purge"
purged=$(paths)
# Nothing came, and what went was the package's own.
added=$(comm -13 <(echo "$installed") <(echo "$purged"))
[[ -z $added ]] || fail "the purge left new paths: $added"
gone=$(comm -23 <(echo "$installed") <(echo "$purged"))
foreign=$(comm -23 <(echo "$gone") <(echo "$owned"))
[[ -z $foreign ]] || fail "the purge removed paths that were not the package's: $foreign"
left=$(while IFS= read -r path; do [[ ! -e $path || -d $path ]] || echo "$path"; done <<<"$owned")
[[ -z $left ]] || fail "the purge left the package's files: $left"
[[ ! -e /usr/share/doc/korvastel-hash ]] || fail "the purge left /usr/share/doc/korvastel-hash"
echo "the purge removed the package's $(wc -l <<<"$gone") paths and nothing else"
