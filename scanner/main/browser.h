// The browser launcher: opens a discovered instance's web page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "discovery/sync_message.h"
#include "main/url_opener.h"

namespace scanner {

// The instance's web page: "http://" and the dotted-decimal address.
std::string instanceUrl(const Ipv4Address& address);

// What the user is told when the opener stood as `end` after it was handed
// `url`: nothing when it runs or exited with 0; else what happened, with the
// address, e.g. "xdg-open exited with status 3 without opening http://10.0.0.7".
std::optional<std::string> openerFailure(const OpenerEnd& end, std::string_view url);

// Hands the instance's page to the URL opener (url_opener.h); if the opener
// cannot be started or fails within its bound, shows "Error opening browser:
// ..." with what happened and the page's address, and returns once the user
// has dismissed that.
void openBrowser(const Ipv4Address& address);

}  // namespace scanner
