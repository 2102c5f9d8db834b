#!/usr/bin/env bash
# Makes the installer twice from one Windows .zip, the second time a day and some seconds later
# (faketime), in another folder, time zone and umask, and checks the two byte for byte; then reads
# what Windows Installer and Add/Remove Programs take from it: a package code and summary times of
# the release's own (the same in both, the times the release's), each program's version in the
# File table, and the icon, install location and size shown among the installed programs.
# Usage: msi_reproducible_test.sh MAKE_MSI WINDOWS_ZIP
#   MAKE_MSI: the build's build/windows/make-msi; SOURCE_DATE_EPOCH, when set, is the release's time
set -euo pipefail
. "$(dirname "$0")/../harness/test-helpers.sh"
(($# == 2)) || fail "usage: $0 MAKE_MSI WINDOWS_ZIP"
make_msi=$(realpath "$1") zip=$(realpath "$2")
command -v faketime >/dev/null || fail "faketime is missing (Debian package faketime)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/first" "$scratch/second"
(cd "$scratch/first" && "$make_msi" "$zip" first.msi) || fail "the first build of the installer failed"
(cd "$scratch/second" && umask 077 && TZ=Asia/Kolkata faketime -f '+1d 17s' "$make_msi" "$zip" second.msi) ||
  fail "the second build of the installer failed"
cmp "$scratch/first/first.msi" "$scratch/second/second.msi" ||
  fail "two builds of the installer from one .zip differ: $(msiinfo suminfo "$scratch/first/first.msi"; msiinfo suminfo "$scratch/second/second.msi")"
msi=$scratch/first/first.msi
echo "two builds of the installer, a day apart: the same $(stat -c %s "$msi") bytes"

# msiinfo writes a table's binary columns (the Icon table's) into a folder of the table's name in
# the current one: the scratch folder here.
table() { (cd "$scratch" && msiinfo export "$msi" "$1") | tr -d '\r' | tail -n +4; }
summary=$(TZ=UTC msiinfo suminfo "$msi")
# The package code (the summary's revision number) is a version 5 UUID of the release's, not a
# random one; the times are the release's.
grep -Eq '^Revision number \(UUID\): \{[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-' <<<"$summary" ||
  fail "the package code is not the release's own (a version 5 UUID): $summary"
epoch=${SOURCE_DATE_EPOCH:-$(. "$(dirname "$0")/../../.ci/lib.sh" && release_epoch)}
release_time=$(LC_ALL=C date -u -d "@$epoch" '+%a %b %e %T %Y')
for field in 'Created' 'Last saved'; do
  grep -q "^$field: $release_time" <<<"$summary" || fail "the summary's '$field' time is not the release's ($release_time): $summary"
done
echo "package code $(sed -n 's/^Revision number (UUID): //p' <<<"$summary"), created and saved at $release_time"

# Each program's version in the File table: without one Windows Installer treats a program as
# unversioned and may keep an older copy over a newer one.
version=$(basename "$zip" | sed -n 's/^korvastel-hash-\([0-9.]*\)-Windows.*/\1/p')
files=$(table File)
for program in korvastel-hash korvastel-hash-list; do
  line=$(awk -F'\t' -v name="$program.exe" '$3 ~ ("(^|\\|)" name "$")' <<<"$files")
  [[ $(cut -f5 <<<"$line") == "$version.0" ]] || fail "$program.exe has no version $version.0 in the File table: $line"
done
echo "File table: both programs at version $version.0"

properties=$(table Property)
icon=$(awk -F'\t' '$1 == "ARPPRODUCTICON" { print $2 }' <<<"$properties")
if [[ -z $icon ]] || ! table Icon | grep -q "^$icon	"; then
  fail "no icon for the installed programs' list (ARPPRODUCTICON, Icon table)"
fi
size=$(awk -F'\t' '$1 == "ARPSIZE" { print $2 }' <<<"$properties")
((size > 0)) 2>/dev/null || fail "no size for the installed programs' list (ARPSIZE): '$size'"
# A type 51 action (its low six bits: a property set from a formatted text), run in the sequence.
location_action=$(table CustomAction |
  awk -F'\t' '$2 % 64 == 51 && $3 == "ARPINSTALLLOCATION" && $4 == "[INSTALLDIR]" { print $1 }')
[[ -n $location_action ]] ||
  fail "the install location is not given to the installed programs' list (ARPINSTALLLOCATION)"
table InstallExecuteSequence | grep -q "^$location_action	" ||
  fail "the action that sets ARPINSTALLLOCATION, $location_action, is not run"
echo "Add/Remove Programs: icon $icon, $size KiB, the install location"
