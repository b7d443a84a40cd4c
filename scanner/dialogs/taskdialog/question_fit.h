// The question's message as the Task Dialog shows it, with the name
// shortened (shortenedToFit) where the whole message would not fit the room
// the work area gives it. Measured with DrawTextW in the fonts a Task Dialog
// draws its message in, the way a static text control wraps it.
#pragma once

#include <windows.h>

#include <string>

#include "dialogs/dialogs.h"

namespace scanner::dialogs {

// The room for the message, in pixels: a width every line must keep within
// (a word wider than it would be cut off at the box's edge) and a height.
struct MessageRoom {
  LONG width = 0;
  LONG height = 0;
};

// The room on the monitor `monitor`: the message may take at most 40 % of
// the work area's width and height, so that the headline, both buttons and
// the frame stay on screen too, also at twice the text size.
MessageRoom messageRoom(HMONITOR monitor);

// The message of `question`, its name shortened until the message fits `room`.
std::wstring fittedQuestionMessage(const Question& question, MessageRoom room);

// For a box already laid out: the message of `question`, its name shortened
// until the message, in the font of `label` (the static text control that
// shows it), keeps within the label's width and `height`; empty when the
// message shown there already fits.
std::wstring refittedQuestionMessage(const Question& question, HWND label, LONG height);

}  // namespace scanner::dialogs
