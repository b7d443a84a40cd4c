#include "system/failure.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace scanner {

namespace {

// `text`, in the locale's character set, as UTF-8: the boxes show only
// UTF-8, and a Latin-1 "ü" would reach them as a replacement character.
// Bytes that do not convert become U+FFFD.
std::string localeTextAsUtf8(const char* text) {
  const char* codeset = ::nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0) return text;
  const iconv_t converter = ::iconv_open("UTF-8", codeset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  char* in = const_cast<char*>(text);
  std::size_t inLeft = std::strlen(text);
  char buffer[256];
  while (inLeft > 0) {
    char* next = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t converted = ::iconv(converter, &in, &inLeft, &next, &room);
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    if (converted == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += "\uFFFD";  // a byte the character set does not have
      ++in;
      --inLeft;
    }
  }
  ::iconv_close(converter);
  return out;
}

}  // namespace

std::string errorText(int err) {
  // strerror is not thread-safe; the GNU and XSI strerror_r differ in shape.
  char buffer[256] = {};
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return localeTextAsUtf8(::strerror_r(err, buffer, sizeof buffer));
#else
  if (::strerror_r(err, buffer, sizeof buffer) != 0) return "error " + std::to_string(err);
  return localeTextAsUtf8(buffer);
#endif
}

}  // namespace scanner
