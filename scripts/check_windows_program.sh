#!/usr/bin/env bash
# Checks the built Windows program: a GUI-subsystem x86-64 program for
# Windows 10 and later that imports statically only KnownDLLs (which Windows
# always takes from System32, never from the program's folder; no MinGW
# runtime DLLs) and Common Controls 6 through its manifest, hardened (ASLR, DEP, Remote Desktop aware, stack canaries,
# DLLs from System32 only), with its icon, a version resource that names its
# copyright, and a manifest that asks for Common Controls 6, per-monitor DPI
# awareness and names Windows 10 as the oldest supported system.
# Usage: check_windows_program.sh PROGRAM.exe
set -euo pipefail
program=$1
# Every check runs, and each failed one is reported.
failed=0
fail() { echo "check_windows_program: $*" >&2; failed=1; }

headers=$(x86_64-w64-mingw32-objdump -p "$program")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a GUI-subsystem program"
grep -q '^Magic.*PE32+' <<<"$headers" || fail "not a 64-bit program"
grep -qP '^MajorSubsystemVersion\t+10$' <<<"$headers" &&
  grep -qP '^MinorSubsystemVersion\t+0$' <<<"$headers" ||
  fail "the subsystem version is not 10.0 (Windows 10, as the manifest says)"
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT TERMINAL_SERVICE_AWARE; do
  grep -qP "^\t+$flag$" <<<"$headers" || fail "not linked with $flag"
done
grep -q 'stack smashing detected' "$program" ||
  fail "no stack protector: built without -fstack-protector-strong"
# Names imported from kernel32 are listed with their hint numbers.
grep -qP '^\t+[0-9a-f]+[\t ]+[0-9]+[\t ]+SetDefaultDllDirectories$' <<<"$headers" ||
  fail "does not call SetDefaultDllDirectories: DLLs may come from its own folder"

# Static imports are resolved before the program runs, with its own folder
# searched first for any DLL that is not a KnownDLL: only these, and
# comctl32, which the manifest's Common Controls 6 dependency sends to the
# side-by-side store. Every other DLL is loaded at run time from System32
# (scanner/system/system_dll.h).
known_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|ws2_32|msvcrt|shlwapi)\.dll$'
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
echo "imports: $(tr '\n' ' ' <<<"$imports")"
while read -r dll; do
  [ -n "$dll" ] || continue
  grep -qiE "$known_dlls" <<<"$dll" && continue
  grep -qix 'comctl32\.dll' <<<"$dll" && continue
  fail "imports $dll statically, which is no KnownDLL: Windows would look for it in the program's folder first"
done <<<"$imports"

resources=$(wrestool -l "$program")
for kind in group_icon version; do
  grep -q "type=$kind" <<<"$resources" || fail "no $kind resource"
done
version=$(wrestool -x --raw -t 16 "$program" | { iconv -f UTF-16LE -t UTF-8 -c || true; } | tr -d '\0')
grep -q 'LegalCopyright.*Copyright' <<<"$version" || fail "no LegalCopyright in the version resource"
manifest=$(wrestool -x --raw -t 24 -n 1 "$program")
grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$manifest" ||
  fail "the manifest does not ask for Common Controls 6 (comctl32 would come from the program's folder)"
grep -q '<dpiAwareness[^>]*>PerMonitorV2' <<<"$manifest" || fail "not per-monitor DPI aware"
grep -q 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' <<<"$manifest" ||
  fail "Windows 10 and 11 are not among the supported systems"
[ "$(grep -c '<supportedOS ' <<<"$manifest")" = 1 ] ||
  fail "the manifest names systems older than Windows 10, which the subsystem version excludes"
[ "$failed" = 0 ] || exit 1
echo "size: $(stat -c %s "$program") bytes"
echo "check_windows_program: $program is fine"
