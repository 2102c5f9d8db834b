#!/bin/sh
# The layer check of includes: every #include of every file under ROOT/src may name a file of its
# own folder or of a folder that its folder's row in ROOT/doc/DEVELOPMENT.md allows, nothing else.
# That table (| folder | layer | may use | holds |) is the one place the allowed uses are written.
# Fails naming the file, the line and the forbidden folder; fails too when the table cannot be
# read, lacks a folder that src/ holds, or names one that src/ lacks, so that it never passes on
# a table it did not understand.
#
# Usage: check_includes.sh [--print-table] ROOT
# With --print-table it reads and checks the table alone, and prints a line for each row:
# the folder, a colon, then the folders it may use, as the build's link check reads them.
set -u

print_table=0
if [ "${1:-}" = --print-table ]; then
  print_table=1
  shift
fi
root=${1:?usage: check_includes.sh [--print-table] ROOT}
table=$root/doc/DEVELOPMENT.md
if [ ! -f "$table" ] || [ ! -d "$root/src" ]; then
  echo "layer check: no $table or no $root/src to check" >&2
  exit 1
fi
cd "$root" || exit 1

# The folders src/ holds, and every file under them, as paths from the root. A file directly in
# src/ lies in no layer.
folders=$(find src -mindepth 1 -maxdepth 1 -type d | LC_ALL=C sort)
stray=$(find src -mindepth 1 -maxdepth 1 ! -type d | LC_ALL=C sort)
files=$(find src -mindepth 2 -type f | LC_ALL=C sort)
if [ "$print_table" -eq 1 ]; then
  files=
fi

