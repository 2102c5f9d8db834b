#!/usr/bin/env bash
# Installs the Windows installer in a fresh Wine prefix of its own, as a user would: an older
# version first (made here from the same files with make-msi.sh), then this one over it, which
# must replace it, in the folder the older one was given unless the upgrade is given another; the
# tool must be found through the PATH from a new cmd; removing it must leave no file, no PATH entry,
# no registry key and no entry in the list of installed programs. A PATH that already held the
# folder must come out of an install and a removal exactly as it was.
# Usage: windows_msi_test.sh --packages FOLDER --version VERSION --make-msi MAKE_MSI --wxs WXS
#                            --wine64 LOADER --wineserver SERVER --prefix WINEPREFIX
#   FOLDER holds the .zip and the .msi of VERSION; MAKE_MSI and WXS make the older version's
#   installer; WINEPREFIX is made afresh (the Windows build's package tests run it:
#   ctest --preset windows-package)
set -euo pipefail

usage="usage: $0 --packages FOLDER --version VERSION --make-msi MAKE_MSI --wxs WXS --wine64 LOADER --wineserver SERVER --prefix WINEPREFIX"
folder='' version='' make_msi='' wxs='' wine64='' wineserver='' prefix=''
while (($# > 0)); do
  (($# >= 2)) || { echo "$usage" >&2; exit 2; }
  case $1 in
    --packages) folder=$2 ;;
    --version) version=$2 ;;
    --make-msi) make_msi=$2 ;;
    --wxs) wxs=$2 ;;
    --wine64) wine64=$2 ;;
    --wineserver) wineserver=$2 ;;
    --prefix) prefix=$2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift 2
done
for value in "$folder" "$version" "$make_msi" "$wxs" "$wine64" "$wineserver" "$prefix"; do
  [[ -n $value ]] || { echo "$usage" >&2; exit 2; }
done
name=korvastel-hash-$version-Windows-x86_64
msi=$(realpath "$folder/$name.msi")
zip=$(realpath "$folder/$name.zip")
export WINEPREFIX=$prefix WINEDEBUG=-all
. "$(dirname "$0")/../harness/test-helpers.sh"
[[ -f $msi && -f $zip ]] || fail "no $msi or no $zip (cpack --preset windows, then the msi target, make them)"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
scratch=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT

