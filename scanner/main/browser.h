// The browser launcher: opens a discovered instance's web page.
#pragma once

#include <string>
#include <vector>

#include "discovery/sync_message.h"

namespace scanner {

// The desktop's command that opens a URL in the user's default browser.
#ifdef __APPLE__
inline constexpr const char* kUrlOpener = "open";
#else
inline constexpr const char* kUrlOpener = "xdg-open";
#endif

// The instance's web page: "http://" and the dotted-decimal address.
std::string instanceUrl(const Ipv4Address& address);

// The URL opener's command line for the instance's page.
std::vector<std::string> openerCommand(const Ipv4Address& address);

// Starts the URL opener on the instance's page without waiting for it; if it
// cannot be started, shows "Error opening browser: ..." and returns once the
// user has dismissed that.
void openBrowser(const Ipv4Address& address);

}  // namespace scanner
