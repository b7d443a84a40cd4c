#include "text/display_text.h"

#include <algorithm>
#include <vector>

#include "text/grapheme_clusters.h"
#include "text/unicode_classes.h"
#include "text/utf8.h"

namespace scanner::text {

namespace {

constexpr char32_t kFirstStrongIsolate = U'\u2068';

// The name's characters, valid and visible: invalid bytes become U+FFFD,
// controls their pictures, and a closing isolate with nothing of the name's
// own to close U+FFFD, since it would end the isolation early and let the
// rest run loose. Embeddings, overrides and their ends are dropped: inside
// the name's isolate an override could still show its characters in an
// order of its choosing ("ta 127.0.0.5" read backwards); without them
// right-to-left letters keep their natural order. `openIsolates` counts
// the isolates left open.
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
      c = kReplacementCharacter;
    } else if (opensEmbedding(c) || c == kPopDirectionalFormatting) {
      continue;
    } else if (opensIsolate(c)) {
      ++openIsolates;
    } else if (c == kPopDirectionalIsolate) {
      if (openIsolates == 0) {
        c = kReplacementCharacter;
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
// inside a run neither end it nor are dropped: the isolation needs them. A
// mark that draws nothing belongs to the blank it stands on and is dropped,
// so that it can neither end a run nor pad one.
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
    for (std::size_t i = at;
         i < in.size() && (isBlankLooking(in[i]) || isBidiControl(in[i]) || isInvisibleMark(in[i]));
         ++i) {
      if (!isBidiControl(in[i])) end = i + 1;
      if (isBlankLooking(in[i])) ++blanks;
    }
    out.push_back(blanks == 1 ? in[at] : U' ');
    for (std::size_t i = at + 1; i < end; ++i) {
      if (isBidiControl(in[i])) out.push_back(in[i]);
    }
    at = end;
  }
  return out;
}

// Every cluster short enough to fit on a line, since a renderer cannot wrap
// inside one: at most kMaxMarksPerCluster marks on a drawn position and as
// many prepended characters before it, at most kMaxJoinersPerCluster joiners
// in a chain, at most kMaxJamoPerCluster letters in a Hangul syllable. What
// goes beyond is dropped; a dropped joiner lets the chain's rest stand alone.
// A character that takes no room (a zero-width space, a word joiner, a soft
// hyphen, ...) starts a cluster but no position: the marks after it stack
// where the marks before it do, so they count on.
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
      if (!takesNoRoom(c)) marks = 0;  // a new cluster, and a new position
      joiners = 0;
      prepended = isPrepended(c) ? 1 : 0;
      jamo = part == Jamo::None ? 0 : 1;
      lastJamo = part;
    }
    out.push_back(c);
  }
  return out;
}

constexpr char32_t kZeroWidthSpace = U'\u200B';

// Whether a mark after `c` starts a cluster of its own for a renderer, as
// Unicode ends a cluster after a control: after a format character (a word
// joiner, a zero-width space, a bidirectional control, ...) other than the
// joiners and what continues a cluster. Spaces and the other blanks are
// counted too, which at worst allows a break sooner.
bool marksStartAfresh(char32_t c) {
  return (isBlankLooking(c) || isBidiControl(c)) && c != kZeroWidthJoiner && !continuesCluster(c);
}

// The characters of `cluster` that a renderer may take for clusters of their
// own: all but marks, joiners, what continues a cluster and the later letters
// of a Hangul syllable; the marks after a format character make one more. A
// chain joined by U+200D counts each of its links.
std::size_t partsOf(std::string_view cluster) {
  std::size_t parts = 0;
  char32_t previous = 0;
  for (std::size_t at = 0; at < cluster.size();) {
    const char32_t c = decodeOne(cluster, at);
    if (isClusterMark(c) ? marksStartAfresh(previous)
                         : c != kZeroWidthJoiner && !continuesCluster(c) &&
                               !jamoJoins(jamoOf(previous), jamoOf(c))) {
      ++parts;
    }
    previous = c;
  }
  return parts;
}

// `text` with a place where a line may break at least every
// kMaxClustersWithoutBreak clusters, counted as partsOf() counts them and
// whole clusters kept together: a renderer lays a run it may not break
// out again for every place it tries to end a line, which for a long word
// costs time that grows with the square of its length. A space counts as
// such a place only between two clusters that start with no punctuation
// holding it (as Unicode's line breaking has it); a zero-width space always
// does. Where a break is due, a zero-width space goes before the next
// cluster that is not a space: it draws nothing, so even beside a blank it
// pads nothing. Bidirectional controls neither count nor take a break.
std::string withBreakOpportunities(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / kMaxClustersWithoutBreak * 3);
  std::size_t unbroken = 0;    // cluster parts since the last place a line may break
  bool afterSpace = false;     // the last cluster, bidi controls aside, is a lone breaking space
  bool spaceHeld = false;      // ... and the cluster before that space holds it
  bool lastHolds = false;      // the last cluster starts with punctuation that holds a space
  bool afterZeroWidth = false; // the last cluster, bidi controls aside, is a zero-width space
  std::size_t start = 0;
  for (const std::size_t end : clusterEnds(text)) {
    const std::string_view cluster = text.substr(start, end - start);
    start = end;
    std::size_t at = 0;
    const char32_t first = decodeOne(cluster, at);
    const bool lone = at == cluster.size();
    if (isBidiControl(first)) {  // with whatever marks it carries, which count
      out += cluster;
      unbroken += partsOf(cluster) - 1;
      continue;
    }
    if (afterZeroWidth || (afterSpace && !spaceHeld && !holdsSpaceBeside(first))) unbroken = 0;
    // Whether a line may break after a space, the next cluster tells; before
    // one that carries marks, a zero-width space allows no break either.
    const bool space = allowsLineBreak(first);
    const std::size_t parts = partsOf(cluster);
    if (unbroken > 0 && unbroken + parts > kMaxClustersWithoutBreak && !space) {
      appendUtf8(out, kZeroWidthSpace);
      unbroken = 0;
    }
    out += cluster;
    unbroken += parts;
    spaceHeld = lastHolds;
    afterSpace = lone && space;
    lastHolds = holdsSpaceBeside(first);
    afterZeroWidth = lone && first == kZeroWidthSpace;
  }
  return out;
}

}  // namespace

std::string isolatedForDisplay(std::string_view bytes) {
  std::size_t openIsolates = 0;
  // Runs are collapsed after capping, as what capping drops may leave two
  // blanks side by side; breaks are added last, as the zero-width space is
  // itself blank-looking.
  const std::vector<char32_t> shown =
      collapseBlankRuns(capClusters(visibleCharacters(bytes, openIsolates)));
  std::string text;
  text.reserve(bytes.size() + 16);
  for (const char32_t c : shown) appendUtf8(text, c);
  text = withBreakOpportunities(text);
  // A name that cannot reorder anything is shown bare: fonts without the
  // isolates' glyphs would draw them as boxes around every plain name.
  if (!std::any_of(shown.begin(), shown.end(), canReorder)) return text;
  std::string out;
  out.reserve(text.size() + 3 * (openIsolates + 2));
  appendUtf8(out, kFirstStrongIsolate);
  out += text;
  for (; openIsolates > 0; --openIsolates) appendUtf8(out, kPopDirectionalIsolate);
  // The closing isolate also ends every embedding and override opened inside.
  appendUtf8(out, kPopDirectionalIsolate);
  return out;
}

}  // namespace scanner::text
