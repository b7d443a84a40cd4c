#include "diagnosis/hints.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

constexpr Cause kEveryCause[] = {Cause::NotConnected,          Cause::LocalNetworkAsking,
                                 Cause::LocalNetworkDenied,
                                 Cause::FirewalldBlocks,       Cause::UfwOn,
                                 Cause::WindowsPublicNetwork,  Cause::WindowsFirewallBlocks,
                                 Cause::WindowsFirewallBlocksScanner,
                                 Cause::General};

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every hint is about the firewall or the network, and names the port; a
// block rule of the firewall's for the program names the program instead.
TEST(HintMessage, EveryHintNamesTheUdpPort) {
  for (const Cause cause : kEveryCause) {
    if (cause == Cause::WindowsFirewallBlocksScanner) continue;
    EXPECT_TRUE(holds(hintMessage({cause}).text, "UDP port 38733")) << hintMessage({cause}).text;
  }
}

TEST(HintMessage, EachHintHasATextOfItsOwn) {
  for (const Cause one : kEveryCause) {
    for (const Cause other : kEveryCause) {
      if (one != other) {
        EXPECT_NE(hintMessage({one}), hintMessage({other}));
      }
    }
  }
}

TEST(HintMessage, GivesTheExactCommandForTheZonesAndWhatIsInstalled) {
  struct Case {
    Hint hint;
    const char* command;
  };
  const Case cases[] = {
      {{Cause::FirewalldBlocks, {"home"}, true},
       "sudo firewall-cmd --permanent --zone=home --add-service=halcyonix-scanner && "
       "sudo firewall-cmd --reload"},
      {{Cause::FirewalldBlocks, {"public", "home"}, true},
       "sudo firewall-cmd --permanent --zone=public --add-service=halcyonix-scanner && "
       "sudo firewall-cmd --permanent --zone=home --add-service=halcyonix-scanner && "
       "sudo firewall-cmd --reload"},
      {{Cause::FirewalldBlocks, {"public"}, false},
       "sudo firewall-cmd --permanent --zone=public --add-port=38733/udp && sudo firewall-cmd --reload"},
      {{Cause::FirewalldBlocks, {"my zone's"}, true},
       "sudo firewall-cmd --permanent --zone='my zone'\\''s' --add-service=halcyonix-scanner && "
       "sudo firewall-cmd --reload"},
      {{Cause::UfwOn, {}, true}, "sudo ufw allow halcyonix-scanner"},
      {{Cause::UfwOn, {}, false}, "sudo ufw allow 38733/udp"},
      {{Cause::NotConnected}, ""},
      {{Cause::WindowsPublicNetwork}, ""},
      {{Cause::LocalNetworkDenied}, ""},
      {{Cause::General}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hintMessage(c.hint).command, c.command);
  }
}

TEST(HintMessage, NamesTheRemedyInTheText) {
  struct Case {
    Cause cause;
    const char* remedy;
  };
  const Case cases[] = {
      {Cause::FirewalldBlocks, "To let them in, run:"},
      {Cause::UfwOn, "If you have not allowed it yet, run:"},
      {Cause::WindowsPublicNetwork, "\"Private network\""},
      {Cause::WindowsPublicNetwork, "one of your networks counts as public"},
      {Cause::WindowsFirewallBlocksScanner,
       "Windows Firewall has a rule that blocks Halcyonix Scanner (made when its first question "
       "was answered No or cancelled). An administrator can remove it in Windows Security › "
       "Firewall & network protection › Advanced settings › Inbound Rules."},
      {Cause::LocalNetworkDenied, "System Settings › Privacy & Security › Local Network"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(holds(hintMessage({c.cause}).text, c.remedy)) << hintMessage({c.cause}).text;
  }
}

// Asking is not refusing; the privacy setting is named only where macOS has
// it (15 and later), with the VPN as the other cause; before 15 the refusal
// is a VPN or network filter.
TEST(HintMessage, LocalNetworkAsWhatMacosDoes) {
  Hint older{Cause::LocalNetworkDenied};
  older.privacySetting = false;
  struct Case {
    Hint hint;
    std::vector<const char*> says;
    std::vector<const char*> never;
  };
  const Case cases[] = {
      {{Cause::LocalNetworkAsking},
       {"When macOS asks, click Allow; if you refused before, turn it on in System Settings › "
        "Privacy & Security › Local Network"},
       {"may not"}},
      {{Cause::LocalNetworkDenied},
       {"may not use the local network", "Local Network next to Halcyonix Scanner, or next to the "
        "app you started it from (for example your terminal)", "VPN"},
       {}},
      {older, {"A VPN or network filter on this Mac blocks the local network"},
       {"System Settings", "System Preferences", "Privacy"}},
  };
  for (const auto& c : cases) {
    const std::string text = hintMessage(c.hint).text;
    for (const char* part : c.says) EXPECT_TRUE(holds(text, part)) << text;
    for (const char* part : c.never) EXPECT_FALSE(holds(text, part)) << text;
    EXPECT_TRUE(isCertain(c.hint.cause));
  }
}

}  // namespace
}  // namespace scanner