echo "== a fresh Wine prefix"
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wine64" wineboot --init </dev/null >"$scratch/wineboot.log" 2>&1 || fail "wineboot: $(cat "$scratch/wineboot.log")"
default_folder='C:\Program Files\korvastel-hash'
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The Unix path of a folder of the prefix's drive C:.
unix_folder() {
  local folder=${1#C:\\}
  printf '%s/drive_c/%s' "$WINEPREFIX" "${folder//\\//}"
}
machine_path() {
  "$wine64" reg query "$environment" /v PATH | tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]* *//p'
}
set_machine_path() {
  "$wine64" reg add "$environment" /v PATH /t REG_EXPAND_SZ /d "$1" /f >/dev/null ||
    fail "could not set the machine PATH to $1"
}
installed_versions() {
  "$wine64" reg query "$uninstall" /s | tr -d '\r' |
    awk '/^HKEY/ { name = "" } $1 == "DisplayName" { name = $3 }
      $1 == "DisplayVersion" && name == "korvastel-hash" { print $3 }'
}
# The values of this product's entry among the installed programs, one "NAME TYPE VALUE" a line.
listed_values() {
  "$wine64" reg query "$uninstall" /s | tr -d '\r' |
    awk 'function flush() { if (name == "korvastel-hash") for (i = 1; i <= n; i++) print lines[i] }
      /^HKEY/ { flush(); n = 0; name = ""; next }
      NF >= 2 { lines[++n] = $0; if ($1 == "DisplayName") name = $3 }
      END { flush() }'
}
# What the list of installed programs shows besides the name: the folder installed to (with its
# final backslash), the size (Wine writes ARPSIZE as Size; Windows computes EstimatedSize from
# its own costing) and the product's icon, which Windows Installer unpacks for the list.
check_listed() {
  local folder=$1 values icon location
  values=$(listed_values)
  location=$(sed -n 's/^ *InstallLocation  *REG_SZ  *//p' <<<"$values")
  [[ $location == "$folder\\" ]] ||
    fail "the installed programs' list does not show the folder $folder\\ but '$location': $values"
  grep -Eq '^ *Size +REG_SZ +[1-9][0-9]*$' <<<"$values" || fail "the installed programs' list shows no size: $values"
  icon=$("$wine64" reg query 'HKLM\Software\Classes\Installer\Products' /s | tr -d '\r' |
    sed -n 's/^ *ProductIcon *REG_SZ *//p' | grep -i 'korvastel_hash\.ico$' || true)
  [[ -n $icon && -s "$(unix_folder "$icon")" ]] || fail "the installed product has no icon: '$icon'"
}
# msiexec from a batch file, so that it gets its command line as typed in cmd: Wine would quote
# an argument such as INSTALLDIR="C:\My Tools\k h" once more on the way. A % in a path is doubled
# to stay itself in a batch file.
msiexec() {
  local command_line="$*"
  printf '@msiexec %s\r\n@exit /b %%ERRORLEVEL%%\r\n' "${command_line//%/%%}" >"$scratch/msiexec.bat"
  "$wine64" cmd /c "$(windows_path "$scratch/msiexec.bat")" || fail "msiexec $* failed with status $?"
}
install_dir_argument() { [[ -z $1 ]] || printf 'INSTALLDIR="%s"' "$1"; }
# A new cmd, started in a folder without the tool, runs it by name.
image=$scratch/tiny.img
printf '\0\0\0\0\0\0\0\0\1\0\0\0' >"$image"
expected_report=$'Korvastel Hash (SHA-1): 3c585604e87f855973731fea83e21fab9392d2fc\nnon-zero data start: +2 (-26548198 assuming .scram)'
run_by_name() { (cd "$scratch" && "$wine64" cmd /c "korvastel-hash.exe $(windows_path "$image")" 2>&1 || true); }
runs_by_name() { [[ "$(run_by_name)" == "$expected_report" ]]; }
# The collection program comes with it, on the same PATH entry.
list_by_name() { (cd "$scratch" && "$wine64" cmd /c "korvastel-hash-list.exe make $(windows_path "$image")" 2>&1 || true); }
lists_by_name() { grep -q '^3c585604e87f855973731fea83e21fab9392d2fc  +2  ' <<<"$(list_by_name)"; }
zip_files=$(unzip -Z1 "$zip" | sed -n 's|^[^/]*/\(.\)|\1|p' | sort)
[[ -n $zip_files ]] || fail "found no files in $zip"
path_before=$(machine_path)
[[ -n $path_before ]] || fail "found no machine PATH in the fresh prefix"
! runs_by_name || fail "the tool runs by name before it is installed"
! lists_by_name || fail "the collection program runs by name before it is installed"
# A folder of the user's, into which the tool is installed in a subfolder: it and what it holds must
# outlive the tool.
user_folder='C:\My Tools'
mkdir -p "$(unix_folder "$user_folder")"
echo "the user's own" >"$(unix_folder "$user_folder")/notes.txt"

