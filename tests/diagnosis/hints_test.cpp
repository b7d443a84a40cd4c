#include "diagnosis/hints.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

constexpr Hint kEveryHint[] = {Hint::NotConnected,          Hint::FirewalldBlocks,
                               Hint::UfwOn,                 Hint::WindowsPublicNetwork,
                               Hint::WindowsFirewallBlocks, Hint::LocalNetworkDenied,
                               Hint::General};

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every hint is about the firewall or the network, and names the port.
TEST(HintText, EveryHintNamesTheUdpPort) {
  for (const Hint hint : kEveryHint) {
    EXPECT_TRUE(holds(hintText(hint), "UDP port 38733")) << hintText(hint);
  }
}

TEST(HintText, NamesTheRemedyExactly) {
  struct Case {
    Hint hint;
    const char* remedy;
  };
  const Case cases[] = {
      {Hint::FirewalldBlocks,
       "sudo firewall-cmd --permanent --add-service=halcyonix-scanner && sudo firewall-cmd --reload"},
      {Hint::UfwOn, "sudo ufw allow halcyonix-scanner"},
      {Hint::UfwOn, "If you have not allowed it yet"},
      {Hint::WindowsPublicNetwork, "\"Private network\""},
      {Hint::LocalNetworkDenied, "System Settings › Privacy & Security › Local Network"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(holds(hintText(c.hint), c.remedy)) << hintText(c.hint);
  }
}

TEST(HintText, EachHintHasATextOfItsOwn) {
  for (const Hint one : kEveryHint) {
    for (const Hint other : kEveryHint) {
      if (one != other) {
        EXPECT_NE(hintText(one), hintText(other));
      }
    }
  }
}

}  // namespace
}  // namespace scanner
