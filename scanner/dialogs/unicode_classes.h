// The few classes of characters the display form of outside text needs.
#pragma once

namespace scanner::dialogs {

// A combining mark (general category Mn, Mc or Me) or an emoji skin-tone
// modifier: joins the character before it into one grapheme cluster.
bool isCombiningMark(char32_t c);

// Draws nothing or only space: spaces of every width (Zs), format characters
// (Cf: zero-width spaces and joiners, word joiner, BOM, bidirectional marks,
// tags, ...), the braille blank and the Hangul fillers. The bidirectional
// embeddings, overrides and isolates are not counted here: see
// isBidiControl().
bool isBlankLooking(char32_t c);

// A bidirectional embedding, override or isolate, or the end of one.
bool isBidiControl(char32_t c);

}  // namespace scanner::dialogs
