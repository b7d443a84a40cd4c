// Starting other programs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "discovery/failure.h"

namespace scanner {

// Starts `argv[0]`, found through PATH, with exactly `argv` as its arguments,
// the program's environment, its standard streams on the null device and no
// other descriptor of ours, in a session of its own so that it outlives the
// program. Does not wait for it. Returns why it could not be started.
std::optional<Failure> startDetached(const std::vector<std::string>& argv);

}  // namespace scanner
