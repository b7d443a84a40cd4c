#!/usr/bin/env bash
# Checks the built Windows program: a GUI-subsystem x86-64 program that imports
# only DLLs every Windows has (no MinGW runtime DLLs), with its icon, version
# and a manifest that asks for Common Controls 6, per-monitor DPI awareness
# and names the supported systems. Usage: check_windows_program.sh PROGRAM.exe
set -euo pipefail
program=$1
fail() { echo "check_windows_program: $*" >&2; exit 1; }

headers=$(x86_64-w64-mingw32-objdump -p "$program")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a GUI-subsystem program"
grep -q '^Magic.*PE32+' <<<"$headers" || fail "not a 64-bit program"

system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|ws2_32|msvcrt|comctl32|shlwapi)\.dll$'
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
echo "imports: $(tr '\n' ' ' <<<"$imports")"
while read -r dll; do
  grep -qiE "$system_dlls" <<<"$dll" || fail "imports $dll, which Windows does not have"
done <<<"$imports"

resources=$(wrestool -l "$program")
for kind in group_icon version; do
  grep -q "type=$kind" <<<"$resources" || fail "no $kind resource"
done
manifest=$(wrestool -x --raw -t 24 -n 1 "$program")
grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$manifest" ||
  fail "the manifest does not ask for Common Controls 6"
grep -q '<dpiAwareness[^>]*>PerMonitorV2' <<<"$manifest" || fail "not per-monitor DPI aware"
grep -q 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' <<<"$manifest" ||
  fail "Windows 10 and 11 are not among the supported systems"
echo "size: $(stat -c %s "$program") bytes"
echo "check_windows_program: $program is fine"
