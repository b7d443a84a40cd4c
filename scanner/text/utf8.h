// Reading and writing UTF-8 one code point at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scanner::text {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Decodes one well-formed UTF-8 sequence at `at`, advancing past it, or
// returns U+FFFD and advances by one byte when the bytes there are not one.
char32_t decodeOne(std::string_view bytes, std::size_t& at);

// Appends code point `c` (a scalar value) to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace scanner::text
