#include "dialogs/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace scanner::dialogs {
namespace {

using namespace std::string_literals;

const std::string FSI = "\u2068";
const std::string PDI = "\u2069";

struct Case {
  const char* what;
  std::string name;
  std::string shown;  // between the isolating FSI ... PDI
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class IsolatedForDisplay : public testing::TestWithParam<Case> {};

TEST_P(IsolatedForDisplay, ShowsTheNameAsSafeText) {
  EXPECT_EQ(isolatedForDisplay(GetParam().name), FSI + GetParam().shown + PDI);
}

INSTANTIATE_TEST_SUITE_P(
    Names, IsolatedForDisplay,
    testing::Values(
        Case{"plain_text_is_kept", "Lab 3", "Lab 3"},
        Case{"empty_name", "", ""},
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
        Case{"overrides_stay_inside_the_isolate", "\u202Eevil", "\u202Eevil"},
        Case{"a_stray_closing_isolate_cannot_end_ours", "\u2069\u202Eevil", "\uFFFD\u202Eevil"},
        Case{"isolates_it_opens_are_closed", "\u2067abc\u2066", "\u2067abc\u2066" "\u2069\u2069"},
        Case{"balanced_isolates_are_kept", "\u2067a\u2069b", "\u2067a\u2069b"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace scanner::dialogs
