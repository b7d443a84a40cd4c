// ufw, the firewall of Ubuntu and its family: whether it is on, from its
// configuration file, which every user may read (its rules are root's).
#pragma once

#include <string>
#include <string_view>

namespace scanner {

// Where ufw keeps whether it is on.
inline constexpr const char* kUfwConfiguration = "/etc/ufw/ufw.conf";

// Whether ufw's configuration text turns it on (a line ENABLED=yes).
bool ufwEnabled(std::string_view configuration);

// Whether the ufw configuration at `path` turns it on; false when it cannot be read.
bool ufwEnabledAt(const std::string& path);

}  // namespace scanner
