#include "dialogs/display_text.h"

#include <cstdint>

namespace scanner::dialogs {

namespace {

constexpr char32_t kReplacement = U'\uFFFD';
constexpr char32_t kFirstStrongIsolate = U'\u2068';
constexpr char32_t kPopDirectionalIsolate = U'\u2069';

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one well-formed UTF-8 sequence at `at`, advancing past it, or
// returns U+FFFD and advances by one byte when the bytes there are not one.
char32_t decodeOne(std::string_view bytes, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length;
  char32_t c;
  char32_t min;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, min = 0x10000;
  } else {
    ++at;
    return kReplacement;
  }
  if (bytes.size() - at < length) {
    ++at;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++at;
    return kReplacement;
  }
  at += length;
  return c;
}

bool opensIsolate(char32_t c) { return c == U'\u2066' || c == U'\u2067' || c == U'\u2068'; }

}  // namespace

std::string isolatedForDisplay(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 16);
  appendUtf8(out, kFirstStrongIsolate);
  std::size_t openIsolates = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t c = decodeOne(bytes, at);
    if (c < 0x20) {
      c = U'\u2400' + c;  // the control pictures: NUL as ␀, line feed as ␊, ...
    } else if (c == 0x7F) {
      c = U'\u2421';
    } else if ((c >= 0x80 && c <= 0x9F) || c == U'\u2028' || c == U'\u2029') {
      c = kReplacement;
    } else if (opensIsolate(c)) {
      ++openIsolates;
    } else if (c == kPopDirectionalIsolate) {
      // A closing isolate with nothing of the text's own to close would end
      // the isolation early and let the rest run loose.
      if (openIsolates == 0) {
        c = kReplacement;
      } else {
        --openIsolates;
      }
    }
    appendUtf8(out, c);
  }
  for (; openIsolates > 0; --openIsolates) appendUtf8(out, kPopDirectionalIsolate);
  // The closing isolate also ends every embedding and override opened inside.
  appendUtf8(out, kPopDirectionalIsolate);
  return out;
}

}  // namespace scanner::dialogs
