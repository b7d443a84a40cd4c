// The few classes of characters the display form of outside text needs.
#pragma once

namespace scanner::text {

// A combining mark (general category Mn, Mc or Me) or an emoji skin-tone
// modifier: joins the character before it into one grapheme cluster.
bool isCombiningMark(char32_t c);

// A combining mark that draws nothing (a Default_Ignorable_Code_Point of
// category Mn: the grapheme joiner, the variation selectors, the Mongolian
// free variation selectors, the Khmer inherent vowels).
bool isInvisibleMark(char32_t c);

// Draws nothing or only space: spaces of every width (Zs), format characters
// (Cf: zero-width spaces and joiners, word joiner, BOM, bidirectional marks,
// tags, ...), every default-ignorable code point (assigned or not: the Hangul
// fillers, U+2065, U+FFF0 to U+FFF8, U+E0000 to U+E0FFF, ...) and the braille
// blank. The combining marks among the ignorables (variation selectors, ...)
// are counted as marks instead, and the bidirectional embeddings, overrides
// and isolates are not counted here: see isBidiControl().
bool isBlankLooking(char32_t c);

// Draws nothing and takes no room on the line, so that a mark after it
// stands where the character before it stands: the blank-looking characters
// but the spaces (Zs) and the braille blank, and the bidirectional controls.
// The Hangul fillers count here, which some fonts draw with room: at worst
// their marks are capped sooner.
bool takesNoRoom(char32_t c);

// A blank after which a line may break whatever letter precedes it: the
// space and the zero-width space (line-breaking classes SP and ZW; the other
// spaces, of class BA, allow no break after a Hebrew letter).
bool allowsLineBreak(char32_t c);

// Punctuation that keeps a space beside it from allowing a line break, in
// one order or the other: opening and closing brackets and quotes, the
// exclamation and question marks, the separators of numbers (. , : ;) and
// the slash (line-breaking classes OP, QU, CL, CP, B2, EX, IS and SY).
bool holdsSpaceBeside(char32_t c);

// A bidirectional embedding, override or isolate, or the end of one.
bool isBidiControl(char32_t c);

// The ends of an embedding or override, and of an isolate.
inline constexpr char32_t kPopDirectionalFormatting = U'\u202C';
inline constexpr char32_t kPopDirectionalIsolate = U'\u2069';

// Opens an embedding or an override, closed by kPopDirectionalFormatting.
constexpr bool opensEmbedding(char32_t c) {
  return c == U'\u202A' || c == U'\u202B' || c == U'\u202D' || c == U'\u202E';
}

// Opens an isolate, closed by kPopDirectionalIsolate.
constexpr bool opensIsolate(char32_t c) { return c == U'\u2066' || c == U'\u2067' || c == U'\u2068'; }

// Can reorder the text around it: a character of bidirectional class R, AL
// or AN (right-to-left letters and marks, Arabic digits; unassigned code
// points at their blocks' defaults), or a bidirectional control.
bool canReorder(char32_t c);

}  // namespace scanner::text
