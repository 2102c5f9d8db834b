#!/usr/bin/env bash
# Runs the Linux recipes of the user's guide, taken from the guide's own text, under dash on
# generated collections: a folder tree with spaces in its names, the same in parallel over 2,000
# images (every line whole and paired with its name), a check against a saved list with one image
# changed and one missing, and the comparison of two dumps.
# Usage: recipes_test.sh GUIDE EXAMPLES_FOLDER TOOL_FOLDER
set -euo pipefail

guide=$(realpath "$1")
examples=$(cd "$2" && pwd)
export PATH=$(cd "$3" && pwd):$PATH
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v dash >/dev/null || { echo "dash is not installed: the recipes are not run"; exit 77; }

. "$(dirname "$0")/guide_recipe.sh"
# A recipe of the guide, the examples' installed folder replaced with the source's.
recipe() {
  local text
  text=$(guide_recipe "$guide" "$1")
  printf '%s\n' "${text//\/usr\/share\/doc\/korvastel-hash\/examples\//$examples/}"
}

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
# The lines the recipes must give for images NAME:NUMBER...: digest, start and name.
expected_lines() {
  local entry digest file
  local -A digests
  while read -r digest file; do digests[${file#samples/}]=$digest; done < <(
    for entry in "$@"; do echo "samples/${entry##*:}"; done | xargs sha1sum)
  for entry in "$@"; do
    printf '%s  +%s  %s\n' "${digests[${entry##*:}]}" $((${entry##*:} % 5)) "${entry%:*}"
  done | sort
}

echo "== a folder tree, names with spaces, one image that fails"
mkdir -p "dumps/disc one" "dumps/disc two/side b" dumps/empty
make_image "dumps/disc one/track 1.img" 1
make_image "dumps/disc two/side b/a b.img" 2
make_image "dumps/-h.img" 3
printf 'abc' >"dumps/disc two/short.img"
printf 'not an image' >dumps/notes.txt
status=0
dash -c "$(recipe '4.1 Hash a folder tree (Linux)')" 2>errors || status=$?
[[ $status -ne 0 ]] || fail "the folder recipe succeeded although one image failed"
expected=$(expected_lines "dumps/disc one/track 1.img:1" "dumps/disc two/side b/a b.img:2" \
  "dumps/-h.img:3")
[[ "$(sort dumps.list)" == "$expected" ]] ||
  fail "the folder recipe listed:"$'\n'"$(cat dumps.list)"$'\n'"expected:"$'\n'"$expected"
[[ "$(cat errors)" == "dumps/disc two/short.img: FAILED: the input length is not a multiple of 4: 0 != 3" ]] ||
  fail "the failing image was reported as:"$'\n'"$(cat errors)"
echo "listed $(wc -l <dumps.list) images, named the one that failed"

echo "== what the script refuses: a name that would break its list, a file that is no list"
mkdir odd
make_image $'odd/two\nlines.img' 5
printf 'not a list\n' >odd/not.list
lister=$examples/korvastel-hash-list.sh
# ARGUMENTS|STATUS|START OF STANDARD ERROR, the arguments split at spaces and their patterns
# matched.
while IFS='|' read -r arguments expected_status expected_error; do
  status=0
  # shellcheck disable=SC2086 # the table's arguments are split on purpose
  dash "$lister" $arguments >/dev/null 2>errors || status=$?
  [[ $status -eq $expected_status && "$(cat errors)" == "$expected_error"* ]] ||
    fail "korvastel-hash-list.sh $arguments: status $status, error: $(cat errors)"
done <<TABLE
make odd/two?lines.img|1|korvastel-hash-list.sh: a name with a line break cannot be listed: odd/two
check odd/not.list|2|korvastel-hash-list.sh: not a line of a list: not a list
check odd/missing.list|2|usage: korvastel-hash-list.sh check LIST
list|2|usage: korvastel-hash-list.sh make IMAGE... > LIST, or korvastel-hash-list.sh check LIST
TABLE
echo "refused with status 1 or 2 and a message"

echo "== a check against that list, one image changed and one missing"
cp dumps.list saved.list
make_image "dumps/disc one/track 1.img" 4
rm "dumps/disc two/side b/a b.img"
status=0
dash -c "$(recipe '4.3 Check a collection against a saved list (Linux)' | sed 's/dumps\.list/saved.list/')" \
  >checked 2>summary || status=$?
[[ $status -eq 1 ]] || fail "the check ended with status $status, not 1"
[[ "$(sort checked)" == "$(printf '%s\n' 'dumps/-h.img: OK' 'dumps/disc one/track 1.img: DIFFERS' \
  'dumps/disc two/side b/a b.img: MISSING' | sort)" ]] || fail "the check reported:"$'\n'"$(cat checked)"
[[ "$(cat summary)" == "korvastel-hash-list.sh: 2 of 3 images do not match the list" ]] ||
  fail "the check's summary: $(cat summary)"
# A start that moved is a change too, with the same digest.
sed -i 's|  +3  dumps/-h\.img$|  +2  dumps/-h.img|' saved.list
status=0
dash "$examples/korvastel-hash-list.sh" check saved.list >checked 2>/dev/null || status=$?
grep -qx 'dumps/-h.img: DIFFERS' checked || fail "a moved start was reported:"$'\n'"$(cat checked)"
cat <<EOF
$(cat summary); status 1
EOF

echo "== 2,000 images in parallel: every line whole and paired with its name"
rm -rf dumps
images=()
for ((folder = 0; folder < 20; ++folder)); do
  mkdir -p "dumps/folder $folder"
  for ((number = folder * 100; number < folder * 100 + 100; ++number)); do
    make_image "dumps/folder $folder/image $number.img" $number
    images+=("dumps/folder $folder/image $number.img:$number")
  done
done
dash -c "$(recipe '4.2 The same in parallel, 4 runs at a time (Linux)')"
expected=$(expected_lines "${images[@]}")
lines=$(wc -l <dumps.list)
[[ "$(sort dumps.list)" == "$expected" ]] ||
  fail "the parallel recipe gave $lines lines, not the 2,000 expected; the first that differ:"$'\n'"$(diff <(sort dumps.list) <(echo "$expected") | head)"
echo "$lines lines, each whole and paired with its image"

echo "== comparing two dumps, pasted into a shell that goes on"
compare=$(recipe '4.4 Compare two dumps (Linux)')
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
