#include "text/grapheme_clusters.h"

#include "text/unicode_classes.h"
#include "text/utf8.h"

namespace scanner::text {

bool isClusterMark(char32_t c) {
  return isCombiningMark(c) || c == U'\u0E33' || c == U'\u0EB3' || c == U'\uFF9E' ||
         c == U'\uFF9F';
}

bool continuesCluster(char32_t c) {
  return c == U'\u200C' || (c >= U'\U000E0020' && c <= U'\U000E007F');
}

bool isPrepended(char32_t c) {
  // The prepended concatenation marks (number signs that span the digits
  // after them), then the other prepended letters and signs.
  return (c >= U'\u0600' && c <= U'\u0605') || c == U'\u06DD' || c == U'\u070F' ||
         c == U'\u0890' || c == U'\u0891' || c == U'\u08E2' || c == U'\U000110BD' ||
         c == U'\U000110CD' || c == U'\u0D4E' || c == U'\U000111C2' || c == U'\U000111C3' ||
         c == U'\U0001193F' || c == U'\U00011941' || c == U'\U00011A3A' ||
         (c >= U'\U00011A84' && c <= U'\U00011A89') || c == U'\U00011D46' ||
         c == U'\U00011F02';
}

Jamo jamoOf(char32_t c) {
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C)) return Jamo::Leading;
  if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6)) return Jamo::Vowel;
  if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB)) return Jamo::Trailing;
  if (c >= 0xAC00 && c <= 0xD7A3) {
    return (c - 0xAC00) % 28 == 0 ? Jamo::LeadingVowel : Jamo::Syllable;
  }
  return Jamo::None;
}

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

namespace {

bool isRegionalIndicator(char32_t c) { return c >= U'\U0001F1E6' && c <= U'\U0001F1FF'; }

}  // namespace

std::vector<std::size_t> clusterEnds(std::string_view text) {
  std::vector<std::size_t> ends;
  char32_t previous = 0;
  std::size_t indicatorsBefore = 0;  // regional indicators in a row up to `previous`
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t c = decodeOne(text, at);
    if (start > 0) {
      // A joiner keeps the next character in the chain; an emoji sequence
      // needs nothing more, and staying whole elsewhere is the safe side. A
      // non-joiner does too, as Pango's layout keeps it with what follows.
      const bool joined = isClusterMark(c) || continuesCluster(c) || c == kZeroWidthJoiner ||
                          previous == kZeroWidthJoiner || previous == U'\u200C' ||
                          isPrepended(previous) ||
                          jamoJoins(jamoOf(previous), jamoOf(c)) ||
                          (isRegionalIndicator(c) && indicatorsBefore % 2 == 1);
      if (!joined) ends.push_back(start);
    }
    indicatorsBefore = isRegionalIndicator(c) ? indicatorsBefore + 1 : 0;
    previous = c;
  }
  if (!text.empty()) ends.push_back(text.size());
  return ends;
}

}  // namespace scanner::text
