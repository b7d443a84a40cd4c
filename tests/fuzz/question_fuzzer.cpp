// Fuzzes what a datagram can make the scanner show: the name read from the
// payload and the question text built from it. The input's first four bytes
// are the sender's address, the rest the datagram as the listener reads it.
// Each property is checked against its own simple oracle, not the code.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <glib.h>

#include "dialogs/display_text.h"
#include "discovery/broadcast.h"
#include "discovery/listener.h"
#include "main/question.h"

namespace {

using scanner::Ipv4Address;
using scanner::syncMessage;

void check(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
  }
}

// The value of the first line starting "LN=", found line by line.
std::string firstLnValue(std::string_view payload) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(payload.find('\n', start), payload.size());
    const std::string_view line = payload.substr(start, end - start);
    if (line.substr(0, 3) == "LN=") return std::string(line.substr(3));
    if (end == payload.size()) return "<unknown>";
    start = end + 1;
  }
}

// Decodes strict UTF-8 into code points; false when it is not valid.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = b(i);
    std::size_t n = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      if ((b(i + k) & 0xC0) != 0x80) return false;
      c = (c << 6) | (b(i + k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out.push_back(c);
    i += n;
  }
  return true;
}

// True when every bidirectional embedding, override and isolate opened in
// `text` is closed by its end, as the Unicode bidi algorithm pairs them.
bool bidiClosed(const std::vector<char32_t>& text) {
  std::vector<bool> stack;  // true: an isolate
  for (char32_t c : text) {
    if (c == 0x202A || c == 0x202B || c == 0x202D || c == 0x202E) {
      stack.push_back(false);
    } else if (c == 0x202C) {
      if (!stack.empty() && !stack.back()) stack.pop_back();
    } else if (c == 0x2066 || c == 0x2067 || c == 0x2068) {
      stack.push_back(true);
    } else if (c == 0x2069) {
      bool hasIsolate = false;
      for (bool isolate : stack) hasIsolate = hasIsolate || isolate;
      if (hasIsolate) {
        while (!stack.back()) stack.pop_back();
        stack.pop_back();
      }
    }
  }
  return stack.empty();
}

bool breaksTheLine(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Unicode's own classes, from GLib's tables rather than the scanner's.
bool isBidiControl(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
bool drawsNothingOrSpace(char32_t c) {
  const GUnicodeType type = g_unichar_type(c);
  return type == G_UNICODE_SPACE_SEPARATOR || (type == G_UNICODE_FORMAT && !isBidiControl(c)) ||
         c == 0x2800 || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
}

// No two blank-looking characters follow each other; bidirectional controls
// draw nothing and take no room, so they neither part nor count in a run.
bool noBlankRuns(const std::vector<char32_t>& text) {
  bool afterBlank = false;
  for (char32_t c : text) {
    if (isBidiControl(c)) continue;
    const bool blank = drawsNothingOrSpace(c);
    if (blank && afterBlank) return false;
    afterBlank = blank;
  }
  return true;
}

// No character carries more combining marks than the cap, counting every
// mark up to the next character that starts a cluster of its own: joiners,
// non-joiners and tags between marks do not.
bool marksCapped(const std::vector<char32_t>& text) {
  std::size_t marks = 0;
  bool joined = false;
  for (char32_t c : text) {
    if (g_unichar_ismark(c)) {
      if (++marks > scanner::dialogs::kMaxMarksPerCluster) return false;
    } else if (c == 0x200D || c == 0x200C || (c >= 0xE0020 && c <= 0xE007F)) {
    } else if (!joined) {
      marks = 0;
    }
    joined = c == 0x200D;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const Ipv4Address sender{{data[0], data[1], data[2], data[3]}};
  std::string_view payload(reinterpret_cast<const char*>(data + 4), size - 4);
  if (payload.size() > scanner::kReadBufferSize) payload = payload.substr(0, scanner::kReadBufferSize);

  const syncMessage found{sender, scanner::parseBroadcast(payload)};
  check(found.licenseName == firstLnValue(payload), "the name is the first LN line's value");
  check(found.licenseName == "<unknown>" || found.licenseName.find('\n') == std::string::npos,
        "the name holds no line feed");

  const scanner::dialogs::Question question = scanner::visitQuestion(found);
  const std::string shown = scanner::dialogs::questionMessage(question, question.name);
  const std::string prefix = "Discovered instance '";
  const std::string suffix =
      "' at " + scanner::dottedDecimal(sender) + ". Would you like to visit it now?";
  check(shown.size() >= prefix.size() + suffix.size(), "the sentence is whole");
  check(shown.compare(0, prefix.size(), prefix) == 0, "the sentence starts as it should");
  check(shown.compare(shown.size() - suffix.size(), suffix.size(), suffix) == 0,
        "the sentence ends with the sender's address and the question");

  std::vector<char32_t> name;
  check(decodeUtf8(std::string_view(shown).substr(prefix.size(),
                                                   shown.size() - prefix.size() - suffix.size()),
                   name),
        "the shown text is valid UTF-8");
  check(bidiClosed(name), "no bidirectional control of the name stays open past it");
  for (char32_t c : name) check(!breaksTheLine(c), "no control or separator is shown raw");
  check(noBlankRuns(name), "no run of blank-looking characters is longer than one");
  check(marksCapped(name), "no character carries more combining marks than the cap");
  return 0;
}
