#!/usr/bin/env bash
# The checks of the shipped program: the program as built passes them, and
# a program that imports a DLL outside their list statically is refused by name.
# Usage: check_windows_program_test.sh CHECK PROGRAM OTHER_PROGRAM
set -uo pipefail
check=$1 program=$2 other=$3
"$check" "$program" >/dev/null || { echo "the program as built fails the checks" >&2; exit 1; }
if report=$("$check" "$other" 2>&1); then
  echo "a program that imports version.dll passes the checks" >&2
  exit 1
fi
grep -q 'imports VERSION\.dll statically' <<<"$report" || {
  printf 'the refusal does not name version.dll:\n%s\n' "$report" >&2
  exit 1
}
