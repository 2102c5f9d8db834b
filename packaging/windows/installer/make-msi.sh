#!/bin/sh
# Builds the Windows installer from the files of the Windows .zip: wixl makes the MSI from the
# .wxs, then msibuild adds what this wixl cannot express, the program's folder on the system PATH.
# Usage: make-msi.sh WXS ZIP VERSION PRODUCT_CODE OUTPUT
set -eu

wxs=$1
zip=$2
version=$3
product_code=$4
output=$5

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
unzip -q "$zip" -d "$staging"
set -- "$staging"/*/korvastel-hash.exe
[ -f "$1" ] || { echo "make-msi.sh: no korvastel-hash.exe in $zip" >&2; exit 1; }
source_dir=$(basename "$(dirname "$1")")
case $output in /*) ;; *) output=$(pwd)/$output ;; esac

# This wixl finds the files only by paths relative to the .wxs.
cp "$wxs" "$staging/product.wxs"
(cd "$staging" && wixl --arch x64 -D Version="$version" -D ProductCode="$product_code" \
  -D SourceDir="$source_dir" -o "$output.new" product.wxs)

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
mv "$output.new" "$output"
