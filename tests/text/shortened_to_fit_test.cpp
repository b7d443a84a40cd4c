#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/display_text.h"
#include "text/grapheme_clusters.h"
#include "repeated_text.h"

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

struct ShortCase {
  const char* what;
  std::string shown;
  std::size_t budget;
  std::string expected;
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.what; }

class ShortenedToFit : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortenedToFit, KeepsTheLongestFittingBeginningWholeAndMarked) {
  int calls = 0;
  EXPECT_EQ(shortenedToFit(GetParam().shown, ByteBudget{GetParam().budget, &calls}),
            GetParam().expected);
}

const std::string E = "\u2026";  // the ellipsis, 3 bytes

INSTANTIATE_TEST_SUITE_P(
    Names, ShortenedToFit,
    testing::Values(
        ShortCase{"a_name_that_fits_is_whole", "Lab 3", 5, "Lab 3"},
        ShortCase{"a_long_name_ends_with_the_ellipsis", "Laboratory", 7, "Labo" + E},
        ShortCase{"nothing_fits_but_the_floor", "Laboratory", 2, E},
        ShortCase{"the_cut_keeps_a_letters_marks", "ae\u0301\u0301x", 6, "a" + E},
        ShortCase{"the_cut_keeps_a_joined_emoji_whole",
                  "a\U0001F469\u200D\U0001F467bcdef", 1 + 11 + 3,
                  "a\U0001F469\u200D\U0001F467" + E},
        ShortCase{"isolates_are_closed_before_the_ellipsis", "\u2068\u05D0\u05D1\u05D2\u05D3\u05D4\u2069",
                  3 + 4 + 3 + 3, "\u2068\u05D0\u05D1\u2069" + E},
        ShortCase{"nested_isolates_and_embeddings_are_closed_innermost_first",
                  "\u2068a\u2067b\u202Bcdefghijklmn\u2069\u2069", 3 + 1 + 3 + 1 + 3 + 1 + 3 + 3 + 3 + 3,
                  "\u2068a\u2067b\u202Bc\u202C\u2069\u2069" + E},
        ShortCase{"a_break_added_to_a_long_word_is_a_place_to_cut",
                  "abcd\u200Befgh", 4 + 3 + 3, "abcd\u200B" + E},
        ShortCase{"an_isolated_name_has_the_same_floor", "\u2068abc\u2069", 5, E}));

TEST(ShortenedToFit, NeverShowsTheWholeNameAsShortened) {
  // Everything but the whole fits: the isolate's closer alone is no text to leave out.
  const std::string shown = "\u2068abc\u2069";
  EXPECT_EQ(shortenedToFit(shown, [&](std::string_view text) { return text != shown; }),
            "\u2068ab\u2069" + E);
}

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
