#include "main/browser.h"

#include "dialogs/dialogs.h"
#include "main/url_opener.h"

namespace scanner {

std::string instanceUrl(const Ipv4Address& address) { return "http://" + dottedDecimal(address); }

void openBrowser(const Ipv4Address& address) {
  if (const auto failure = startUrlOpener(instanceUrl(address))) {
    dialogs::showError("Error opening browser: " + failure->text);
  }
}

}  // namespace scanner
