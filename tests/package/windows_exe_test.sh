#!/usr/bin/env bash
# Reads the built Windows program's headers and resources: it must load no DLL beyond the
# system's own (the toolchain's runtimes and libgcrypt are linked in); export the tool's own
# functions and main, which the trace of calls names, and nothing of the C and C++ runtimes or of
# libgcrypt; and carry version information for VERSION and a well-formed application manifest.
# Usage: windows_exe_test.sh EXE VERSION LICENSE
set -euo pipefail

exe=$1
version=$2
license=$3
. "$(dirname "$0")/../harness/test-helpers.sh"
headers=$(x86_64-w64-mingw32-objdump -p "$exe")

# DLLs that every supported Windows has in its system folder.
system_dlls=" advapi32.dll kernel32.dll msvcrt.dll ntdll.dll shell32.dll user32.dll ws2_32.dll "
imports=$(awk '$1 == "DLL" && $2 == "Name:" { print tolower($3) }' <<<"$headers" | sort -u)
[[ -n $imports ]] || fail "found no imported DLL in $exe (is objdump working?)"
for dll in $imports; do
  [[ $system_dlls == *" $dll "* ]] || fail "$exe imports $dll, which is not a system DLL"
done
echo "imports: $(tr '\n' ' ' <<<"$imports")"

# The export table's names, one a line after its heading: "[ ORDINAL] NAME".
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
  awk 'NR > 1 && NF { print $NF }')
[[ -n $exports ]] || fail "$exe exports nothing: the trace of calls could not name its functions"
# Names nested in the namespace `korvastel`, const and reference-qualified members included, and
# the program's entry point.
foreign=$(grep -Ev '^(_ZN[KVRO]*9korvastel|main$)' <<<"$exports" || true)
[[ -z $foreign ]] || fail "$exe exports functions that are not the tool's own: $foreign"
grep -q '^_ZN9korvastel3runE' <<<"$exports" || fail "$exe does not export korvastel::run"
grep -qx 'main' <<<"$exports" || fail "$exe does not export main"
echo "exports: $(wc -l <<<"$exports") functions of the tool's own namespace and main"

# The version information: its strings, read as "NAME", "VALUE" lines of UTF-16 text.
version_strings=$(wrestool --extract --raw --type=16 "$exe" | strings --encoding=l)
[[ -n $version_strings ]] || fail "$exe has no version information"
value_of() { awk -v name="$1" 'found { print; exit } $0 == name { found = 1 }' <<<"$version_strings"; }
copyright=$(grep -m1 '^Copyright ' "$license")
for expected in "FileVersion=$version" "ProductVersion=$version" "ProductName=korvastel-hash" \
  "OriginalFilename=korvastel-hash.exe" "LegalCopyright=$copyright"; do
  name=${expected%%=*}
  [[ "$(value_of "$name")" == "${expected#*=}" ]] ||
    fail "$exe: $name is '$(value_of "$name")', expected '${expected#*=}'"
done
[[ -n "$(value_of FileDescription)" ]] || fail "$exe has no FileDescription"
# Where the project lives, for a user who looks at the file's properties.
[[ "$(value_of Comments)" =~ ^Home\ page:\ https?://[^\ ]+\ \ Bug\ reports:\ https?://[^\ ]+\ \ Contact:\ [^\ ]+@ ]] ||
  fail "$exe: Comments is '$(value_of Comments)', not the home page, bug and contact addresses"
# The fixed part holds it as four 16-bit numbers, the missing ones 0, in two 32-bit words after
# its signature and structure version.
IFS=. read -r major minor patch _ <<<"$version"
fixed=$(printf '%04x%04x %04x%04x' "$major" "$minor" "${patch:-0}" 0)
stored=$(wrestool --extract --raw --type=16 "$exe" | od -A n -t x4 -v |
  awk '{ for (i = 1; i <= NF; ++i) word[n++] = $i }
    END { for (i = 0; i < n; ++i) if (word[i] == "feef04bd") { print word[i + 2], word[i + 3]; exit } }')
[[ $stored == "$fixed" ]] || fail "$exe: the fixed file version is '$stored', expected '$fixed'"
echo "version information: $version, $copyright"

# The manifest: well-formed, since Windows refuses to start a program whose manifest is not.
manifest=$(wrestool --extract --raw --type=24 --name=1 "$exe")
[[ -n $manifest ]] || fail "$exe has no application manifest"
xmllint --noout - <<<"$manifest" || fail "$exe: the application manifest is not well-formed XML"
for setting in 'requestedExecutionLevel level="asInvoker"' \
  'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' '>true</longPathAware>'; do
  grep -qF "$setting" <<<"$manifest" || fail "$exe: the manifest lacks $setting"
done
echo "manifest: asInvoker, Windows 10 and 11, long paths"
