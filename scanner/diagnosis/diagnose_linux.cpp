#include "diagnosis/diagnose.h"

#include "diagnosis/firewalld.h"
#include "diagnosis/interfaces.h"
#include "diagnosis/ufw.h"

namespace scanner {

std::optional<Hint> prepareDiagnosis() { return std::nullopt; }

Hint diagnose() {
  if (const auto interfaces = ipv4Interfaces(); interfaces && !connectedToANetwork(interfaces.value())) {
    return Hint::NotConnected;
  }
  if (const auto firewalld = readFirewalld(); firewalld && firewalld.value() &&
                                              !firewalldLetsSyncIn(*firewalld.value())) {
    return Hint::FirewalldBlocks;
  }
  if (ufwEnabledAt(kUfwConfiguration)) return Hint::UfwOn;
  return Hint::General;
}

}  // namespace scanner
