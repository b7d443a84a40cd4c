#include "discovery/broadcast.h"

#include <gtest/gtest.h>

#include <string>

namespace scanner {
namespace {

using namespace std::string_literals;

struct Case {
  const char* what;
  std::string payload;
  std::string name;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ParseBroadcast : public testing::TestWithParam<Case> {};

TEST_P(ParseBroadcast, ReadsTheFirstLnLine) {
  EXPECT_EQ(parseBroadcast(GetParam().payload), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, ParseBroadcast,
    testing::Values(
        Case{"ln_then_other_key", "LN=Lab 3\nIP=10.0.0.1", "Lab 3"},
        Case{"other_key_then_ln_with_final_newline", "ID=7\nLN=Lab 3\n", "Lab 3"},
        Case{"only_first_equals_splits", "LN=a=b", "a=b"},
        Case{"empty_value_is_not_unknown", "LN=", ""},
        Case{"first_match_wins", "LN=first\nLN=second", "first"},
        Case{"key_is_case_sensitive", "ln=x", "<unknown>"},
        Case{"space_before_key", " LN=x", "<unknown>"},
        Case{"space_after_key", "LN =x", "<unknown>"},
        Case{"bare_key_without_equals", "LN", "<unknown>"},
        Case{"bare_key_then_real_line", "LN\nLN=real", "real"},
        Case{"carriage_return_is_kept", "LN=x\r\n", "x\r"},
        Case{"carriage_return_is_no_separator", "A=1\rLN=x", "<unknown>"},
        Case{"value_keeps_spaces", "LN=  padded  ", "  padded  "},
        Case{"bytes_that_are_no_text", "LN=\xff\xfe\x80ok\xc3", "\xff\xfe\x80ok\xc3"},
        Case{"nul_bytes_are_carried", "LN=a\0b\nX=1"s, "a\0b"s},
        Case{"one_byte_payload", "x", "<unknown>"},
        Case{"lone_line_feed", "\n", "<unknown>"},
        Case{"lone_equals", "=", "<unknown>"},
        Case{"empty_key", "=LN", "<unknown>"},
        Case{"word_hello", "hello", "<unknown>"},
        Case{"empty_lines_between", "\n\nLN=late\n\n", "late"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace scanner
