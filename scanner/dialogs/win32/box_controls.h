// The ids of a box's controls, besides the buttons' IDOK and IDCANCEL, and
// the box's title bar.
#pragma once

#include "dialogs/application_id.h"

namespace scanner::dialogs {

// The title bar of every box: the program's name, as the Start menu shows it.
inline constexpr const wchar_t* kWindowTitle = kApplicationNameWide;

inline constexpr int kHeadlineId = 100;  // the headline: the box's title or the error text
inline constexpr int kMessageId = 101;   // the question's message
inline constexpr int kHintId = 102;      // the progress box's hint text, below the bar, hidden until set
inline constexpr int kBarId = 103;       // the progress box's marquee bar
inline constexpr int kIconId = 104;      // the error box's icon
inline constexpr int kPromptId = 105;    // the question's prompt after keys typed ahead; its room always kept
inline constexpr int kHintIconId = 106;  // the system's information icon beside the hint
inline constexpr int kCommandId = 107;   // the hint's command, a line a part, read-only and selectable
inline constexpr int kCopyId = 108;      // "Copy": puts the hint's command on the clipboard

}  // namespace scanner::dialogs
