#include "dialogs/display_text.h"

#include <cstdint>
#include <vector>

#include "dialogs/unicode_classes.h"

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

constexpr char32_t kZeroWidthJoiner = U'\u200D';

// Characters that join the cluster before them and draw with it: the
// combining marks and the few spacing ones Unicode lists outside them.
bool isClusterMark(char32_t c) {
  return isCombiningMark(c) || c == U'\u0E33' || c == U'\u0EB3' || c == U'\uFF9E' ||
         c == U'\uFF9F';
}

// Zero-width characters that extend a cluster without ending it.
bool continuesCluster(char32_t c) {
  return c == U'\u200C' || (c >= U'\U000E0020' && c <= U'\U000E007F');
}

// The name's characters, valid and visible: invalid bytes become U+FFFD,
// controls their pictures, and a closing isolate with nothing of the name's
// own to close U+FFFD, since it would end the isolation early and let the
// rest run loose. `openIsolates` counts the isolates left open.
std::vector<char32_t> visibleCharacters(std::string_view bytes, std::size_t& openIsolates) {
  std::vector<char32_t> out;
  out.reserve(bytes.size());
  openIsolates = 0;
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
      if (openIsolates == 0) {
        c = kReplacement;
      } else {
        --openIsolates;
      }
    }
    out.push_back(c);
  }
  return out;
}

// Every run of two or more blank-looking characters as one space, so that
// no padding can hide or push away what follows. Bidirectional controls
// inside a run neither end it nor are dropped: the isolation needs them.
std::vector<char32_t> collapseBlankRuns(const std::vector<char32_t>& in) {
  std::vector<char32_t> out;
  out.reserve(in.size());
  for (std::size_t at = 0; at < in.size();) {
    if (!isBlankLooking(in[at])) {
      out.push_back(in[at++]);
      continue;
    }
    std::size_t blanks = 0;
    std::size_t end = at;
    for (std::size_t i = at; i < in.size() && (isBlankLooking(in[i]) || isBidiControl(in[i]));
         ++i) {
      if (isBlankLooking(in[i])) {
        ++blanks;
        end = i + 1;
      }
    }
    out.push_back(blanks == 1 ? in[at] : U' ');
    for (std::size_t i = at + 1; i < end; ++i) {
      if (isBidiControl(in[i])) out.push_back(in[i]);
    }
    at = end;
  }
  return out;
}

// Characters that join the character after them into its cluster.
bool isPrepended(char32_t c) {
  return c == U'\u0D4E' || c == U'\U000111C2' || c == U'\U000111C3' || c == U'\U0001193F' ||
         c == U'\U00011941' || c == U'\U00011A3A' || (c >= U'\U00011A84' && c <= U'\U00011A89') ||
         c == U'\U00011D46' || c == U'\U00011F02';
}

// The parts of Hangul syllables, which join into one cluster.
enum class Jamo { None, Leading, Vowel, Trailing, LeadingVowel, Syllable };

Jamo jamoOf(char32_t c) {
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C)) return Jamo::Leading;
  if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6)) return Jamo::Vowel;
  if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB)) return Jamo::Trailing;
  if (c >= 0xAC00 && c <= 0xD7A3) {
    return (c - 0xAC00) % 28 == 0 ? Jamo::LeadingVowel : Jamo::Syllable;
  }
  return Jamo::None;
}

// Whether Hangul part `next` joins `previous` into one syllable cluster.
bool jamoJoins(Jamo previous, Jamo next) {
  switch (previous) {
    case Jamo::Leading:
      return next != Jamo::None && next != Jamo::Trailing;
    case Jamo::Vowel:
    case Jamo::LeadingVowel:
      return next == Jamo::Vowel || next == Jamo::Trailing;
    case Jamo::Trailing:
    case Jamo::Syllable:
      return next == Jamo::Trailing;
    case Jamo::None:
      break;
  }
  return false;
}

// Every cluster short enough to fit on a line, since a renderer cannot wrap
// inside one: at most kMaxMarksPerCluster marks on a character and as many
// prepended characters before it, at most kMaxJoinersPerCluster joiners in a
// chain, at most kMaxJamoPerCluster letters in a Hangul syllable. What goes
// beyond is dropped; a dropped joiner lets the chain's rest stand alone.
std::vector<char32_t> capClusters(const std::vector<char32_t>& in) {
  std::vector<char32_t> out;
  out.reserve(in.size());
  std::size_t marks = 0;
  std::size_t joiners = 0;
  std::size_t prepended = 0;
  std::size_t jamo = 0;
  Jamo lastJamo = Jamo::None;
  for (const char32_t c : in) {
    const Jamo part = jamoOf(c);
    if (isClusterMark(c)) {
      if (marks == kMaxMarksPerCluster) continue;
      ++marks;
    } else if (c == kZeroWidthJoiner) {
      if (joiners == kMaxJoinersPerCluster) continue;
      ++joiners;
    } else if (continuesCluster(c)) {
    } else if (jamoJoins(lastJamo, part)) {
      if (jamo == kMaxJamoPerCluster) continue;
      ++jamo;
      lastJamo = part;
    } else if (!out.empty() && (out.back() == kZeroWidthJoiner || isPrepended(out.back()))) {
      if (isPrepended(c) && ++prepended > kMaxMarksPerCluster) continue;
      lastJamo = part;  // joined to the cluster before
    } else {
      marks = joiners = 0;  // a new cluster
      prepended = isPrepended(c) ? 1 : 0;
      jamo = part == Jamo::None ? 0 : 1;
      lastJamo = part;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string isolatedForDisplay(std::string_view bytes) {
  std::size_t openIsolates = 0;
  // Runs are collapsed last: what capping drops may leave two blanks side by side.
  const std::vector<char32_t> shown =
      collapseBlankRuns(capClusters(visibleCharacters(bytes, openIsolates)));
  std::string out;
  out.reserve(bytes.size() + 16);
  appendUtf8(out, kFirstStrongIsolate);
  for (const char32_t c : shown) appendUtf8(out, c);
  for (; openIsolates > 0; --openIsolates) appendUtf8(out, kPopDirectionalIsolate);
  // The closing isolate also ends every embedding and override opened inside.
  appendUtf8(out, kPopDirectionalIsolate);
  return out;
}

}  // namespace scanner::dialogs
