#!/usr/bin/env bash
# The user's guide is where the facts that users read are kept: the messages, the report's lines,
# the diagnostic's frame, the recipes and where the project lives. This holds the manual pages and
# the tool's sources to the same text, and the README to where the project lives, so that none of
# them drifts from the guide.
# Usage: shared_facts_test.sh GUIDE MANUAL_PAGE LIST_MANUAL_PAGE README SOURCES HOMEPAGE BUG_REPORTS
#        CONTACT
set -euo pipefail

guide=$1
page=$2
list_page=$3
readme=$4
sources=$5
homepage=$6
bug_reports=$7
contact=$8
. "$(dirname "$0")/../harness/test-helpers.sh"
. "$(dirname "$0")/guide_recipe.sh"
command -v groff >/dev/null || skip "groff is not installed: the manual page cannot be read"

# Texts with runs of blanks squeezed, which justification and indents change.
squeeze() { tr -s ' \t' '  '; }
manual_text() { groff -man -Tascii -rLL=250n -P-c -P-b -P-u "$1" 2>/dev/null | squeeze; }
manual=$(manual_text "$page")
list_manual=$(manual_text "$list_page")
guide_text=$(tr -d '\r' <"$guide")
readme_text=$(squeeze <"$readme")
source_text=$(cat "$sources"/*/*.cpp "$sources"/*/*.h)
# FACT must stand in each of the texts named (manual, readme, source).
stands_in() {
  local fact=$1 where
  shift
  for where in "$@"; do
    case $where in
    manual) [[ $manual == *"$(squeeze <<<"$fact")"* ]] ;;
    list_manual) [[ $list_manual == *"$(squeeze <<<"$fact")"* ]] ;;
    readme) [[ $readme_text == *"$(squeeze <<<"$fact")"* ]] ;;
    source) [[ $source_text == *"$fact"* ]] ;;
    esac || fail "the guide's \"$fact\" is not in the $where"
  done
}

