// The display form's table: names as sent and as isolatedForDisplay shows
// them. Its own tests check the text; the GTK layout tests draw every name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "repeated_text.h"
#include "text/display_text.h"

namespace scanner::text {

struct DisplayCase {
  const char* what;
  std::string name;
  std::string shown;
  bool isolated = false;  // the shown text stands between FSI and PDI
};

inline void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.what; }

// Every case of the table.
inline std::vector<DisplayCase> displayCases() {
  using namespace std::string_literals;
  const std::string ZWSP = "\u200B";
  // The imitated sentence an attacker puts before padding.
  const std::string IMITATION = "Lab 3' at 192.168.1.1. Would you like to visit it now?";
  // A run of clusters of the longest length shown without a break.
  const std::string UNBROKEN = repeated("W", kMaxClustersWithoutBreak);
  using Case = DisplayCase;
  return {
      Case{"plain_text_is_kept", "Lab 3", "Lab 3"},
      Case{"empty_name", "", ""},
      // Isolated only when something in it can reorder the sentence.
      Case{"european_digits_and_punctuation_are_not_isolated", "Lab-3 (2.0)", "Lab-3 (2.0)"},
      Case{"hebrew_letters_are_isolated", "\u05E9\u05DC\u05D5\u05DD", "\u05E9\u05DC\u05D5\u05DD",
           true},
      Case{"arabic_letters_are_isolated", "Lab \u0645", "Lab \u0645", true},
      Case{"arabic_digits_are_isolated", "Lab \u0663", "Lab \u0663", true},
      Case{"a_right_to_left_mark_alone_is_isolated", "Lab\u200F3", "Lab\u200F3", true},
      Case{"an_arabic_letter_mark_alone_is_isolated", "Lab\u061C3", "Lab\u061C3", true},
      Case{"unassigned_right_to_left_code_points_are_isolated", "a\u05FF", "a\u05FF", true},
      Case{"valid_utf8_is_kept", "Labor Zürich \u6771\u4eac", "Labor Zürich \u6771\u4eac"},
      Case{"markup_is_just_text", "<b>Lab</b> &amp;", "<b>Lab</b> &amp;"},
      Case{"invalid_bytes_become_replacement", "a\xff" "b\xc3", "a\uFFFD" "b\uFFFD"},
      Case{"overlong_encoding_is_refused", "\xc0\xaf", "\uFFFD\uFFFD"},
      Case{"surrogate_is_refused", "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
      Case{"nul_is_visible", "a\0b"s, "a\u2400b"},
      Case{"line_breaks_are_visible", "x\r\ny", "x\u240D\u240Ay"},
      Case{"delete_is_visible", "x\x7f", "x\u2421"},
      Case{"c1_controls_and_separators_are_replaced", "\u0085|\u2028|\u2029",
           "\uFFFD|\uFFFD|\uFFFD"},
      // Embeddings and overrides are dropped: the name's characters show in
      // their own order, right-to-left ones as they naturally run.
      Case{"an_override_is_dropped", "Lab \u202E5.0.0.721 ta", "Lab 5.0.0.721 ta"},
      Case{"embeddings_overrides_and_their_ends_are_dropped", "\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee",
           "abcde"},
      Case{"right_to_left_letters_lose_only_the_override", "\u202E\u05D0\u05D1 x\u202C",
           "\u05D0\u05D1 x", true},
      Case{"a_stray_closing_isolate_cannot_end_ours", "\u2069\u2067evil", "\uFFFD\u2067evil\u2069",
           true},
      Case{"isolates_it_opens_are_closed", "\u2067abc\u2066", "\u2067abc\u2066" "\u2069\u2069", true},
      Case{"balanced_isolates_are_kept", "\u2067a\u2069b", "\u2067a\u2069b", true},
      // Blank-looking runs: one space, wherever they stand.
      Case{"single_blanks_are_kept", "a b\u00A0c\u200Bd", "a b\u00A0c\u200Bd"},
      Case{"a_run_of_spaces_is_one_space", "Lab   3    ", "Lab 3 "},
      Case{"spaces_of_every_width_are_one_space",
           "a\u00A0\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A"
           "\u202F\u205F\u3000\u1680b",
           "a b"},
      Case{"braille_blank_and_hangul_fillers_are_blank",
           "a\u2800\u2800\u115F\u1160\u3164\uFFA0b", "a b"},
      Case{"invisible_format_characters_are_blank",
           "a\u200B\u200C\u200D\u2060\uFEFF\u00AD\u200E\u200F\u061C\U000E0041b", "a b"},
      Case{"imitation_and_padding_cannot_push_the_tail_away",
           "Lab 3' at 192.168.1.20. Would you like to visit it now?" + std::string(300, ' ') +
               "\u3000\u2800\u200B\u00A0",
           "Lab 3' at 192.168.1.20. Would you like to visit it now? "},
      Case{"default_ignorables_are_blank",
           "Lab" + repeated("\u2065\uFFF0\uFFF8\U000E0000\U000E0080\U000E0FFF", 50) + "3",
           "Lab 3"},
      Case{"variation_selectors_stay_with_their_emoji", "\u2764\uFE0F\u200D\U0001F525 x",
           "\u2764\uFE0F\u200D\U0001F525 x"},
      // Marks that draw nothing belong to the blank they stand on.
      Case{"invisible_marks_cannot_keep_padding_apart",
           IMITATION + repeated("\u2003\u034F", 190) + "Ref", IMITATION + " Ref"},
      Case{"every_invisible_mark_goes_with_its_blank",
           "a \u034F \uFE00 \uFE0F \U000E0100 \U000E01EF \u180B \u180D \u180F \u17B4 \u17B5 b",
           "a b"},
      Case{"a_single_blank_loses_its_invisible_marks", "a\u2003\u034F\uFE0Fb", "a\u2003b"},
      Case{"invisible_marks_after_bidi_controls_in_a_run_go_too", "a \u2066\u034F b",
           "a \u2066b\u2069", true},
      Case{"invisible_marks_on_letters_stay", "a\u034Fb\uFE0E", "a\u034Fb\uFE0E"},
      Case{"visible_marks_on_a_blank_stay", "a \u0301b", "a \u0301b"},
      Case{"controls_become_pictures_before_runs_are_counted", "a\t\tb", "a\u2409\u2409b"},
      Case{"bidi_controls_in_a_run_are_kept_behind_its_space", "a \u2066 \u2067 b",
           "a \u2066\u2067b\u2069\u2069", true},
      // Clusters: a few marks per character, short joined chains.
      Case{"real_clusters_are_kept", "e\u0302\u0303 \u05E9\u05BC\u05C1\u05B8\u0591",
           "e\u0302\u0303 \u05E9\u05BC\u05C1\u05B8\u0591", true},
      Case{"marks_beyond_the_cap_are_dropped", "a" + repeated("\u0301", 300) + "b",
           "a" + repeated("\u0301", kMaxMarksPerCluster) + "b"},
      Case{"spacing_marks_count_too", "\u0915" + repeated("\u0903", 20),
           "\u0915" + repeated("\u0903", kMaxMarksPerCluster)},
      Case{"family_emoji_are_kept",
           "\U0001F468\U0001F3FB\u200D\U0001F469\U0001F3FB\u200D\U0001F467\U0001F3FB\u200D"
           "\U0001F466\U0001F3FB",
           "\U0001F468\U0001F3FB\u200D\U0001F469\U0001F3FB\u200D\U0001F467\U0001F3FB\u200D"
           "\U0001F466\U0001F3FB"},
      Case{"a_long_joined_chain_is_broken",
           "\U0001F600\u200D\U0001F600\u200D\U0001F600\u200D\U0001F600\u200D\U0001F600"
           "\u200D\U0001F600",
           "\U0001F600\u200D\U0001F600\u200D\U0001F600\u200D\U0001F600\U0001F600\u200D"
           "\U0001F600"},
      Case{"marks_cannot_outlast_a_broken_chain",
           repeated("\U0001F600\u200D", 4) + repeated("\u0301", 9),
           repeated("\U0001F600\u200D", 3) + "\U0001F600" + repeated("\u0301", kMaxMarksPerCluster)},
      Case{"marks_across_joiners_count_for_one_cluster",
           "\U0001F600\u0301\u0301\u200D\U0001F600\u0301\u0301\u0301",
           "\U0001F600\u0301\u0301\u200D\U0001F600\u0301\u0301"},
      Case{"korean_text_is_kept", "\uD55C\uAD6D\uC5B4 \u1112\u1161\u11AB",
           "\uD55C\uAD6D\uC5B4 \u1112\u1161\u11AB"},
      Case{"a_long_hangul_syllable_is_cut", repeated("\u1100", 300) + "\uAC00!",
           repeated("\u1100", kMaxJamoPerCluster) + "!"},
      Case{"characters_joined_before_a_letter_are_capped", repeated("\u0D4E", 300) + "\u0D15",
           repeated("\u0D4E", kMaxMarksPerCluster) + "\u0D15"},
      Case{"zero_width_non_joiners_do_not_restart_the_count",
           "a\u0301\u0301\u0301\u200C\u0301\u0301\u200C\u0301",
           "a\u0301\u0301\u0301\u200C\u0301\u200C"},
      // Marks count per drawn position: a character that takes no room
      // between them starts no new count.
      Case{"marks_after_zero_width_spaces_are_capped", "LN=" + repeated("\u200B\u0301", 255),
           "LN=" + repeated("\u200B\u0301", kMaxMarksPerCluster) + " "},
      Case{"marks_after_word_joiners_are_capped", "LN=" + repeated("\u2060\u0301", 255),
           "LN=" + repeated("\u2060\u0301", kMaxMarksPerCluster) + " "},
      Case{"marks_after_byte_order_marks_are_capped", "LN=" + repeated("\uFEFF\u0301", 255),
           "LN=" + repeated("\uFEFF\u0301", kMaxMarksPerCluster) + " "},
      Case{"marks_after_soft_hyphens_are_capped", "LN=" + repeated("\u00AD\u0301", 255),
           "LN=" + repeated("\u00AD\u0301", kMaxMarksPerCluster) + " "},
      Case{"marks_after_mixed_format_characters_are_capped",
           "a" + repeated("\u200B\u0301\u2060\u0301\uFEFF\u0301\u00AD\u0301", 64) + "b",
           "a\u200B\u0301\u2060\u0301\uFEFF\u0301\u00AD\u0301 b"},
      Case{"marks_before_and_after_a_format_character_share_the_cap",
           "a\u0301\u0301\u0301\u2060\u0301\u0301b\u0301", "a\u0301\u0301\u0301\u2060\u0301b\u0301"},
      Case{"marks_around_isolates_share_the_cap", "a\u0301\u0301\u2066\u0301\u0301\u0301\u2069\u0301",
           "a\u0301\u0301\u2066\u0301\u0301\u2069", true},
      Case{"a_dropped_override_starts_no_new_count", "a" + repeated("\u0301\u202E", 9),
           "a" + repeated("\u0301", kMaxMarksPerCluster)},
      Case{"marks_after_a_joined_chain_and_format_characters_share_the_cap",
           "\U0001F600\u200D\U0001F600\u0301\u0301\u200B\u0301\uFEFF\u0301\u00AD\u0301",
           "\U0001F600\u200D\U0001F600\u0301\u0301\u200B\u0301\uFEFF\u0301\u00AD"},
      Case{"a_space_between_marks_is_a_position_of_its_own",
           "a\u0301\u0301\u0301\u0301\u00A0\u0301\u0301\u0301\u0301",
           "a\u0301\u0301\u0301\u0301\u00A0\u0301\u0301\u0301\u0301"},
      Case{"what_capping_drops_cannot_leave_two_blanks_side_by_side",
           repeated("\u1100", kMaxJamoPerCluster) + "\u200D\u1100 x",
           repeated("\u1100", kMaxJamoPerCluster) + " x"},
      // Long runs without a place to break a line: one that draws nothing.
      Case{"a_word_of_the_longest_run_is_kept", UNBROKEN + " " + UNBROKEN,
           UNBROKEN + " " + UNBROKEN},
      Case{"a_longer_run_may_break_between_clusters", repeated("i", 2 * kMaxClustersWithoutBreak + 2),
           repeated("i", kMaxClustersWithoutBreak) + ZWSP + repeated("i", kMaxClustersWithoutBreak) +
               ZWSP + "ii"},
      Case{"clusters_are_counted_not_characters", repeated("e\u0301", kMaxClustersWithoutBreak + 1),
           repeated("e\u0301", kMaxClustersWithoutBreak) + ZWSP + "e\u0301"},
      Case{"each_link_of_a_joined_chain_counts",
           repeated("\U0001F600\u200D\U0001F600", kMaxClustersWithoutBreak / 2 + 1),
           repeated("\U0001F600\u200D\U0001F600", kMaxClustersWithoutBreak / 2) + ZWSP +
               "\U0001F600\u200D\U0001F600"},
      Case{"emoji_sequences_stay_whole", repeated("\u2764\uFE0F", kMaxClustersWithoutBreak + 1),
           repeated("\u2764\uFE0F", kMaxClustersWithoutBreak) + ZWSP + "\u2764\uFE0F"},
      Case{"the_isolates_do_not_count", repeated("\u05D0", kMaxClustersWithoutBreak + 1),
           repeated("\u05D0", kMaxClustersWithoutBreak) + ZWSP + "\u05D0", true},
      Case{"a_break_may_go_before_a_no_break_space", UNBROKEN + "\u00A0x",
           UNBROKEN + ZWSP + "\u00A0x"},
      Case{"a_break_may_go_before_an_invisible_blank", UNBROKEN + "\u2060x",
           UNBROKEN + ZWSP + "\u2060x"},
      Case{"no_break_spaces_between_letters_cannot_hold_a_run_together",
           repeated("a\u00A0", kMaxClustersWithoutBreak / 2 + 1),
           repeated("a\u00A0", kMaxClustersWithoutBreak / 2) + ZWSP + "a\u00A0"},
      Case{"a_break_may_go_before_a_bidi_mark", UNBROKEN + "\u200Fb",
           UNBROKEN + ZWSP + "\u200Fb", true},
      Case{"marks_after_a_format_character_count_as_a_cluster_of_their_own",
           repeated("a\u2060\u0301", kMaxClustersWithoutBreak / 3 + 1),
           repeated("a\u2060\u0301", kMaxClustersWithoutBreak / 3) + ZWSP + "a\u2060\u0301"},
      Case{"a_bidi_control_carrying_a_mark_takes_no_break", UNBROKEN + "\u2066\u034F x",
           UNBROKEN + "\u2066\u034F x\u2069", true},
      Case{"other_spaces_do_not_count_as_breaks", repeated("\u05D0\u2003", 13),
           repeated("\u05D0\u2003", 12) + ZWSP + "\u05D0\u2003", true},
      Case{"no_break_goes_before_a_space_that_carries_a_mark", UNBROKEN + " \u0360ab",
           UNBROKEN + " \u0360" + ZWSP + "ab"},
      Case{"spaced_words_are_kept", repeated("Lab 3 ", 20), repeated("Lab 3 ", 20)},
      // A space beside some punctuation allows no break either.
      Case{"a_space_before_a_closing_bracket_is_no_break", repeated("ab )", 7),
           repeated("ab )", 6) + ZWSP + "ab )"},
      Case{"a_space_after_an_opening_bracket_is_no_break", repeated("( ab", 7),
           repeated("( ab", 6) + ZWSP + "( ab"},
      Case{"a_space_before_a_full_stop_is_no_break", repeated("a .", 9),
           repeated("a .", 8) + ZWSP + "a ."},
      Case{"spaces_between_full_stops_are_no_break", repeated(". ", 13),
           repeated(". ", 12) + ZWSP + ". "},
      Case{"a_zero_width_space_is_a_break_beside_anything",
           repeated(")" + ZWSP + "(", 13) + ZWSP + UNBROKEN,
           repeated(")" + ZWSP + "(", 13) + ZWSP + UNBROKEN},
  };
}

}  // namespace scanner::text
