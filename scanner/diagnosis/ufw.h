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

// Where ufw's application profiles are kept; the scanner's package puts its own there.
inline constexpr const char* kUfwProfiles = "/etc/ufw/applications.d";

// Whether a profile file's text defines the scanner's profile (a section
// [halcyonix-scanner]).
bool ufwProfileDefined(std::string_view profiles);

// Whether a file in `directory` defines the scanner's profile; false when
// none can be read.
bool ufwProfileInstalledIn(const std::string& directory);

}  // namespace scanner
