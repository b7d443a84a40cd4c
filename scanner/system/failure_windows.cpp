#include "system/failure.h"

#include <winsock2.h>
#include <windows.h>

#include <string_view>

#include "system/wide_text.h"

namespace scanner {

namespace {

// Words for the errors the program can meet where a system (Wine, a
// stripped-down Windows) has no message for them.
const char* knownErrorWords(int err) {
  switch (err) {
    case WSAEADDRINUSE:
      return "the address is already in use";
    case WSAEACCES:
      return "access denied: another program holds the port for itself, or a policy forbids it";
    case WSAEADDRNOTAVAIL:
      return "the address is not available on this computer";
    case WSAENETDOWN:
      return "the network is down";
    case WSAENETUNREACH:
      return "the network cannot be reached";
    case WSAENOBUFS:
      return "the system has no room for another connection";
    default:
      return nullptr;
  }
}

}  // namespace

// The system's message table, in the user's language, as UTF-8 without the
// line break the table puts at the end. Winsock's numbers are in it too, but
// not in every system's: for those the program can meet, words of its own.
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
  if (text.empty()) {
    if (const char* words = knownErrorWords(err)) return words;
    return "error " + std::to_string(static_cast<unsigned long>(err));
  }
  return narrow(text);
}

}  // namespace scanner
