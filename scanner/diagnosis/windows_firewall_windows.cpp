#include "diagnosis/windows_firewall.h"

namespace scanner {

Expected<WindowsFirewallView> readWindowsFirewall() { return Failure{"not read yet"}; }

}  // namespace scanner