echo "== an older version, 0.0.1, made from the same files with its own guide"
mkdir "$scratch/old"
(cd "$scratch/old" && unzip -q "$zip" && sed -i '1s/.*/an older release\r/' ./*/README.txt && zip -qr ../old.zip .)
sh "$make_msi" "$wxs" "$scratch/old.zip" 0.0.1 6A1E0F2C-1D7B-4C3E-9D55-0B8E5A4C7F01 "$scratch/old.msi" 1600000000
old_msi=$(windows_path "$scratch/old.msi")
new_msi=$(windows_path "$msi")

# Removes this version and checks that nothing of it is left, where the tool was or might have been.
remove_and_check() {
  local path_expected=$1 folder
  shift
  msiexec /x "\"$new_msi\"" /qn
  for folder in "$default_folder" "$@"; do
    [[ -z $folder || ! -e "$(unix_folder "$folder")" ]] || fail "the removal left $(find "$(unix_folder "$folder")")"
  done
  [[ -z "$(installed_versions)" ]] || fail "still listed as installed: $(installed_versions)"
  ! "$wine64" reg query 'HKLM\Software\korvastel-hash' >/dev/null 2>&1 ||
    fail "the removal left the registry key HKLM\\Software\\korvastel-hash"
  [[ "$(machine_path)" == "$path_expected" ]] ||
    fail "the removal left the machine PATH $(machine_path), not $path_expected"
  [[ "$(cat "$(unix_folder "$user_folder")/notes.txt")" == "the user's own" ]] ||
    fail "the removal touched the user's folder $user_folder"
}

# Upgrades: the folder the older version is installed to (empty: the default), the folder the
# upgrade is given (empty: none), and the folder the tool must then be in, alone.
upgrades=(
  "||$default_folder"
  "$user_folder\\k h||$user_folder\\k h"
  "$user_folder\\k h|$user_folder\\other k|$user_folder\\other k"
)
for upgrade in "${upgrades[@]}"; do
  IFS='|' read -r old_folder new_folder folder <<<"$upgrade"
  echo "== 0.0.1 into '${old_folder:-the default folder}', then $version over it into '${new_folder:-the same}'"
  msiexec /i "\"$old_msi\"" /qn "$(install_dir_argument "$old_folder")"
  [[ "$(head -n 1 "$(unix_folder "${old_folder:-$default_folder}")/README.txt")" == $'an older release\r' ]] ||
    fail "the older version's files are not in ${old_folder:-$default_folder}"
  [[ "$(installed_versions)" == 0.0.1 ]] || fail "installed: $(installed_versions)"

  msiexec /i "\"$new_msi\"" /qn "$(install_dir_argument "$new_folder")"
  installed=$(cd "$(unix_folder "$folder")" && find . -type f | sed 's|^\./||' | sort)
  [[ $installed == "$zip_files" ]] ||
    fail "$folder holds, not the .zip's files:"$'\n'"$zip_files"$'\n'"but:"$'\n'"$installed"
  [[ "$(head -n 1 "$(unix_folder "$folder")/README.txt")" == "korvastel-hash $version - user's guide"$'\r' ]] ||
    fail "the upgrade left the older guide: $(head -n 1 "$(unix_folder "$folder")/README.txt")"
  for other in "$default_folder" "$old_folder"; do
    [[ -z $other || $other == "$folder" || ! -e "$(unix_folder "$other")" ]] ||
      fail "the upgrade to $folder left a copy in $other: $(find "$(unix_folder "$other")")"
  done
  [[ "$(installed_versions)" == "$version" ]] ||
    fail "after the upgrade the installed versions are: $(installed_versions | tr '\n' ' ')"
  path_installed=$(machine_path)
  [[ "$path_installed" == "$folder\\;$path_before" ]] ||
    fail "the machine PATH is not the one before with the folder put in front once: $path_installed"
  runs_by_name || fail "a new cmd does not run the tool by name: $(run_by_name)"
  lists_by_name || fail "a new cmd does not run the collection program by name: $(list_by_name)"
  check_listed "$folder"
  echo "installed $version over 0.0.1 in $folder; PATH: $path_installed; listed with its folder, size and icon"
  remove_and_check "$path_before" "$old_folder" "$folder"
  ! runs_by_name || fail "the tool still runs by name after its removal"
  ! lists_by_name || fail "the collection program still runs by name after its removal"
  echo "removed: no file, no PATH entry, no registry key, not listed as installed"
done

# A machine PATH that already held the folder, as the user wrote it; the folder the tool is
# installed to (empty: the default); whether an older version is installed there first; whether
# the PATH stays as it was while the tool is installed, or gets the folder put in front. The
# removal must give back the user's PATH exactly.
folder_on_path=(
  "$default_folder\\;$path_before||no|unchanged"
  "$path_before;c:\\program files\\KORVASTEL-HASH\\||no|unchanged"
  "$default_folder;$path_before||no|folder in front"
  "$path_before;$user_folder\\k h\\|$user_folder\\k h|yes|unchanged"
)
for case in "${folder_on_path[@]}"; do
  IFS='|' read -r user_path folder upgrade while_installed <<<"$case"
  echo "== the PATH $user_path, then ${folder:-the default folder}, upgrade: $upgrade"
  set_machine_path "$user_path"
  if [[ $upgrade == yes ]]; then
    msiexec /i "\"$old_msi\"" /qn "$(install_dir_argument "$folder")"
    [[ "$(machine_path)" == "$user_path" ]] || fail "0.0.1 changed the machine PATH to $(machine_path)"
    msiexec /i "\"$new_msi\"" /qn
  else
    msiexec /i "\"$new_msi\"" /qn "$(install_dir_argument "$folder")"
  fi
  expected=$user_path
  [[ $while_installed == unchanged ]] || expected="${folder:-$default_folder}\\;$user_path"
  [[ "$(machine_path)" == "$expected" ]] || fail "the installed tool left the machine PATH $(machine_path), not $expected"
  runs_by_name || fail "a new cmd does not run the tool by name: $(run_by_name)"
  lists_by_name || fail "a new cmd does not run the collection program by name: $(list_by_name)"
  remove_and_check "$user_path" "$folder"
  echo "removed: the user's PATH is as it was: $(machine_path)"
  set_machine_path "$path_before"
done
