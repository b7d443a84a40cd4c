// What the progress box says when no announcement has been heard for a
// while: the most likely reason, and what to do about it.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace scanner {

// The likely reasons, most specific first.
enum class Cause {
  NotConnected,         // no IPv4 interface but loopback is up
  LocalNetworkAsking,   // macOS refused a probe while it may still be asking the user (15 and later)
  LocalNetworkDenied,   // macOS refuses the scanner local network access
  FirewalldBlocks,      // firewalld runs and a zone of a connected interface lets nothing in on the sync port
  UfwOn,                // ufw is on; its rules are not readable without root
  WindowsPublicNetwork, // Windows Firewall is on for a current network that counts as public, and keeps them out there
  WindowsFirewallBlocksScanner, // Windows Firewall has an inbound block rule for the scanner
  WindowsFirewallBlocks,// Windows Firewall is on and lets nothing in for the scanner
  General,              // nothing specific found
};

// Whether `cause` is a fact rather than a guess: it is shown as soon as it
// is seen, and goes as soon as it is no longer true.
bool isCertain(Cause cause);

// A reason with what its remedy needs to name.
struct Hint {
  Hint() = default;
  Hint(Cause cause, std::vector<std::string> zones = {}, bool packaged = true)  // NOLINT: a cause is a hint
      : cause(cause), zones(std::move(zones)), packaged(packaged) {}

  Cause cause = Cause::General;
  std::vector<std::string> zones;  // firewalld: the zones that block, in the order found
  bool packaged = true;            // firewalld's service or ufw's profile of the scanner is installed
  bool privacySetting = true;      // macOS has the Local Network privacy setting (15 and later)

  friend bool operator==(const Hint&, const Hint&) = default;
};

// A hint as the box shows it: one or two short sentences, and the command
// that mends it on a line of its own (empty when there is none).
struct HintMessage {
  std::string text;
  std::string command;

  friend bool operator==(const HintMessage&, const HintMessage&) = default;
};

// The hint's English message; commands name the zones and the service or
// profile when installed, else the port.
HintMessage hintMessage(const Hint& hint);

// How long the progress box waits in silence before it shows a guess, and
// how often the guess is worked out again while the silence lasts.
inline constexpr std::chrono::seconds kSilenceHintDelay{SCANNER_SILENCE_HINT_SECONDS};

}  // namespace scanner
