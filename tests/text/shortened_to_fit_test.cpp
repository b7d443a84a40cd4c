#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "text/display_text.h"
#include "text/grapheme_clusters.h"
#include "repeated_text.h"
#include "shortened_to_fit_cases.h"
#include "support/json_reader.h"

namespace scanner::text {
namespace {

struct ClusterCase {
  const char* what;
  std::vector<std::string> clusters;  // the text, cut where a cluster ends
};

void PrintTo(const ClusterCase& c, std::ostream* os) { *os << c.what; }

class ClusterEnds : public testing::TestWithParam<ClusterCase> {};

TEST_P(ClusterEnds, CutOnlyBetweenClusters) {
  std::string text;
  std::vector<std::size_t> ends;
  for (const std::string& cluster : GetParam().clusters) {
    text += cluster;
    ends.push_back(text.size());
  }
  EXPECT_EQ(clusterEnds(text), ends);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClusterEnds,
    testing::Values(
        ClusterCase{"empty", {}},
        ClusterCase{"letters", {"L", "a", "b", "\u6771"}},
        ClusterCase{"combining_marks_stay_on_their_letter", {"e\u0301\u0323", "x"}},
        ClusterCase{"spacing_marks_too", {"\u0915\u093F", "\u0E01\u0E33"}},
        ClusterCase{"joined_emoji_are_one",
                    {"\U0001F469\u200D\U0001F469\u200D\U0001F467", "\U0001F44D\U0001F3FD"}},
        ClusterCase{"flags_pair_up",
                    {"\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7", "\U0001F1EC"}},
        ClusterCase{"hangul_letters_make_syllables", {"\u1100\u1161\u11A8", "\uAC00\u11A8", "\uAC01"}},
        ClusterCase{"prepended_signs_join_what_follows", {"\u0600\u0661", "\u0D4E\u0D15", "x"}},
        ClusterCase{"non_joiner_and_tags_extend",
                    {"\U0001F3F4\U000E0067\U000E0062\U000E007F", "a\u200Cb", "c"}},
        ClusterCase{"isolates_and_pictures_stand_alone", {"\u2068", "a", "\u2069", "\u240A"}},
        ClusterCase{"zero_width_spaces_stand_alone", {"a", "\u200B", "b\u0301", "\u200B", "c"}}));

// Fits when at most `bytes` bytes long; counts its calls.
struct ByteBudget {
  std::size_t bytes;
  int* calls;
  bool operator()(std::string_view text) const {
    ++*calls;
    return text.size() <= bytes;
  }
};

// One case of the table shared with the macOS question script.
struct ShortCase {
  std::string what;
  std::string from;  // the name isolatedForDisplay showed as `shown`, if given
  std::string shown;
  std::size_t budget;
  bool wholeFits;
  std::string expected;
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.what; }

std::vector<ShortCase> sharedCases() {
  const auto table = test_support::parseJson(kShortenedToFitCases);
  std::vector<ShortCase> cases;
  if (!table) return cases;  // none: the test of the table's kinds fails
  for (const auto& c : (*table)["cases"].items()) {
    cases.push_back({c["what"].text(), c["from"].text(), c["shown"].text(),
                     static_cast<std::size_t>(c["budget"].number()),
                     !c.has("wholeFits") || c["wholeFits"].flag(), c["expected"].text()});
  }
  return cases;
}

class ShortenedToFit : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortenedToFit, KeepsTheLongestFittingBeginningWholeAndMarked) {
  const ShortCase& c = GetParam();
  if (!c.from.empty()) {
    EXPECT_EQ(isolatedForDisplay(c.from), c.shown) << "the name as it is shown";
  }
  int calls = 0;
  const ByteBudget budget{c.budget, &calls};
  EXPECT_EQ(shortenedToFit(c.shown, [&](std::string_view text) {
              return budget(text) && (c.wholeFits || text != c.shown);
            }),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(SharedTable, ShortenedToFit, testing::ValuesIn(sharedCases()));

TEST(ShortenedToFit, TheSharedTableParsesAndHoldsEveryKindOfCase) {
  ASSERT_TRUE(test_support::parseJson(kShortenedToFitCases)) << "the shared table does not parse";
  std::set<std::string> names;
  for (const ShortCase& c : sharedCases()) names.insert(c.what);
  for (const char* kind : {"a name that fits is shown whole",
                           "a name one character over is cut, the ellipsis after it",
                           "wide characters: cut between two",
                           "when nothing else fits the ellipsis alone is shown",
                           "combining marks stay on their letter",
                           "a joined emoji sequence is never cut inside",
                           "flags are cut between their pairs",
                           "a Hangul syllable of letters is kept whole",
                           "a right-to-left name: its isolate is closed before the ellipsis",
                           "nested isolates are closed innermost first",
                           "the whole name is never shown as a shortened one"}) {
    EXPECT_TRUE(names.contains(kind)) << "no case of: " << kind;
  }
}

const std::string E = "\u2026";  // the ellipsis, 3 bytes

TEST(ShortenedToFit, MeasuresLogarithmicallyOften) {
  int calls = 0;
  const std::string shown = repeated("W", 1021);
  EXPECT_EQ(shortenedToFit(shown, ByteBudget{100, &calls}), repeated("W", 97) + E);
  EXPECT_LE(calls, 12);
}

TEST(ShortenedToFit, MeasuresTheWholeNameOnceWhenItFits) {
  int calls = 0;
  EXPECT_EQ(shortenedToFit(repeated("\uFDFD", 3), ByteBudget{100, &calls}), repeated("\uFDFD", 3));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace scanner::text
