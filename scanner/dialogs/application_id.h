// The program's identity on the desktop: its launcher, icon and metainfo
// carry the same ID, so the desktop matches the boxes to them.
#pragma once

namespace scanner::dialogs {

// Both set once, in the build (SCANNER_APP_ID and SCANNER_DISPLAY_NAME).
inline constexpr const char* kApplicationId = SCANNER_APP_ID;
// The name people read: in window switchers and from screen readers.
inline constexpr const char* kApplicationName = SCANNER_DISPLAY_NAME;
// The same name as a wide string, for Windows.
inline constexpr const wchar_t* kApplicationNameWide = L"" SCANNER_DISPLAY_NAME;

}  // namespace scanner::dialogs