echo "== the messages: the guide's list, in the manual page and the tool's sources"
messages=$(awk '/^The messages:$/ { on = 1; next } /^When memory runs out/ { on = 0 }
  on && /^    [^ ]/ { sub(/^    /, ""); print }' <<<"$guide_text")
[[ $(wc -l <<<"$messages") -eq 6 ]] || fail "the guide lists these messages:"$'\n'"$messages"
while IFS= read -r message; do
  fixed=${message%%<*}
  stands_in "$fixed" manual
  # The sources build a message from its lead and the details: the text up to its first colon.
  [[ $fixed == *": "* ]] && fixed="${fixed%%: *}: "
  stands_in "$fixed" source
done <<<"$messages"
stands_in "memory allocation of " manual source

echo "== the report's lines, its example, the diagnostic's frame and the trace setting"
for fact in "Korvastel Hash (SHA-1): " "non-zero data start: " " assuming .scram)"; do
  grep -qF -- "$fact" <<<"$guide_text" || fail "the guide lacks \"$fact\""
  stands_in "$fact" manual source
done
frame=$(grep -F "korvastel-hash: thread 'main' failed: " <<<"$guide_text" | sed 's/^ *//; s/<.*//')
stands_in "$frame" manual
example=$(grep -A3 -F "01 00 00 00 gives" <<<"$guide_text" | sed -n 's/^    //p')
[[ $(wc -l <<<"$example") -eq 2 ]] || fail "the guide's example report: $example"
while IFS= read -r line; do stands_in "$line" manual; done <<<"$example"
note=$(grep -F 'note: set the environment variable' <<<"$guide_text" | sed 's/^ *//')
# The sources build the hint around the setting's name.
[[ $note == *KORVASTEL_HASH_TRACE* ]] || fail "the guide's hint names no setting: $note"
stands_in "${note%%KORVASTEL_HASH_TRACE*}" source
stands_in "${note#*KORVASTEL_HASH_TRACE}" source
stands_in '"KORVASTEL_HASH_TRACE"' source
stands_in KORVASTEL_HASH_TRACE manual
for status in "0     both lines were written" "101   any failure listed"; do
  grep -qF "    $status" <<<"$guide_text" || fail "the guide gives no status \"$status\""
  stands_in "$status" manual
done

echo "== the recipes the manual pages show are the guide's"
recipe=$(guide_recipe "$guide" "4.3 Compare two dumps (Linux)")
while IFS= read -r line; do stands_in "$line" manual; done <<<"$recipe"
for heading in "4.1 Hash a folder tree (Linux)" "4.2 Check a collection against a saved list (Linux)"; do
  recipe=$(guide_recipe "$guide" "$heading")
  while IFS= read -r line; do stands_in "$line" manual list_manual; done <<<"$recipe"
done
for heading in "4.4 Check your dumps against someone else's list (Linux)" \
  "4.6 Add new dumps to a list, or finish an interrupted make (Linux)"; do
  recipe=$(guide_recipe "$guide" "$heading")
  while IFS= read -r line; do stands_in "$line" list_manual; done <<<"$recipe"
done

echo "== the list program's verdicts, statuses and options, in its manual page and its sources"
for fact in ": OK" ": DIFFERS" ": MISSING" ": FAILED: " "not a line of a list" "# end of list: " \
  "--jobs N" "--name PATTERN" ": MATCHES " ": UNKNOWN" ": NOT FOUND" "--all" "--quiet" "--base" \
  "--progress" "--no-progress" "--help" "--version"; do
  grep -qF -- "$fact" <<<"$guide_text" || fail "the guide lacks \"$fact\""
  stands_in "${fact/PATTERN/pattern}" list_manual
done
for fact in "not a line of a list" "# end of list: " "*.scram"; do
  stands_in "$fact" source
done

echo "== the list program's exit statuses: the manual page's table against the one in its sources"
# Each status the manual page lists, with its paragraph squeezed onto one line: "N text".
manual_statuses=$(awk '/^\.SH EXIT STATUS/ { on = 1; next } on && /^\.SH/ { on = 0 }
  on && /^\.TP/ { term = 1; next } on && term && /^\.B [0-9]+$/ { if (n != "") print n, text; n = $2; text = ""; term = 0; next }
  on && n != "" { gsub(/\\-/, "-"); sub(/^\.B[R]? /, ""); gsub(/"/, ""); text = text " " $0 }
  END { if (n != "") print n, text }' "$list_page" | squeeze)
# Each outcome the sources map, with its status: "outcome N".
code_statuses=$(sed -nE 's/^ *case RunOutcome::([a-z_]+): return ([0-9]+);$/\1 \2/p' "$sources/list/exit_status.h")
[[ $(cut -d' ' -f2 <<<"$code_statuses" | sort -u) == "$(cut -d' ' -f1 <<<"$manual_statuses" | sort -u)" ]] ||
  fail "the manual page lists the statuses"$'\n'"$manual_statuses"$'\n'"but the sources map"$'\n'"$code_statuses"
# What the manual page says of each outcome, in the paragraph of the status the sources give it.
for row in "all_well:every image is OK" "not_all_well:an image could not be listed" \
  "wrong_use:wrong use" "list_unreadable:a list that cannot be read" \
  "output_failed:could not be written to standard output"; do
  outcome=${row%%:*}
  words=${row#*:}
  status=$(awk -v o="$outcome" '$1 == o { print $2 }' <<<"$code_statuses")
  [[ -n $status ]] || fail "the sources map no status for $outcome"
  paragraph=$(awk -v s="$status" '$1 == s' <<<"$manual_statuses")
  [[ $paragraph == *"$words"* ]] ||
    fail "the manual page's status $status does not say \"$words\" ($outcome): $paragraph"
done

echo "== where the project lives, in the guide, the manual page and the README"
address=${contact#*<}
address=${address%>}
for fact in "$homepage" "$bug_reports" "$address"; do
  grep -qF -- "$fact" <<<"$guide_text" || fail "the guide does not give $fact"
  stands_in "$fact" manual readme
done
echo "the guide, the manual pages, the README and the sources agree"
