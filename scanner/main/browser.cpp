#include "main/browser.h"

#include "dialogs/dialogs.h"
#include "system/process.h"

namespace scanner {

std::string instanceUrl(const Ipv4Address& address) { return "http://" + dottedDecimal(address); }

std::vector<std::string> openerCommand(const Ipv4Address& address) {
  return {kUrlOpener, instanceUrl(address)};
}

void openBrowser(const Ipv4Address& address) {
  if (const auto failure = startDetached(openerCommand(address))) {
    dialogs::showError("Error opening browser: " + failure->text);
  }
}

}  // namespace scanner
