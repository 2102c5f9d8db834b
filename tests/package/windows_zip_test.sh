#!/usr/bin/env bash
# Unpacks the Windows .zip that cpack built and checks what a user gets: the .exe (stripped, still
# with its system-only imports, its exports and its resources), the user's guide as README.txt with
# CRLF line ends, the cmd script, the licence and the third-party notices, which must name every
# statically linked component with its source and carry the licence texts. With Wine at hand, the
# packed .exe also hashes a small image and the guide's cmd recipes run.
# Usage: windows_zip_test.sh --packages FOLDER --version VERSION --license LICENSE
#                            [--wine64 LOADER --prefix WINEPREFIX]
#   (the Windows build's package tests run it: ctest --preset windows-package)
set -euo pipefail

usage="usage: $0 --packages FOLDER --version VERSION --license LICENSE [--wine64 LOADER --prefix WINEPREFIX]"
folder='' version='' license='' wine64='' wine_prefix=''
while (($# > 0)); do
  (($# >= 2)) || { echo "$usage" >&2; exit 2; }
  case $1 in
    --packages) folder=$2 ;;
    --version) version=$2 ;;
    --license) license=$2 ;;
    --wine64) wine64=$2 ;;
    --prefix) wine_prefix=$2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift 2
done
[[ -n $folder && -n $version && -n $license ]] || { echo "$usage" >&2; exit 2; }
# Wine needs both: the loader and the prefix to run it in.
[[ -z $wine64 && -z $wine_prefix || -n $wine64 && -n $wine_prefix ]] || { echo "$usage" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/../harness/test-helpers.sh"

name=korvastel-hash-$version-Windows-x86_64
zip=$folder/$name.zip
[[ -f $zip ]] || fail "no $zip (cpack --preset windows makes it)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$zip" -d "$scratch"

expected=$(printf '%s\n' LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt korvastel-hash-list.exe korvastel-hash.exe)
actual=$(cd "$scratch" && find . -type f | sed 's|^\./||' | sort)
[[ $actual == "$(sed "s|^|$name/|" <<<"$expected")" ]] ||
  fail "$zip holds, in one folder $name, exactly:"$'\n'"$expected"$'\n'"but holds:"$'\n'"$actual"
packed=$scratch/$name
cmp -s "$packed/LICENSE.txt" "$license" || fail "LICENSE.txt is not the project's licence"

# The guide as Notepad and `type` show it: every line ends in CR LF, and it names the release and
# the way to run the tool from cmd.
guide=$packed/README.txt
[[ "$(head -n 1 "$guide")" == "korvastel-hash $version - user's guide"$'\r' ]] ||
  fail "README.txt does not start with the guide's title for $version: $(head -n 1 "$guide")"
bare_line_feeds=$(grep -c $'[^\r]$\|^$' "$guide" || true)
[[ $bare_line_feeds -eq 0 && "$(tail -c 2 "$guide" | od -A n -t x1)" == " 0d 0a" ]] ||
  fail "README.txt has $bare_line_feeds lines without CR LF"
grep -q 'korvastel-hash.exe C:\\dumps\\disc.img' "$guide" || fail "README.txt shows no cmd command"
grep -q 'korvastel-hash-list.exe make -o D:\\dumps.list D:\\dumps' "$guide" ||
  fail "README.txt shows no list recipe"

exe=$packed/korvastel-hash.exe
# Stripped of its symbol table (the trace names the tool's functions through the exports, which
# stay); the other checks of the built .exe hold for the packed one too.
[[ -z "$(x86_64-w64-mingw32-nm "$exe" 2>/dev/null)" ]] || fail "$exe is not stripped"
"$here/windows_exe_test.sh" "$exe" "$version" "$license"

notices=$packed/THIRD-PARTY-NOTICES.txt
# The list of components comes first, before the copyright files and licence texts.
list=$(sed '/^Debian copyright file of /q' "$notices")
for component in "libgcrypt" "libgpg-error" "GCC runtime libraries" "winpthreads" \
  "mingw-w64 runtime"; do
  grep -Eq "^[0-9]+\. $component" <<<"$list" || fail "the notices do not name $component"
done
sources=$(grep -c '^   Source: Debian source package [^ ]*, version [^ ]*$' <<<"$list" || true)
[[ $sources -eq 5 ]] ||
  fail "the notices give $sources Debian source packages with versions, not one per component"
for title in "GNU Lesser General Public License, version 2.1" \
  "GNU General Public License, version 3" "GCC RUNTIME LIBRARY EXCEPTION"; do
  grep -qx "$title" "$notices" || fail "the notices lack the text of the $title"
done
echo "notices: $sources components, $(wc -c <"$notices") bytes"

if [[ -z $wine64 ]]; then
  echo "the packed .exe was not run: no Wine given"
  exit 0
fi
image=$scratch/tiny.img
printf '\0\0\0\0\0\0\0\0\1\0\0\0' >"$image"
report=$(WINEPREFIX=$wine_prefix WINEDEBUG=-all "$wine64" "$exe" "Z:${image//\//\\}")
expected_report=$'Korvastel Hash (SHA-1): 3c585604e87f855973731fea83e21fab9392d2fc\nnon-zero data start: +2 (-26548198 assuming .scram)'
[[ $report == "$expected_report" ]] || fail "the packed .exe reported:"$'\n'"$report"
echo "the packed .exe hashes under Wine"
listed=$(WINEPREFIX=$wine_prefix WINEDEBUG=-all "$wine64" "$packed/korvastel-hash-list.exe" make \
  "Z:${image//\//\\}")
# Lists write / between folders on every system.
[[ $(sed -n 2p <<<"$listed") == "3c585604e87f855973731fea83e21fab9392d2fc  +2  Z:$image" ]] ||
  fail "the packed korvastel-hash-list.exe listed:"$'\n'"$listed"
echo "the packed korvastel-hash-list.exe lists under Wine"

# The guide's PowerShell recipe, as far as this build can run it: its commands themselves, from
# the guide's text, under Wine without PowerShell, on a folder of the scratch space for D:\dumps.
. "$here/../docs/guide_recipe.sh"
recipe=$(guide_recipe "$guide" "4.9 Hash and check in PowerShell")
mkdir "$scratch/dumps"
cp "$image" "$scratch/dumps/tiny.img"
windows_scratch="Z:${scratch//\//\\}"
while IFS= read -r command; do
  command=${command//'D:\'/"$windows_scratch\\"}
  read -ra words <<<"$command"
  WINEPREFIX=$wine_prefix WINEDEBUG=-all "$wine64" "$packed/${words[0]}" "${words[@]:1}" \
    >"$scratch/recipe-output" 2>&1 || fail "the PowerShell recipe's \"$command\" failed: $(cat "$scratch/recipe-output")"
done <<<"$recipe"
[[ $(tr -d '\r' <"$scratch/recipe-output") == $'dumps/tiny.img: OK\nkorvastel-hash-list: '"$windows_scratch"$'\\dumps.list: 1 image: 1 OK, 0 DIFFERS, 0 MISSING, 0 FAILED' ]] ||
  fail "the PowerShell recipe's check said:"$'\n'"$(cat "$scratch/recipe-output")"
echo "the guide's PowerShell recipe runs under Wine"
