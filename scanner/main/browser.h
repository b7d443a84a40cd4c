// The browser launcher: opens a discovered instance's web page.
#pragma once

#include <string>

#include "discovery/sync_message.h"

namespace scanner {

// The instance's web page: "http://" and the dotted-decimal address.
std::string instanceUrl(const Ipv4Address& address);

// Starts the URL opener on the instance's page without waiting for it; if it
// cannot be started, shows "Error opening browser: ..." and returns once the
// user has dismissed that.
void openBrowser(const Ipv4Address& address);

}  // namespace scanner
