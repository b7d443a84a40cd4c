// The macOS major version (11, 12, ... 15, 26) from the Darwin kernel's
// release as uname(3) gives it ("24.1.0"): macOS 11 is Darwin 20, each
// later major version one more, and macOS 26 is Darwin 25.
#pragma once

#include <string_view>

#include "system/failure.h"

namespace scanner {

Expected<int> macosMajorFromDarwin(std::string_view release);

}  // namespace scanner
