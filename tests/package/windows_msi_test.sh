#!/usr/bin/env bash
# Installs the Windows installer in a fresh Wine prefix of its own, as a user would: an older
# version first (made here from the same files with make-msi.sh), then this one over it, which
# must replace it; the tool must be found through the PATH from a new cmd; removing it must leave
# no file, no PATH entry and no entry in the list of installed programs.
# Usage: windows_msi_test.sh MSI MAKE_MSI WXS ZIP VERSION WINE64 WINESERVER WINEPREFIX
set -euo pipefail

msi=$(realpath "$1")
make_msi=$2
wxs=$3
zip=$(realpath "$4")
version=$5
wine64=$6
wineserver=$7
export WINEPREFIX=$8 WINEDEBUG=-all
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
scratch=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT

echo "== a fresh Wine prefix"
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wine64" wineboot --init </dev/null >"$scratch/wineboot.log" 2>&1 || fail "wineboot: $(cat "$scratch/wineboot.log")"
folder="$WINEPREFIX/drive_c/Program Files/korvastel-hash"
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
machine_path() {
  "$wine64" reg query "$environment" /v PATH | tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]* *//p'
}
installed_versions() {
  "$wine64" reg query "$uninstall" /s | tr -d '\r' |
    awk '/^HKEY/ { name = "" } $1 == "DisplayName" { name = $3 }
      $1 == "DisplayVersion" && name == "korvastel-hash" { print $3 }'
}
# A new cmd, started in a folder without the tool, runs it by name.
image=$scratch/tiny.img
printf '\0\0\0\0\0\0\0\0\1\0\0\0' >"$image"
expected_report=$'Korvastel Hash (SHA-1): 3c585604e87f855973731fea83e21fab9392d2fc\nnon-zero data start: +2 (-26548198 assuming .scram)'
run_by_name() { (cd "$scratch" && "$wine64" cmd /c "korvastel-hash.exe $(windows_path "$image")" 2>&1 || true); }
runs_by_name() { [[ "$(run_by_name)" == "$expected_report" ]]; }
path_before=$(machine_path)
[[ -n $path_before ]] || fail "found no machine PATH in the fresh prefix"
! runs_by_name || fail "the tool runs by name before it is installed"

echo "== an older version, 0.0.1, made from the same files with its own guide"
mkdir "$scratch/old"
(cd "$scratch/old" && unzip -q "$zip" && sed -i '1s/.*/an older release\r/' ./*/README.txt && zip -qr ../old.zip .)
sh "$make_msi" "$wxs" "$scratch/old.zip" 0.0.1 6A1E0F2C-1D7B-4C3E-9D55-0B8E5A4C7F01 "$scratch/old.msi"
"$wine64" msiexec /i "$(windows_path "$scratch/old.msi")" /qn || fail "msiexec could not install the older version"
[[ "$(head -n 1 "$folder/README.txt")" == $'an older release\r' ]] || fail "the older version's files are not in $folder"
[[ "$(installed_versions)" == 0.0.1 ]] || fail "installed: $(installed_versions)"

echo "== this version over it"
"$wine64" msiexec /i "$(windows_path "$msi")" /qn || fail "msiexec could not install $msi"
for file in korvastel-hash.exe README.txt korvastel-hash-list.cmd LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  [[ -f "$folder/$file" ]] || fail "$file is not installed in $folder"
done
[[ "$(head -n 1 "$folder/README.txt")" == "korvastel-hash $version - user's guide"$'\r' ]] ||
  fail "the upgrade left the older guide: $(head -n 1 "$folder/README.txt")"
[[ "$(installed_versions)" == "$version" ]] ||
  fail "after the upgrade the installed versions are: $(installed_versions | tr '\n' ' ')"
path_installed=$(machine_path)
[[ "$path_installed" == "C:\\Program Files\\korvastel-hash\\;$path_before" ]] ||
  fail "the machine PATH is not the one before with the folder put in front once: $path_installed"
runs_by_name || fail "a new cmd does not run the tool by name: $(run_by_name)"
echo "installed $version over 0.0.1; PATH: $path_installed"

echo "== removal"
"$wine64" msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec could not remove $msi"
[[ ! -e $folder ]] || fail "the removal left $(find "$folder")"
[[ -z "$(installed_versions)" ]] || fail "still listed as installed: $(installed_versions)"
path_after=$(machine_path)
[[ $path_after == "$path_before" ]] ||
  fail "the removal left the machine PATH $path_after, not $path_before"
! runs_by_name || fail "the tool still runs by name after its removal"
echo "removed: no file, no PATH entry (PATH: $path_after), not listed as installed"
