#!/bin/sh
# The layer check of includes, run on small trees of its own: it passes on one that keeps to its
# table, and fails, saying where, on each way of breaking it.
# Usage: check_includes_test.sh CHECK_SCRIPT
# The backquotes below are the table's own, written as they stand in it.
# shellcheck disable=SC2016
set -u

check=${1:?usage: check_includes_test.sh CHECK_SCRIPT}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A tree of two layers, high over low, whose files keep to the table; then `change`, a shell
# command run in the tree, breaks it (or not).
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/doc" "$work/tree/src/low" "$work/tree/src/high"
  cat > "$work/tree/doc/DEVELOPMENT.md" <<'TABLE'
# Layout

| folder | layer | may use | holds |
|---|---|---|---|
| `src/low` | low | nothing of ours | the bottom |
| `src/high` | high | `src/low` | the top |

Other tables are read past:

| folder | holds |
|---|---|
| `tests` | the tests |
TABLE
  printf '#pragma once\n' > "$work/tree/src/low/low.h"
  printf '#include "low/low.h"\n\n#include <string>\n' > "$work/tree/src/low/low.cpp"
  printf '#pragma once\n#include "low/low.h"\n' > "$work/tree/src/high/high.h"
  printf '#include "high.h"\n#include "../low/low.h"\n' > "$work/tree/src/high/high.cpp"
}

# expect NAME STATUS TEXT CHANGE: after CHANGE, the check ends with STATUS (0 or 1) and, when
# TEXT is not empty, says TEXT.
expect() {
  name=$1 status=$2 text=$3 change=$4
  make_tree
  (cd "$work/tree" && eval "$change") || { fail "$name: the change could not be made"; return; }
  "$check" "$work/tree" > "$work/out" 2>&1
  got=$?
  if [ "$got" -ne "$status" ]; then
    fail "$name: ended with $got, not $status:"
    cat "$work/out" >&2
  elif [ -n "$text" ] && ! grep -qF -- "$text" "$work/out"; then
    fail "$name: does not say '$text':"
    cat "$work/out" >&2
  else
    echo "ok: $name"
  fi
}

UPWARD='#include "high/high.h" uses src/high, which src/low may not use (its row in doc/DEVELOPMENT.md allows: nothing of ours)'
expect "a tree that keeps to its table passes" 0 "4 includes in 4 files keep to the layer table" :
expect "an include from a layer above fails, naming file, line and folder" 1 \
  "src/low/low.cpp:2: $UPWARD" \
  'printf "#include \"low/low.h\"\n#include \"high/high.h\"\n" > src/low/low.cpp'
expect "a header that includes upward fails too" 1 "src/low/low.h:2: $UPWARD" \
  'printf "#pragma once\n#include \"high/high.h\"\n" > src/low/low.h'
expect "an upward include through a path beside the file fails" 1 \
  'src/low/low.cpp:1: #include "../high/high.h" uses src/high' \
  'printf "#include \"../high/high.h\"\n" > src/low/low.cpp'
expect "an upward include in angle brackets fails" 1 \
  'src/low/low.cpp:1: #include <high/high.h> uses src/high' \
  'printf "#include <high/high.h>\n" > src/low/low.cpp'
expect "a quoted include found nowhere fails" 1 \
  'src/high/high.cpp:3: #include "gone/gone.h" names no file' \
  'printf "#include \"gone/gone.h\"\n" >> src/high/high.cpp'
expect "a folder the table lacks fails" 1 "no row for src/extra, which src/" \
  'mkdir src/extra && printf "int x;\n" > src/extra/x.cpp'
expect "a row for a folder src/ lacks fails" 1 "a row for src/gone, which src/ lacks" \
  'sed -i "/| the top |/a | \`src/gone\` | gone | nothing of ours | nothing |" doc/DEVELOPMENT.md'
expect "a file outside every layer folder fails" 1 "src/stray.cpp: lies in no layer folder" \
  'printf "int y;\n" > src/stray.cpp'
expect "a table that is not there fails" 1 "no layer table" \
  'printf "# Layout\n\nNo table here.\n" > doc/DEVELOPMENT.md'
expect "a \"may use\" cell it cannot read fails" 1 'is not a list of `src/...` folders' \
  'sed -i "s/| \`src\/low\` | the top/| low, probably | the top/" doc/DEVELOPMENT.md'
expect "a row of the wrong shape fails" 1 "a row of 3 cells, not 4" \
  'sed -i "s/| low | nothing of ours | the bottom |/| low | nothing of ours |/" doc/DEVELOPMENT.md'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed" >&2
  exit 1
fi
