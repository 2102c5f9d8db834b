#!/bin/sh
# Builds the Windows installer from the files of the Windows .zip: wixl makes the MSI from the
# .wxs, then msibuild adds what this wixl cannot express: the program's folder on the system PATH,
# each program's version in the File table, and a package code and summary times of the release's
# own, so that the same .zip and release time give the same bytes.
# Usage: make-msi.sh WXS ZIP VERSION PRODUCT_CODE OUTPUT [EPOCH]
#   EPOCH: the release's time (seconds since 1970); by default SOURCE_DATE_EPOCH
set -eu

wxs=$1
zip=$2
version=$3
product_code=$4
output=$5
epoch=${6:-${SOURCE_DATE_EPOCH:-}}
[ -n "$epoch" ] || { echo "make-msi.sh: no release time: give EPOCH or set SOURCE_DATE_EPOCH" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
unzip -q "$zip" -d "$staging"
set -- "$staging"/*/korvastel-hash.exe
[ -f "$1" ] || { echo "make-msi.sh: no korvastel-hash.exe in $zip" >&2; exit 1; }
source_dir=$(basename "$(dirname "$1")")
case $output in /*) ;; *) output=$(pwd)/$output ;; esac
# The cabinet records each file's time: the release's, whenever the .zip was unpacked.
find "$staging" -exec touch -h -d "@$epoch" {} +
# The size shown among the installed programs, in KiB (Windows Installer's own estimate is 0
# under some installers, such as Wine's).
installed_kib=$(find "$staging/$source_dir" -type f -printf '%s\n' | awk '{ total += $1 } END { printf "%d", (total + 1023) / 1024 }')

# This wixl finds the files only by paths relative to the .wxs.
cp "$wxs" "$staging/product.wxs"
cp "$here/korvastel-hash.ico" "$staging/korvastel-hash.ico"
started=$(date +%s)
(cd "$staging" && wixl --arch x64 -D Version="$version" -D ProductCode="$product_code" \
  -D SourceDir="$source_dir" -D InstalledKiB="$installed_kib" -D Icon=korvastel-hash.ico \
  -o "$output.new" product.wxs)

# The folder is put on the machine's PATH when the FolderOnPath component is installed, and
# exactly that part is taken out again when it is removed: name "=-*PATH" (set, remove at
# uninstall, system environment), value the folder then "[~]", which stands for the PATH as it is:
# the value is never written whole. The folder goes in front: Wine takes an appended folder out but
# leaves its separator, and an empty entry ends its cmd's search of the PATH, so that an upgrade
# (removal, then install) would hide the tool. The folder is writable by administrators alone and
# holds only this project's own programs and documents, so coming first shadows nothing.
# Windows Installer's own actions write and remove it; wixl sequences neither.
# The component is left out when the PATH already held the folder before this product put it
# there (USERPATHENTRY, set in the .wxs): Windows Installer would not add the entry twice but
# would still take it out at removal, the user's own entry with it.
msibuild "$output.new" \
  -q 'CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)' \
  -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('ProgramOnPath', '=-*PATH', '[INSTALLDIR];[~]', 'FolderOnPath')" \
  -q "UPDATE \`Component\` SET \`Condition\` = 'NOT USERPATHENTRY' WHERE \`Component\` = 'FolderOnPath'" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
# wixl takes no condition on a component: check that the update found it.
msiinfo export "$output.new" Component | grep -q '^FolderOnPath	.*	NOT USERPATHENTRY	' ||
  { echo "make-msi.sh: the FolderOnPath component has no condition" >&2; exit 1; }

# Each program's version, from its own version information (VS_FIXEDFILEINFO's file version), in
# the File table: this wixl leaves it empty, and Windows Installer then treats a program as an
# unversioned file, which an upgrade may leave in place of a newer one. A versioned file has no
# row in MsiFileHash, which holds the hashes of unversioned ones.
for program in "$staging/$source_dir"/*.exe; do
  name=$(basename "$program")
  file_version=$(perl -0777 -ne 'my $at = index($_, "\xBD\x04\xEF\xFE");
    die "no version information\n" if $at < 0;
    my ($minor, $major, $revision, $build) = unpack("v4", substr($_, $at + 8, 8));
    print "$major.$minor.$build.$revision"' "$program") ||
    { echo "make-msi.sh: $name has no version information" >&2; exit 1; }
  file_id=$(msiinfo export "$output.new" File | awk -F'\t' -v name="$name" '$3 == name || $3 ~ ("\\|" name "$") { print $1 }')
  [ -n "$file_id" ] || { echo "make-msi.sh: $name is not in the File table" >&2; exit 1; }
  msibuild "$output.new" \
    -q "UPDATE \`File\` SET \`Version\` = '$file_version' WHERE \`File\` = '$file_id'" \
    -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = '$file_id'"
done

# The package code names this very package: a UUID of the product code, the release's time and
# the .zip's bytes, where wixl writes a random one, so that a rebuild gives the same package and
# any change of its files another. wixl writes the time of the build as the summary's creation and
# save times, as whole seconds (VT_FILETIME): each is replaced by the release's time.
package_code=$(cmake -DNAMESPACE="$product_code" \
  -DNAME="korvastel-hash package $epoch $(sha256sum <"$zip" | cut -d' ' -f1)" -P "$here/name-uuid.cmake")
manufacturer=$(msiinfo export "$output.new" Property | tr -d '\r' | awk -F'\t' '$1 == "Manufacturer" { print $2 }')
msibuild "$output.new" -s "korvastel-hash $version" "$manufacturer" "x64;1033" "{$package_code}"
perl -0777 -i -pe '
  BEGIN { ($from, $to, $release) = splice(@ARGV, 0, 3) }
  sub filetime { "\x40\0\0\0" . pack("Q<", ($_[0] + 11644473600) * 10000000) }
  $count = 0;
  for $time ($from - 1 .. $to + 1) {
    $old = filetime($time);
    $new = filetime($release);
    $count += s/\Q$old\E/$new/g;
  }
  die "make-msi.sh: found $count build times in the summary, not 2\n" if $count != 2;
' "$started" "$(date +%s)" "$epoch" "$output.new"
mv "$output.new" "$output"
