#include "diagnosis/macos_version.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

TEST(MacosMajorFromDarwin, EachReleaseItsVersion) {
  struct Case {
    const char* release;
    int major;  // 0: not read
  };
  const Case cases[] = {{"20.6.0", 11}, {"21.1.0", 12}, {"22.0.0", 13}, {"23.4.0", 14},
                        {"24.1.0", 15}, {"25.0.0", 26}, {"19.6.0", 0},  {"", 0},
                        {"x", 0}};
  for (const auto& c : cases) {
    const auto major = macosMajorFromDarwin(c.release);
    EXPECT_EQ(major ? major.value() : 0, c.major) << c.release;
  }
}

}  // namespace
}  // namespace scanner
