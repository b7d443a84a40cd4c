#include "display_text_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace scanner::text {
namespace {

const std::string FSI = "\u2068";
const std::string PDI = "\u2069";

class IsolatedForDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(IsolatedForDisplay, ShowsTheNameAsSafeText) {
  const DisplayCase& c = GetParam();
  EXPECT_EQ(isolatedForDisplay(c.name), c.isolated ? FSI + c.shown + PDI : c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, IsolatedForDisplay, testing::ValuesIn(displayCases()),
    [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace scanner::text
