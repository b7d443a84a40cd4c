// Where a box goes on a desktop of several monitors: the first box of a run
// on the monitor under the pointer when it is made (where the user started
// the program, MonitorFromPoint), every later box on the monitor of that
// first box (the progress box), where it is now or was last; each one
// centred in that monitor's work area.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace scanner::dialogs {

// One monitor as GetMonitorInfoW gives it: the whole of it and its work
// area (without the taskbar and docked bars).
struct MonitorAreas {
  RECT monitor{};
  RECT work{};
};

// The work area a box goes to. `monitors` lists the primary monitor first;
// `anchor` is the first box's window, if this is a later box; `pointer`
// where the pointer was when the first box was made. As MonitorFromRect and
// MonitorFromPoint decide: the monitor that holds most of the anchor, else
// the nearest to it; the monitor under the pointer, else the primary one.
RECT workAreaFor(const std::vector<MonitorAreas>& monitors, const std::optional<RECT>& anchor,
                 POINT pointer);

// The top-left corner of a box of `size` centred in `work`; a box larger
// than the area keeps its top-left corner (and title bar) inside it.
POINT centredIn(const RECT& work, SIZE size);

// Moves `box` (hidden, not yet laid out) to the work area it belongs in,
// which also gives it that monitor's DPI before it is laid out; the first
// box of the run becomes the anchor of the later ones.
void moveToItsMonitor(HWND box);

// Centres `box` in the work area it belongs in (see moveToItsMonitor).
void centreOnItsMonitor(HWND box);

// `box` is going: a later box goes where it was last, if it was the anchor.
void forgetBox(HWND box);

}  // namespace scanner::dialogs