# The awk program reads the table, then the list of folders, then each source file in turn.
# The include's file is found as the compiler would: beside the including file first, then under
# src/ (the one include folder of the layers); a quoted include found in neither is reported, since
# its layer cannot be told. An angle include found under src/ is one of ours too.
# shellcheck disable=SC2086 # the file list is split on purpose; no path under src/ holds a space
awk -v folders="$folders" -v stray="$stray" -v table="$table" -v print_table="$print_table" '
function fail(message) { print message > "/dev/stderr"; failures++ }
function trim(text) { gsub(/^[ \t]+|[ \t]+$/, "", text); return text }
function exists(path,   line, status) {
  status = (getline line < path) >= 0
  close(path)
  return status
}
# "a/./b/../c" as "a/c"; a path that climbs above its start keeps a leading "..".
function normal(path,   parts, count, i, kept, result) {
  count = split(path, parts, "/")
  kept = 0
  for (i = 1; i <= count; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == ".." && kept > 0 && stack[kept] != "..") { kept--; continue }
    stack[++kept] = parts[i]
  }
  result = ""
  for (i = 1; i <= kept; i++) result = result (i > 1 ? "/" : "") stack[i]
  return result
}
# The folder under src/ that holds `path`, or "" when it lies outside every one.
function layer_of(path,   parts) {
  if (split(path, parts, "/") < 3 || parts[1] != "src") return ""
  return "src/" parts[2]
}
# Reading the table: the rows under its heading, | folder | layer | may use | holds |, up to the
# first line that is no row; each names a backquoted folder under src/ in its first cell.
function cells_of(text) {
  sub(/^\|/, "", text)
  sub(/\|[ \t]*$/, "", text)
  return split(text, cell, "|")
}
function read_row(   cells, folder, uses, count, i, name) {
  cells = cells_of($0)
  if (cells != 4) { fail(table ":" FNR ": a row of " cells " cells, not 4: " $0); return }
  folder = trim(cell[1])
  if (folder !~ /^`src\/[^`\/]+`$/) {
    fail(table ":" FNR ": the first cell names no folder under src/: " folder)
    return
  }
  folder = substr(folder, 2, length(folder) - 2)
  if (folder in row) fail(table ":" FNR ": " folder " has a second row")
  row[folder] = FNR
  order[++rows] = folder
  uses = trim(cell[3])
  allowed[folder] = " "
  if (uses == "nothing of ours") return
  count = split(uses, used, ",")
  for (i = 1; i <= count; i++) {
    name = trim(used[i])
    if (name !~ /^`src\/[^`\/]+`$/) {
      fail(table ":" FNR ": \"may use\" of " folder " is not a list of `src/...` folders, nor " \
           "\"nothing of ours\": " uses)
      continue
    }
    allowed[folder] = allowed[folder] substr(name, 2, length(name) - 2) " "
  }
}
FILENAME == table {
  if (state == "rows" && $0 !~ /^\|/) state = "after"
  if (state == "rows") read_row()
  else if (state == "separator") {
    if ($0 !~ /^\|[- :|]+$/) fail(table ":" FNR ": no line under the layer table heading")
    state = "rows"
  } else if ($0 ~ /^\|/ && cells_of($0) == 4 && trim(cell[1]) == "folder" && \
             trim(cell[2]) == "layer" && trim(cell[3]) == "may use" && trim(cell[4]) == "holds") {
    if (state == "after") fail(table ":" FNR ": a second layer table")
    else state = "separator"
  }
  next
}
# Whether the table was found and matches the folders under src/; checked once, before the
# first source file.
function check_table(   count, i, folder) {
  checked_table = 1
  if (state == "") fail(table ": no layer table (| folder | layer | may use | holds |) found")
  else if (rows == 0) fail(table ": the layer table has no rows")
  count = split(folders, present, "\n")
  for (i = 1; i <= count; i++) {
    if (present[i] == "") continue
    there[present[i]] = 1
    if (!(present[i] in row)) fail(table ": no row for " present[i] ", which src/ holds")
  }
  for (folder in row) {
    if (!(folder in there)) fail(table ":" row[folder] ": a row for " folder ", which src/ lacks")
  }
  count = split(stray, strays, "\n")
  for (i = 1; i <= count; i++) {
    if (strays[i] != "") fail(strays[i] ": lies in no layer folder under src/")
  }
}
FNR == 1 && !checked_table {
  check_table()
  if (failures > 0) exit 1
}
{ files_read[FILENAME] = 1 }
/^[ \t]*#[ \t]*include[ \t]*["<]/ {
  quoted = $0 ~ /^[ \t]*#[ \t]*include[ \t]*"/
  included = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", included)
  sub(/[">].*$/, "", included)
  written = quoted ? "\"" included "\"" : "<" included ">"
  here = FILENAME
  sub(/\/[^\/]*$/, "", here)
  target = ""
  if (quoted && exists(here "/" included)) target = normal(here "/" included)
  else if (exists("src/" included)) target = normal("src/" included)
  else if (quoted) {
    fail(FILENAME ":" FNR ": #include " written " names no file beside it nor under src/, " \
         "so its layer cannot be checked")
    next
  } else next
  from = layer_of(FILENAME)
  to = layer_of(target)
  includes++
  if (to == "") {
    fail(FILENAME ":" FNR ": #include " written " reaches " target ", outside the layers under src/")
  } else if (to != from && index(allowed[from], " " to " ") == 0) {
    fail(FILENAME ":" FNR ": #include " written " uses " to ", which " from " may not use " \
         "(its row in doc/DEVELOPMENT.md allows: " \
         (trim(allowed[from]) == "" ? "nothing of ours" : trim(allowed[from])) ")")
  }
}
END {
  if (print_table && !checked_table) {
    check_table()
    if (failures == 0) {
      for (i = 1; i <= rows; i++) print order[i] ":" allowed[order[i]]
      exit 0
    }
  }
  if (!checked_table) fail("layer check: no source file under src/ to check")
  else if (includes == 0 && failures == 0) fail("layer check: no include of ours found under src/")
  if (failures > 0) {
    print "layer check: " failures " forbidden or unreadable use(s)" > "/dev/stderr"
    exit 1
  }
  n = 0
  for (f in files_read) n++
  print "layer check: " includes " includes in " n " files keep to the layer table"
}
' "$table" $files
