// What the progress box says when no announcement has been heard for a
// while: the most likely reason, and what to do about it.
#pragma once

#include <chrono>
#include <string>

namespace scanner {

// The likely reasons, most specific first.
enum class Hint {
  NotConnected,         // no IPv4 interface but loopback is up
  FirewalldBlocks,      // firewalld runs and lets nothing in on the sync port
  UfwOn,                // ufw is on; its rules are not readable without root
  WindowsPublicNetwork, // Windows Firewall is on and the network counts as public
  WindowsFirewallBlocks,// Windows Firewall is on and lets nothing in for the scanner
  LocalNetworkDenied,   // macOS refused the scanner local network access
  General,              // nothing specific found
};

// The hint's fixed English text: one or two short sentences.
std::string hintText(Hint hint);

// How long the progress box waits in silence before it shows a hint, and
// how often the hint is worked out again while the silence lasts.
inline constexpr std::chrono::seconds kSilenceHintDelay{SCANNER_SILENCE_HINT_SECONDS};

}  // namespace scanner
