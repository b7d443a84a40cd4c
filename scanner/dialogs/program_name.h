// The program's own name, as the desktop and its accessibility tools see it.
#pragma once

namespace scanner::dialogs {

inline constexpr const char* kProgramName = "halcyonix-scanner";

}  // namespace scanner::dialogs
