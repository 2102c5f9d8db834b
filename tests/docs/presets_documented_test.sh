#!/usr/bin/env bash
# Every preset in CMakePresets.json, of every kind, has its row in the presets table of the
# developers' notes, so that a preset added there is explained where developers read of them.
# Usage: presets_documented_test.sh SOURCE_FOLDER [CMAKE]
set -euo pipefail

source_folder=$1
cmake=${2:-cmake}
notes=$source_folder/doc/DEVELOPMENT.md
. "$(dirname "$0")/../harness/test-helpers.sh"

# The rows of the table under "## Presets": the first cell names one preset or several.
table=$(awk '/^## / { in_presets = ($0 == "## Presets") } in_presets && /^\| `/' "$notes")
[[ -n $table ]] || fail "$notes has no presets table under '## Presets'"
documented=$(cut -d'|' -f2 <<<"$table" | grep -o '`[^`]*`' | tr -d '`' | sort -u)

presets=$(cd "$source_folder" && "$cmake" --list-presets=all) || fail "cmake cannot list the presets"
names=$(sed -n 's/^  "\([^"]*\)".*/\1/p' <<<"$presets" | sort -u)
[[ -n $names ]] || fail "cmake listed no presets:"$'\n'"$presets"

missing=$(comm -23 <(printf '%s\n' "$names") <(printf '%s\n' "$documented"))
[[ -z $missing ]] || fail "presets that $notes does not describe:"$'\n'"$missing"
echo "each of the $(wc -l <<<"$names") presets has its row in the developers' notes"
