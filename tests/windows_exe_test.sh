#!/usr/bin/env bash
# Reads the built Windows program's headers: it must load no DLL beyond the system's own (the
# toolchain's runtimes and libgcrypt are linked in), and export the tool's own functions, which
# the trace of calls names, and nothing of the C and C++ runtimes or of libgcrypt.
# Usage: windows_exe_test.sh EXE
set -euo pipefail

exe=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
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
# Names nested in the namespace `korvastel`, const and reference-qualified members included.
foreign=$(grep -Ev '^_ZN[KVRO]*9korvastel' <<<"$exports" || true)
[[ -z $foreign ]] || fail "$exe exports functions that are not the tool's own: $foreign"
grep -qx '_ZN9korvastel3runEv' <<<"$exports" || fail "$exe does not export korvastel::run()"
echo "exports: $(wc -l <<<"$exports") functions of the tool's own namespace"
