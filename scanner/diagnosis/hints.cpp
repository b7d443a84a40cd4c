#include "diagnosis/hints.h"

#include <algorithm>

namespace scanner {

namespace {

// `word` as the shell takes it literally: as it is when it holds nothing the
// shell reads specially, else in single quotes.
std::string shellWord(const std::string& word) {
  const bool plain = !word.empty() && std::ranges::all_of(word, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '/';
  });
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string firewalldCommand(const Hint& hint) {
  const std::string opening =
      hint.packaged ? "--add-service=halcyonix-scanner" : "--add-port=38733/udp";
  std::string command;
  for (const auto& zone : hint.zones) {
    command += "sudo firewall-cmd --permanent --zone=" + shellWord(zone) + " " + opening + " && ";
  }
  if (hint.zones.empty()) command += "sudo firewall-cmd --permanent " + opening + " && ";
  return command + "sudo firewall-cmd --reload";
}

}  // namespace

bool isCertain(Cause cause) {
  return cause == Cause::NotConnected || cause == Cause::LocalNetworkAsking ||
         cause == Cause::LocalNetworkDenied;
}

HintMessage hintMessage(const Hint& hint) {
  switch (hint.cause) {
    case Cause::NotConnected:
      return {"This computer is not connected to a network, so no announcement on UDP port 38733 "
              "can reach it. Connect it to the network the Halcyonix instance is on.",
              ""};
    case Cause::FirewalldBlocks:
      return {"The firewall (firewalld) blocks UDP port 38733, where instances announce "
              "themselves. To let them in, run:",
              firewalldCommand(hint)};
    case Cause::UfwOn:
      return {"The firewall (ufw) is on and may block UDP port 38733, where instances announce "
              "themselves. If you have not allowed it yet, run:",
              hint.packaged ? "sudo ufw allow halcyonix-scanner" : "sudo ufw allow 38733/udp"};
    case Cause::WindowsPublicNetwork:
      return {"Windows Firewall blocks UDP port 38733 on public networks, and one of your "
              "networks counts as public. If it is your own network, set its network profile to "
              "\"Private network\" in Settings › Network & internet; otherwise ask your "
              "administrator.",
              ""};
    case Cause::WindowsFirewallBlocksScanner:
      return {"Windows Firewall has a rule that blocks Halcyonix Scanner (made when its first "
              "question was answered No or cancelled). An administrator can remove it in Windows "
              "Security › Firewall & network protection › Advanced settings › Inbound Rules.",
              ""};
    case Cause::WindowsFirewallBlocks:
      return {"Windows Firewall does not let in UDP port 38733 for Halcyonix Scanner. Install the "
              "scanner to add its firewall rule, or ask your administrator to allow it.",
              ""};
    case Cause::LocalNetworkAsking:
      return {"Announcements on UDP port 38733 cannot reach Halcyonix Scanner yet. When macOS "
              "asks, click Allow; if you refused before, turn it on in System Settings › Privacy "
              "& Security › Local Network.",
              ""};
    case Cause::LocalNetworkDenied:
      // Before macOS 15 there is no such setting: the refusal is a VPN or a
      // network filter; from 15 it is either.
      if (!hint.privacySetting) {
        return {"A VPN or network filter on this Mac blocks the local network, so announcements "
                "on UDP port 38733 cannot reach Halcyonix Scanner. Let it allow local traffic, "
                "or turn it off.",
                ""};
      }
      return {"Halcyonix Scanner may not use the local network, so announcements on UDP port "
              "38733 cannot reach it. Turn it on in System Settings › Privacy & Security › Local "
              "Network next to Halcyonix Scanner, or next to the app you started it from (for "
              "example your terminal). A VPN on this Mac can block the local network too.",
              ""};
    case Cause::General:
      break;
  }
  return {"No instance has announced itself yet. Check that the Halcyonix instance is switched "
          "on and on this network, and that no firewall blocks UDP port 38733.",
          ""};
}

}  // namespace scanner
