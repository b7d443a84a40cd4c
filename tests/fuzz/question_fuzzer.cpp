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
#include <pango/pango.h>

#include "text/display_text.h"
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

// Combining marks that draw nothing: Unicode's default-ignorable marks (the
// grapheme joiner, the variation selectors, the Mongolian free variation
// selectors, the Khmer inherent vowels).
bool isInvisibleMark(char32_t c) {
  return c == 0x34F || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180D) ||
         c == 0x180F || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// No two blank-looking characters follow each other, and no mark that draws
// nothing stands on a blank; bidirectional controls draw nothing and take no
// room, so they neither part nor count in a run. A zero-width space beside
// one other blank pads nothing: it is a place to break a line.
bool noBlankRuns(const std::vector<char32_t>& text) {
  std::size_t blanks = 0;  // blank-looking characters in a row up to here
  bool zeroWidthSpace = false;  // ... one of them a zero-width space
  for (char32_t c : text) {
    if (isBidiControl(c)) continue;
    if (blanks > 0 && isInvisibleMark(c)) return false;
    if (!drawsNothingOrSpace(c)) {
      blanks = 0;
      zeroWidthSpace = false;
      continue;
    }
    ++blanks;
    if (c == 0x200B) {
      if (zeroWidthSpace) return false;
      zeroWidthSpace = true;
    }
    if (blanks > (zeroWidthSpace ? 2 : 1)) return false;
  }
  return true;
}

// No more than a few clusters beyond kMaxClustersWithoutBreak follow each
// other without a place where Pango's layout may break the line: laying out
// a longer run costs time that grows with the square of its length.
bool breaksOftenEnough(const std::string& text) {
  const glong chars = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
  pango_get_log_attrs(text.c_str(), static_cast<int>(text.size()), -1,
                      pango_language_from_string("en"), attrs.data(),
                      static_cast<int>(attrs.size()));
  std::size_t unbroken = 0;
  const char* at = text.c_str();
  for (std::size_t i = 0; i < static_cast<std::size_t>(chars); ++i, at = g_utf8_next_char(at)) {
    if (attrs[i].is_line_break) unbroken = 0;
    if (attrs[i].is_cursor_position && !isBidiControl(g_utf8_get_char(at))) ++unbroken;
    if (unbroken > scanner::text::kMaxClustersWithoutBreak + 3) return false;
  }
  return true;
}

// Draws nothing and takes no room, so that a mark after it stands where the
// marks before it do: format characters (zero-width spaces, joiners, the
// soft hyphen, the bidirectional controls, ...), the Hangul fillers and the
// default-ignorable code points not yet assigned.
bool takesNoRoom(char32_t c) {
  const GUnicodeType type = g_unichar_type(c);
  return type == G_UNICODE_FORMAT || isBidiControl(c) || c == 0x115F || c == 0x1160 ||
         c == 0x3164 || c == 0xFFA0 ||
         (type == G_UNICODE_UNASSIGNED &&
          (c == 0x2065 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0xE0000 && c <= 0xE0FFF)));
}

// No drawn position carries more combining marks than the cap, counting
// every mark up to the next character that takes a place of its own:
// joiners, non-joiners, tags and whatever takes no room between marks do not.
bool marksCapped(const std::vector<char32_t>& text) {
  std::size_t marks = 0;
  bool joined = false;
  for (char32_t c : text) {
    if (g_unichar_ismark(c)) {
      if (++marks > scanner::text::kMaxMarksPerCluster) return false;
    } else if (c == 0x200D || c == 0x200C || (c >= 0xE0020 && c <= 0xE007F) || takesNoRoom(c)) {
    } else if (!joined) {
      marks = 0;
    }
    joined = c == 0x200D;
  }
  return true;
}

// Whether byte offset `at` of `text` (valid UTF-8) is a grapheme-cluster
// boundary, as Pango's text layout finds them.
bool isClusterBoundary(const std::string& text, std::size_t at) {
  const glong chars = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
  pango_get_log_attrs(text.c_str(), static_cast<int>(text.size()), -1,
                      pango_language_from_string("en"), attrs.data(),
                      static_cast<int>(attrs.size()));
  return attrs[static_cast<std::size_t>(g_utf8_pointer_to_offset(text.c_str(), text.c_str() + at))]
      .is_cursor_position;
}

// Whether byte offset `at` of `text` (valid UTF-8) comes right after a space
// and before a character that cannot extend one: a boundary in every
// grapheme-cluster rule, which Pango misses after a space that follows a
// joined Hangul letter ("ZWJ L, space, L").
bool followsASpace(const std::string& text, std::size_t at) {
  if (at == 0 || at >= text.size() || text[at - 1] != ' ') return false;
  const gunichar next = g_utf8_get_char(text.c_str() + at);
  return !g_unichar_ismark(next) && next != 0x200D;
}

bool isCloser(char32_t c) { return c == 0x202C || c == 0x2069; }

// The name shortened to a budget of bytes taken from the input: either the
// whole name, or a beginning of it cut between clusters, its bidirectional
// controls closed, then the ellipsis; found with few measurements. Returns it.
std::string checkShortened(const std::string& name, std::size_t budget) {
  int measured = 0;
  const std::string shortened =
      scanner::text::shortenedToFit(name, [&](std::string_view candidate) {
        ++measured;
        return candidate.size() <= budget;
      });
  int bits = 0;
  for (std::size_t n = name.size(); n > 0; n >>= 1) ++bits;
  check(measured <= bits + 2, "the name is measured a logarithmic number of times");
  if (name.size() <= budget) {
    check(shortened == name, "a name that fits is shown whole");
    return shortened;
  }
  const std::string_view ellipsis = scanner::text::kEllipsis;
  check(shortened.size() >= ellipsis.size() &&
            shortened.compare(shortened.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0,
        "a shortened name ends with the ellipsis");
  const std::string kept = shortened.substr(0, shortened.size() - ellipsis.size());
  check(shortened.size() <= budget || shortened == ellipsis,
        "the shortened name fits, or is the ellipsis alone");
  std::size_t common = 0;
  while (common < kept.size() && common < name.size() && kept[common] == name[common]) ++common;
  while (common > 0 && (static_cast<unsigned char>(name[common]) & 0xC0) == 0x80) --common;
  std::vector<char32_t> rest;
  check(decodeUtf8(std::string_view(kept).substr(common), rest), "the shortened name is UTF-8");
  for (char32_t c : rest) check(isCloser(c), "only closers follow the name's kept beginning");
  check(common < name.size(), "a shortened name leaves something out");
  check(isClusterBoundary(name, common) || followsASpace(name, common),
        "the name is cut between clusters");
  std::vector<char32_t> keptChars;
  check(decodeUtf8(kept, keptChars), "the shortened name is UTF-8");
  check(bidiClosed(keptChars), "the shortened name closes what it opens");
  return shortened;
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
  check(marksCapped(name), "no drawn position carries more combining marks than the cap");
  for (char32_t c : name) {
    check(c < 0x202A || c > 0x202E, "no embedding or override is shown");
  }
  check(breaksOftenEnough(question.name), "a line may break every few clusters");

  // Shortened to fit, as a backend does with its own measure: a budget in bytes.
  const std::size_t budget = static_cast<std::size_t>(data[0]) * 4;
  const std::string shortenedMessage =
      scanner::dialogs::questionMessage(question, checkShortened(question.name, budget));
  check(shortenedMessage.compare(0, prefix.size(), prefix) == 0 &&
            shortenedMessage.compare(shortenedMessage.size() - suffix.size(), suffix.size(),
                                     suffix) == 0,
        "the tail follows the shortened name");
  return 0;
}
