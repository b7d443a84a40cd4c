// Outside text made fit to be shown inside a sentence.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace scanner::text {

// The most combining marks kept on one drawn position, and the most zero-width
// joiners kept in one joined chain: enough for every script's and emoji's
// real clusters, few enough that no cluster is wider than a line.
inline constexpr std::size_t kMaxMarksPerCluster = 4;
inline constexpr std::size_t kMaxJoinersPerCluster = 3;
// The most Hangul letters kept in one syllable: old Hangul's longest.
inline constexpr std::size_t kMaxJamoPerCluster = 6;

// The most grapheme clusters shown in a row without a place where a line may
// break: longer than real words, short enough that laying out a long name
// costs about what laying out spaced text does.
inline constexpr std::size_t kMaxClustersWithoutBreak = 24;

// Returns `bytes` as valid UTF-8 to be embedded in a left-to-right sentence:
// invalid bytes become U+FFFD, control characters and line or paragraph
// separators become visible marks (U+2400 to U+2421, or U+FFFD), embeddings
// and overrides (U+202A to U+202E) are dropped, and a name that still holds
// a character able to reorder text (see canReorder()) is isolated
// between U+2068 and U+2069 with every bidirectional isolate it opens closed
// inside, so nothing in it can reorder or break the text around it; any
// other name is shown without them. So that it cannot hide or push away the text after it, a
// run of two or more blank-looking characters becomes one space (marks that
// draw nothing on a blank are dropped with it), a drawn position keeps at
// most kMaxMarksPerCluster combining marks, counted on across characters
// that take no room (see takesNoRoom()), and as many prepended characters, a
// chain of characters joined by U+200D is broken after
// kMaxJoinersPerCluster joiners, and a Hangul syllable keeps at most
// kMaxJamoPerCluster letters. A run of more than kMaxClustersWithoutBreak
// clusters without a place to break a line gets one that draws nothing
// (U+200B) between two clusters, so the name is shown as it is and wraps
// without hyphens; in a joined script such a break also parts the letters'
// joining there.
std::string isolatedForDisplay(std::string_view bytes);

// The visible mark that ends a shortened name: U+2026.
inline constexpr std::string_view kEllipsis = "\u2026";

// The longest beginning of the display form `shown` that ends at a
// grapheme-cluster boundary, with every isolate (and embedding) it opened
// closed again, followed by kEllipsis, for which fits(candidate) holds;
// `shown` itself when fits(shown). fits must be monotone (a shorter candidate
// fits whenever a longer one does); it is called O(log n) times. Empty name
// plus kEllipsis is the floor, returned even when it does not fit.
// The macOS helper script cuts the same way in JavaScript, where it can
// measure its alert (osascript_scripts.h); both are tested against one
// table of cases.
std::string shortenedToFit(std::string_view shown,
                           const std::function<bool(std::string_view)>& fits);

}  // namespace scanner::text
