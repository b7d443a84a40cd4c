#include "diagnosis/hints.h"

namespace scanner {

std::string hintText(Hint hint) {
  switch (hint) {
    case Hint::NotConnected:
      return "This computer is not connected to a network, so no announcement on UDP port 38733 "
             "can reach it. Connect it to the network the Halcyonix instance is on.";
    case Hint::FirewalldBlocks:
      return "The firewall (firewalld) blocks UDP port 38733, where instances announce "
             "themselves. To let them in, run: sudo firewall-cmd --permanent "
             "--add-service=halcyonix-scanner && sudo firewall-cmd --reload";
    case Hint::UfwOn:
      return "The firewall (ufw) is on and may block UDP port 38733, where instances announce "
             "themselves. If you have not allowed it yet, run: sudo ufw allow halcyonix-scanner";
    case Hint::WindowsPublicNetwork:
      return "Windows Firewall blocks UDP port 38733 on public networks. If this is your own "
             "network, set its network profile to \"Private network\" in Settings › Network & "
             "internet; otherwise ask your administrator.";
    case Hint::WindowsFirewallBlocks:
      return "Windows Firewall does not let in UDP port 38733 for Halcyonix Scanner. Install the "
             "scanner to add its firewall rule, or ask your administrator to allow it.";
    case Hint::LocalNetworkDenied:
      return "Halcyonix Scanner may not use the local network, so announcements on UDP port "
             "38733 cannot reach it. Turn it on in System Settings › Privacy & Security › Local "
             "Network › Halcyonix Scanner.";
    case Hint::General:
      break;
  }
  return "No instance has announced itself yet. Check that the Halcyonix instance is switched "
         "on and on this network, and that no firewall blocks UDP port 38733.";
}

}  // namespace scanner
