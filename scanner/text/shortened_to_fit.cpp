#include <vector>

#include "text/display_text.h"
#include "text/grapheme_clusters.h"
#include "text/unicode_classes.h"
#include "text/utf8.h"

namespace scanner::text {

namespace {

// `prefix` with every embedding, override and isolate it leaves open closed,
// innermost first, as the bidirectional algorithm pairs them.
std::string closed(std::string_view prefix) {
  std::vector<char32_t> open;  // the closer each open control needs
  for (std::size_t at = 0; at < prefix.size();) {
    const char32_t c = decodeOne(prefix, at);
    if (opensEmbedding(c)) {
      open.push_back(kPopDirectionalFormatting);
    } else if (c == kPopDirectionalFormatting) {
      if (!open.empty() && open.back() == kPopDirectionalFormatting) open.pop_back();
    } else if (opensIsolate(c)) {
      open.push_back(kPopDirectionalIsolate);
    } else if (c == kPopDirectionalIsolate) {
      // Closes the innermost isolate and every embedding opened inside it.
      std::size_t isolate = open.size();
      while (isolate > 0 && open[isolate - 1] != kPopDirectionalIsolate) --isolate;
      if (isolate > 0) open.resize(isolate - 1);
    }
  }
  std::string out(prefix);
  for (auto closer = open.rbegin(); closer != open.rend(); ++closer) appendUtf8(out, *closer);
  return out;
}

// Where the name's own text ends: before the isolate closers that end it.
std::size_t contentEnd(std::string_view shown) {
  constexpr std::string_view kCloser = "\u2069";  // kPopDirectionalIsolate in UTF-8
  std::size_t end = shown.size();
  while (end >= kCloser.size() && shown.substr(end - kCloser.size(), kCloser.size()) == kCloser) {
    end -= kCloser.size();
  }
  return end;
}

}  // namespace

std::string shortenedToFit(std::string_view shown,
                           const std::function<bool(std::string_view)>& fits) {
  if (fits(shown)) return std::string(shown);
  // The places a shortened name may end: cluster boundaries that leave out
  // some of its text, from the empty name up.
  std::vector<std::size_t> cuts{0};
  const std::size_t end = contentEnd(shown);
  for (const std::size_t cut : clusterEnds(shown)) {
    if (cut < end) cuts.push_back(cut);
  }
  const auto candidate = [&](std::size_t cut) {
    std::string text = closed(shown.substr(0, cuts[cut]));
    text += kEllipsis;
    return text;
  };
  // The longest candidate that fits: those before `fitting` do, those from
  // `beyond` on do not.
  std::size_t fitting = 0;
  std::size_t beyond = cuts.size();
  while (fitting < beyond) {
    const std::size_t middle = fitting + (beyond - fitting) / 2;
    if (fits(candidate(middle))) {
      fitting = middle + 1;
    } else {
      beyond = middle;
    }
  }
  return candidate(fitting == 0 ? 0 : fitting - 1);
}

}  // namespace scanner::text
