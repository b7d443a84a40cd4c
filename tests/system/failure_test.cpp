#include "system/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "built_locale.h"

namespace scanner {
namespace {

// A German locale in Latin-1, built for the test.
class Latin1Locale : public testing::Test {
 protected:
  void SetUp() override {
    if (!locale_.ready()) GTEST_SKIP() << "cannot build a de_DE.ISO-8859-1 locale";
  }
  test_support::BuiltLocale locale_{"de_DE", "ISO-8859-1", "de_DE.ISO-8859-1"};
};

TEST_F(Latin1Locale, ErrorTextsAreUtf8InTheLocalesLanguage) {
  EXPECT_EQ(errorText(EINVAL), "Das Argument ist ungültig");
}

TEST(ErrorText, IsTheSystemsTextInTheCLocale) {
  EXPECT_EQ(errorText(ENOENT), "No such file or directory");
}

}  // namespace
}  // namespace scanner
