#!/usr/bin/env bash
# Runs the Windows cmd recipes of the user's guide, taken from the guide's own text, in Wine's cmd
# from the unpacked .zip's folder: a folder tree with spaces, & ( ) and ! in its names and one
# image that fails, then a check against that list with one image changed and one missing.
# Usage: windows_cmd_recipes_test.sh PACKED_FOLDER WINE64 WINEPREFIX
set -euo pipefail

packed=$(cd "$1" && pwd)
wine64=$2
export WINEPREFIX=$3 WINEDEBUG=-all
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
. "$(dirname "$0")/../docs/guide_recipe.sh"
recipe() { guide_recipe "$packed/README.txt" "$1"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Runs a command line in cmd, in the packed folder, where the script and the tool lie. The line
# goes through a batch file: Wine would quote it as one argument, with its quotes escaped.
in_cmd() {
  printf '@echo off\r\n%s\r\n' "$1" >"$scratch/line.cmd"
  (cd "$packed" && "$wine64" cmd /c "$(windows_path "$scratch/line.cmd")")
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; rm -f "$packed/dumps.list"' EXIT
dumps=$scratch/dumps
mkdir -p "$dumps/disc one" "$dumps/more (b) & c!"
# NAME, then the image's bytes: lead-in, then one non-zero sample, whose digest is the image's.
images=("disc one/track 1.img" "more (b) & c!/a&b (2)!.img" "top.img")
samples=('\1\0\0\0' '\2\0\0\1' '\3\0\0\0')
leads=('' '\0\0\0\0' '\0\0\0\0\0\0\0\0')
expected=
for i in 0 1 2; do
  printf "${leads[i]}${samples[i]}" >"$dumps/${images[i]}"
  digest=$(printf "${samples[i]}" | sha1sum | cut -d' ' -f1)
  expected+="$digest  +$((${#leads[i]} / 8))  $(windows_path "$dumps/${images[i]}")"$'\r\n'
done
printf 'abc' >"$dumps/short.img"
printf 'not an image' >"$dumps/notes.txt"

echo "== the plain forms, run from the tool's folder: a path, one with spaces, a redirection"
plain=$(recipe 'korvastel-hash.exe (or anywhere, once the installer has put it on the PATH):')
[[ $(wc -l <<<"$plain") -eq 3 ]] || fail "the guide's cmd forms are:"$'\n'"$plain"
printf '\0\0\0\0\0\0\0\0\1\0\0\0' >"$scratch/disc.img"
mkdir "$scratch/my dumps"
printf '\0\0\0\0\0\0\0\0\1\0\0\0' >"$scratch/my dumps/disc 2.img"
tiny_report=$'Korvastel Hash (SHA-1): 3c585604e87f855973731fea83e21fab9392d2fc\nnon-zero data start: +2 (-26548198 assuming .scram)'
while IFS= read -r form; do
  line=${form//'C:\dumps'/$(windows_path "$scratch")}
  line=${line//'D:\my dumps'/$(windows_path "$scratch/my dumps")}
  [[ "$(in_cmd "$line")" == "$tiny_report" ]] || fail "in cmd, $line gave: $(in_cmd "$line" 2>&1)"
done <<<"$plain"
echo "each of the guide's $(wc -l <<<"$plain") cmd forms reports the image"

make=$(recipe '4.5 Hash a folder tree (Windows cmd)')
make=${make//'D:\dumps'/$(windows_path "$dumps")}
status=0
in_cmd "$make" 2>"$scratch/errors" || status=$?
[[ $status -eq 1 ]] || fail "the folder recipe ended with status $status, not 1, although one image failed"
[[ "$(sort "$packed/dumps.list")" == "$(printf '%s' "$expected" | sort)" ]] ||
  fail "the folder recipe listed:"$'\n'"$(cat -A "$packed/dumps.list")"$'\n'"expected:"$'\n'"$(printf '%s' "$expected" | cat -A)"
[[ "$(tr -d '\r' <"$scratch/errors")" == "$(windows_path "$dumps/short.img"): FAILED: the input length is not a multiple of 4: 0 != 3, at "* ]] ||
  fail "the failing image was reported as: $(cat "$scratch/errors")"
echo "cmd listed $(wc -l <"$packed/dumps.list") images and named the one that failed"

printf '\4\0\0\0' >"$dumps/${images[0]}"
rm "$dumps/${images[1]}"
status=0
in_cmd "$(recipe '4.6 Check a collection against a saved list (Windows cmd)')" \
  >"$scratch/checked" 2>"$scratch/summary" || status=$?
[[ $status -eq 1 ]] || fail "the check ended with status $status, not 1"
expected_report=$(printf '%s\n' "$(windows_path "$dumps/${images[0]}"): DIFFERS" \
  "$(windows_path "$dumps/${images[1]}"): MISSING" "$(windows_path "$dumps/${images[2]}"): OK" | sort)
[[ "$(tr -d '\r' <"$scratch/checked" | sort)" == "$expected_report" ]] ||
  fail "the check reported:"$'\n'"$(cat "$scratch/checked")"
[[ "$(tr -d '\r' <"$scratch/summary")" == "korvastel-hash-list.cmd: 2 of 3 images do not match the list" ]] ||
  fail "the check's summary: $(cat "$scratch/summary")"
echo "cmd checked the list: one image changed, one missing, status 1"
