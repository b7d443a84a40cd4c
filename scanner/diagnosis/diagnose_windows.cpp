#include "diagnosis/diagnose.h"

#include "diagnosis/decide.h"
#include "diagnosis/interfaces.h"
#include "diagnosis/windows_firewall.h"

namespace scanner {

void prepareDiagnosis() {}

Hint diagnoseCertain() {
  Findings findings;
  findings.interfaces = ipv4Interfaces();
  return decide(findings);
}

// The firewall's COM interface is read in process and takes no time-out;
// it answers from the local policy store.
Hint diagnose(std::chrono::steady_clock::time_point /*deadline*/) {
  Findings findings;
  findings.interfaces = ipv4Interfaces();
  findings.windowsFirewall = readWindowsFirewall();
  return decide(findings);
}

}  // namespace scanner
