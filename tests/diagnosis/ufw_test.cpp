#include "diagnosis/ufw.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace scanner {
namespace {

TEST(UfwEnabled, ReadsTheLastEnabledAssignment) {
  struct Case {
    const char* configuration;
    bool enabled;
  };
  const Case cases[] = {
      {"ENABLED=yes\n", true},
      {"ENABLED=no\n", false},
      {"", false},
      {"ENABLED=\"yes\"\n", true},
      {"ENABLED='yes'\n", true},
      {"ENABLED=\"no\"\n", false},
      {"ENABLED=\"yes'\n", false},
      {"# ENABLED=yes\nENABLED=no\n", false},
      {"# /etc/ufw/ufw.conf\n#\n\n# Set to yes to start on boot.\nENABLED=yes\n\nLOGLEVEL=low\n", true},
      {"LOGLEVEL=low\nNOT_ENABLED=yes\n", false},
      {"ENABLED=yes\nENABLED=no\n", false},
      {"ENABLED=no\nENABLED=yes", true},
      {"  ENABLED=yes  \r\n", true},
      {"ENABLED=YES\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufwEnabled(c.configuration), c.enabled) << '"' << c.configuration << '"';
  }
}

TEST(UfwEnabledAt, ReadsTheFileAndTakesAMissingOneAsOff) {
  const std::string path = ::testing::TempDir() + "ufw_enabled_at_test.conf";
  std::ofstream(path, std::ios::binary) << "LOGLEVEL=low\nENABLED=yes\n";
  EXPECT_TRUE(ufwEnabledAt(path));
  std::remove(path.c_str());
  EXPECT_FALSE(ufwEnabledAt(path));
  EXPECT_FALSE(ufwEnabledAt(::testing::TempDir() + "no-such-folder/ufw.conf"));
}

TEST(UfwProfileDefined, WantsTheScannersSection) {
  struct Case {
    const char* text;
    bool defined;
  };
  const Case cases[] = {
      {"[halcyonix-scanner]\ntitle=Halcyonix Scanner\nports=38733/udp\n", true},
      {"[OpenSSH]\nports=22/tcp\n\n  [halcyonix-scanner]  \nports=38733/udp\n", true},
      {"[OpenSSH]\nports=22/tcp\n", false},
      {"# [halcyonix-scanner]\n", false},
      {"[halcyonix-scanner-extra]\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufwProfileDefined(c.text), c.defined) << '"' << c.text << '"';
  }
}

TEST(UfwProfileInstalledIn, LooksThroughEveryFileOfTheFolder) {
  const std::string folder = ::testing::TempDir() + "ufw_profiles_test";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/openssh-server", std::ios::binary) << "[OpenSSH]\nports=22/tcp\n";
  EXPECT_FALSE(ufwProfileInstalledIn(folder));
  std::ofstream(folder + "/halcyonix-scanner", std::ios::binary) << "[halcyonix-scanner]\nports=38733/udp\n";
  EXPECT_TRUE(ufwProfileInstalledIn(folder));
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(ufwProfileInstalledIn(folder));
}

}  // namespace
}  // namespace scanner
