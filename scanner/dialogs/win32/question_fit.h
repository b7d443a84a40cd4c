// The question's message with the name shortened (shortenedToFit) where the
// whole message would not fit the room the box's work area gives it,
// measured in the message control's font as the control wraps it.
#pragma once

#include <windows.h>

#include <string>

#include "dialogs/dialogs.h"
#include "dialogs/win32/box_layout.h"

namespace scanner::dialogs {

// The message of `question`, its name shortened until the message, wrapped
// in `font` at `room.width`, keeps within `room` (no line wider, no more
// height).
std::wstring fittedQuestionMessage(const Question& question, HFONT font, TextRoom room);

}  // namespace scanner::dialogs
