#!/usr/bin/env bash
# Runs the Linux recipes of the user's guide, taken from the guide's own text, under dash on
# generated collections: a folder tree with spaces in its names and an image that fails, a check
# against the saved list with one image changed and one missing after the collection moved, the
# comparison of two dumps, dumps matched in someone else's list, a disc of two track files, and a
# list cut short, completed and grown.
# Usage: recipes_test.sh GUIDE TOOL_FOLDER
set -euo pipefail

guide=$(realpath "$1")
export PATH=$(cd "$2" && pwd):$PATH
. "$(dirname "$0")/../harness/test-helpers.sh"
command -v dash >/dev/null || skip "dash is not installed: the recipes are not run"

. "$(dirname "$0")/guide_recipe.sh"
recipe() { guide_recipe "$guide" "$1"; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# An image whose only non-zero sample, 4 bytes made from NUMBER, follows NUMBER % 5 zero samples.
# That sample alone goes to samples/NUMBER, whose digest is the image's.
mkdir samples
make_image() {
  local zeros='' sample k
  for ((k = 0; k < $2 % 5; ++k)); do zeros+='\0\0\0\0'; done
  printf -v sample '\\x%02x\\x%02x\\x00\\x%02x' $(($2 / 65536 % 256 + 1)) $(($2 / 256 % 256)) $(($2 % 256))
  printf "$zeros$sample" >"$1"
  printf "$sample" >"samples/$2"
}
# The list of images NAME:NUMBER..., given in name order: its first line, a line each, its last.
expected_list() {
  local entry
  echo "# korvastel-hash-list: <digest>  <start>  <name>, closed by the count of images"
  for entry in "$@"; do
    printf '%s  +%s  %s\n' "$(sha1sum <"samples/${entry##*:}" | cut -c1-40)" \
      $((${entry##*:} % 5)) "${entry%:*}"
  done
  echo "# end of list: $# images"
}

echo "== a folder tree, names with spaces, one image that fails"
mkdir -p "collection/dumps/disc one" "collection/dumps/disc two/side b" collection/dumps/empty
cd collection
mkdir samples
make_image "dumps/disc one/track 1.img" 1
make_image "dumps/disc two/side b/a b.img" 2
make_image "dumps/-h.iso" 3
printf 'abc' >"dumps/disc two/short.img"
printf 'not an image' >dumps/notes.txt
status=0
dash -c "$(recipe '4.1 Hash a folder tree (Linux)')" 2>errors || status=$?
[[ $status -eq 1 ]] || fail "the folder recipe ended with status $status, not 1, though one image failed"
expected=$(expected_list "dumps/-h.iso:3" "dumps/disc one/track 1.img:1" \
  "dumps/disc two/side b/a b.img:2")
[[ "$(cat dumps.list)" == "$expected" ]] ||
  fail "the folder recipe listed:"$'\n'"$(cat dumps.list)"$'\n'"expected:"$'\n'"$expected"
[[ "$(cat errors)" == "dumps/disc two/short.img: FAILED: the input length is not a multiple of 4: 0 != 3" ]] ||
  fail "the failing image was reported as:"$'\n'"$(cat errors)"
echo "listed 3 images in order, named the one that failed"

echo "== the collection moves with its list; one image changed, one missing"
cd "$scratch"
mv collection moved
make_image "moved/dumps/disc one/track 1.img" 4
rm "moved/dumps/disc two/side b/a b.img"
status=0
dash -c "$(recipe '4.2 Check a collection against a saved list (Linux)' | sed 's|dumps\.list|moved/dumps.list|')" \
  >checked 2>summary || status=$?
[[ $status -eq 1 ]] || fail "the check ended with status $status, not 1"
[[ "$(cat checked)" == "$(printf '%s\n' 'dumps/-h.iso: OK' 'dumps/disc one/track 1.img: DIFFERS' \
  'dumps/disc two/side b/a b.img: MISSING')" ]] || fail "the check reported:"$'\n'"$(cat checked)"
[[ "$(cat summary)" == "korvastel-hash-list: moved/dumps.list: 3 images: 1 OK, 1 DIFFERS, 1 MISSING, 0 FAILED" ]] ||
  fail "the check's summary: $(cat summary)"
cat summary

echo "== comparing two dumps, pasted into a shell that goes on"
compare=$(recipe '4.3 Compare two dumps (Linux)')
# 1 and 1 + 2^24 differ only in their lead-in.
for case in "1 16777217 same data" "1 2 different data" "1 missing -"; do
  read -r first second expected <<<"$case"
  rm -f first.img second.img
  make_image first.img "$first"
  [[ $second == missing ]] || make_image second.img "$second"
  output=$(dash -c "$compare"$'\necho after' 2>errors)
  if [[ $expected == - ]]; then
    [[ $output == after ]] || fail "with second.img missing the comparison said: $output"
    grep -q 'could not read the input' errors || fail "the missing dump was not reported"
  else
    [[ $output == "$expected"$'\nafter' ]] || fail "images $first and $second compared as: $output"
  fi
done
echo "same data, different data, and a missing dump reported without ending the shell"

echo "== someone else's list: dumps matched by digest, whatever their names"
mkdir "$scratch/matching" && cd "$scratch/matching"
mkdir samples dumps
make_image dumps/game_eu.img 7
make_image dumps/extra.img 8
# Their dump of the same disc has another lead-in: 7 and 7 + 2^24 differ only in it.
make_image their-dump 16777223
make_image their-other 9
expected_list "Game (Europe).bin:16777223" "Other (Japan).bin:9" >their.list
status=0
dash -c "$(recipe "4.4 Check your dumps against someone else's list (Linux)")" >matched 2>summary ||
  status=$?
[[ $status -eq 1 ]] || fail "match ended with status $status, not 1, with a dump unknown"
[[ "$(cat matched)" == "$(printf '%s\n' 'dumps/extra.img: UNKNOWN' \
  'dumps/game_eu.img: MATCHES Game (Europe).bin, start +2 (listed +3)' \
  'Other (Japan).bin: NOT FOUND')" ]] || fail "match reported:"$'\n'"$(cat matched)"
cat matched

echo "== a disc dumped as track files, listed as its cue sheet"
mkdir "$scratch/tracks" && cd "$scratch/tracks"
mkdir discs
printf '\0\0\0\0\0\0\0\0\x11\x22\x33\x44' >"discs/disc (Track 1).bin"
printf '\x55\x66\x77\x88\0\0\0\0' >"discs/disc (Track 2).bin"
printf 'FILE "disc (Track 1).bin" BINARY\r\n  TRACK 01 MODE1/2352\r\nFILE "disc (Track 2).bin" BINARY\r\n  TRACK 02 AUDIO\r\n' >discs/disc.cue
dash -c "$(recipe '4.5 A disc dumped as track files (Linux)')" ||
  fail "the split-track recipe ended with status $?"
digest=$(printf '\x11\x22\x33\x44\x55\x66\x77\x88' | sha1sum | cut -c1-40)
[[ "$(sed -n 2,3p discs.list)" == "$digest  +2  discs/disc.cue"$'\n'"# end of list: 1 image" ]] ||
  fail "the split-track disc was listed as:"$'\n'"$(cat discs.list)"
echo "the disc listed once, as its sheet, with the digest of its tracks together"

echo "== a list cut short by an interrupted make, completed and grown"
mkdir "$scratch/growing" && cd "$scratch/growing"
mkdir samples dumps
make_image dumps/a.img 1
make_image dumps/b.img 2
make_image dumps/c.img 3
expected_list "dumps/a.img:1" "dumps/b.img:2" | sed '$d' >dumps.list
dash -c "$(recipe '4.6 Add new dumps to a list, or finish an interrupted make (Linux)')" 2>told ||
  fail "the update recipe ended with status $?"
[[ "$(cat dumps.list)" == "$(expected_list "dumps/a.img:1" "dumps/b.img:2" "dumps/c.img:3")" ]] ||
  fail "the updated list:"$'\n'"$(cat dumps.list)"
cat told
