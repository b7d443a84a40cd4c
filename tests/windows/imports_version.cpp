// A program that imports version.dll, which is no KnownDLL: the checks of
// the shipped program (scripts/check_windows_program.sh) must refuse it.

#include <windows.h>

int main() { return ::GetFileVersionInfoSizeW(L"halcyonix-scanner.exe", nullptr) == 0 ? 0 : 1; }
