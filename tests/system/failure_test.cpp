#include "system/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

namespace scanner {
namespace {

// A German locale in Latin-1, built for the test in a folder of its own.
class Latin1Locale : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/scanner-locale-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
    const std::string build =
        "localedef -i de_DE -f ISO-8859-1 " + folder_ + "/de_DE.ISO-8859-1 >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "cannot build a de_DE.ISO-8859-1 locale";
    ::setenv("LOCPATH", folder_.c_str(), 1);
    ::unsetenv("LANGUAGE");
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.ISO-8859-1"), nullptr);
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    if (!folder_.empty()) std::system(("rm -rf " + folder_).c_str());
  }
  std::string folder_;
};

TEST_F(Latin1Locale, ErrorTextsAreUtf8InTheLocalesLanguage) {
  EXPECT_EQ(errorText(EINVAL), "Das Argument ist ungültig");
}

TEST(ErrorText, IsTheSystemsTextInTheCLocale) {
  EXPECT_EQ(errorText(ENOENT), "No such file or directory");
}

}  // namespace
}  // namespace scanner
