// Where one user-perceived character (an extended grapheme cluster) ends and
// the next begins, close enough to Unicode's rules for the display form's
// text: a boundary is reported only where Unicode puts one.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace scanner::text {

inline constexpr char32_t kZeroWidthJoiner = U'\u200D';

// Characters that join the cluster before them and draw with it: the
// combining marks and the few spacing ones Unicode lists outside them.
bool isClusterMark(char32_t c);

// Zero-width characters that extend a cluster without ending it: the
// non-joiner and the tag characters.
bool continuesCluster(char32_t c);

// Characters that join the character after them into its cluster.
bool isPrepended(char32_t c);

// The parts of Hangul syllables, which join into one cluster.
enum class Jamo { None, Leading, Vowel, Trailing, LeadingVowel, Syllable };
Jamo jamoOf(char32_t c);

// Whether Hangul part `next` joins `previous` into one syllable cluster.
bool jamoJoins(Jamo previous, Jamo next);

// The byte offsets in UTF-8 `text` at which a cluster ends, in increasing
// order: every offset where the text may be cut without splitting one, the
// end of the text included, the start (0) not. Invalid bytes count as U+FFFD.
std::vector<std::size_t> clusterEnds(std::string_view text);

}  // namespace scanner::text
