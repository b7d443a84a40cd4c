// How the boxes meet Windows' foreground rules. Only the foreground process
// may give the foreground to a window of its own; the progress box is the
// program's only window, so once it is gone Windows activates another
// program's window and the question, shown after it, would open behind. A
// window of the program's own (the keeper: invisible, no taskbar button)
// takes the foreground as the progress box goes and keeps it until the next
// box is on screen. A box takes the foreground only when the user was with
// the scanner: it is the run's first box, a window of ours is in front, or
// the box just closed was; otherwise it is shown without activation and
// flashes its taskbar button until the user turns to it.
#pragma once

#include <windows.h>

namespace scanner::dialogs {

// Makes the keeper, titled with the program's name, on a thread of its own; optional, never blocks. Without
// it the boxes still follow the rule above, but the hand-over may lose the
// foreground where Windows holds it back.
void startForegroundKeeper();

// Before `box` goes away on close(): notes whether it is the foreground
// window, and if it is, gives the foreground to the keeper.
void handOverForeground(HWND box);

// Decided before a box is made: whether it is to take the foreground, and
// the window in front then, to be given the foreground back should the box
// take it anyway.
struct Presentation {
  bool takeForeground = false;
  HWND previous = nullptr;
};
Presentation choosePresentation();

// Shows `box`, laid out and still hidden: centred in the work area of its
// monitor, then in front, or shown without activation and flashing. Returns
// once the box is visible. The keeper stands down.
void presentBox(HWND box, const Presentation& presentation);

}  // namespace scanner::dialogs
