// The standard error stream, for the one report the program ever writes there.
#pragma once

#include <string_view>

namespace scanner {

// Writes `text` to the process's standard error stream, if it has one; a
// program started without one (a Windows GUI program from the desktop)
// writes nothing. Never fails visibly.
void writeToStandardError(std::string_view text);

}  // namespace scanner
