// The desktop's URL opener: the system's way to show a URL in the user's
// default browser. One implementation file per platform.
#pragma once

#include <optional>
#include <string>

#include "system/failure.h"

namespace scanner {

// Hands `url` to the desktop's URL opener and returns without waiting for the
// browser; nothing of the program's is inherited by what it starts. Returns
// why the opener could not be started, or nothing once it has been.
std::optional<Failure> startUrlOpener(const std::string& url);

}  // namespace scanner
