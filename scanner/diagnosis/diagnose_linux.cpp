#include "diagnosis/diagnose.h"

#include "diagnosis/decide.h"
#include "diagnosis/firewalld.h"
#include "diagnosis/interfaces.h"
#include "diagnosis/ufw.h"

namespace scanner {

void prepareDiagnosis() {}

Hint diagnoseCertain() {
  Findings findings;
  findings.interfaces = ipv4Interfaces();
  return decide(findings);
}

Hint diagnose(std::chrono::steady_clock::time_point deadline) {
  Findings findings;
  findings.interfaces = ipv4Interfaces();
  findings.ufwEnabled = ufwEnabledAt(kUfwConfiguration);
  findings.ufwProfileInstalled = ufwProfileInstalledIn(kUfwProfiles);
  if (findings.interfaces) {
    std::vector<std::string> names;
    for (const auto& interface : findings.interfaces.value()) names.push_back(interface.name);
    findings.firewalld = readFirewalld(names, deadline);
  }
  return decide(findings);
}

}  // namespace scanner
