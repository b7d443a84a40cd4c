#include "main/browser.h"

#include "dialogs/dialogs.h"
#include "main/url_opener.h"

namespace scanner {

std::string instanceUrl(const Ipv4Address& address) { return "http://" + dottedDecimal(address); }

std::optional<std::string> openerFailure(const OpenerEnd& end, std::string_view url) {
  const std::string& name = end.opener;
  const std::string without = " without opening " + std::string(url);
  switch (end.kind) {
    case OpenerEnd::Kind::Running:
      return std::nullopt;
    case OpenerEnd::Kind::NotStarted:
      return end.reason + " (" + std::string(url) + " not opened)";
    case OpenerEnd::Kind::Exited:
      if (end.number == 0) return std::nullopt;
      return name + " exited with status " + std::to_string(end.number) + without;
    case OpenerEnd::Kind::Signalled:
      return name + " was ended by signal " + std::to_string(end.number) +
                     (end.reason.empty() ? "" : " (" + end.reason + ")") + without;
  }
  return std::nullopt;
}

void openBrowser(const Ipv4Address& address) {
  const std::string url = instanceUrl(address);
  if (const auto failure = openerFailure(openUrl(url), url)) {
    dialogs::showError("Error opening browser: " + *failure);
  }
}

}  // namespace scanner
