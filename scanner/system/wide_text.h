// Text between the program's UTF-8 and the Windows API's UTF-16. Windows only.
#pragma once

#include <string>
#include <string_view>

namespace scanner {

// `utf8` as UTF-16; every byte that is not part of valid UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view utf8);

// `utf16` as UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

}  // namespace scanner
