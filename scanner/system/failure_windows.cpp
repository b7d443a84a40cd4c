#include "system/failure.h"

#include <windows.h>

#include <string_view>

#include "system/wide_text.h"

namespace scanner {

// The system's message table, in the user's language, as UTF-8 without the
// line break the table puts at the end. Winsock's numbers are in it too.
std::string errorText(int err) {
  wchar_t buffer[512];
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
      nullptr, static_cast<DWORD>(err), 0, buffer, static_cast<DWORD>(std::size(buffer)),
      nullptr);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\r' || text.back() == L'\n')) {
    text.remove_suffix(1);
  }
  if (text.empty()) return "error " + std::to_string(static_cast<unsigned long>(err));
  return narrow(text);
}

}  // namespace scanner
