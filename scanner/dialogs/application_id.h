// The program's identity on the desktop: its launcher, icon and metainfo
// carry the same ID, so the desktop matches the boxes to them.
#pragma once

namespace scanner::dialogs {

inline constexpr const char* kApplicationId = "org.halcyonix.Scanner";
// The name people read: in window switchers and from screen readers.
inline constexpr const char* kApplicationName = "Halcyonix Scanner";

}  // namespace scanner::dialogs
