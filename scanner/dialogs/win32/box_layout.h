// Where a box's controls go, measured in their fonts at the box's DPI: the
// headline, then the message (when the box has one), the question's prompt
// (its room kept while it is hidden), the progress bar, the progress box's
// hint room, and the buttons at the bottom right, with the error icon to the
// left of the texts. The box's size follows its content, never the hint's:
// the hint room is as large as a long hint with a two-line command needs,
// whether a hint shows or not, so that the box keeps its size and its
// buttons their places when a hint comes, changes or goes.
#pragma once

#include <windows.h>

#include <string>

#include "dialogs/win32/box_fonts.h"

namespace scanner::dialogs {

// The room the work area of `box`'s monitor gives a box's texts: at most
// 40 % of its width and height, so that the headline, the buttons and the
// frame stay on screen too, also at twice the text size.
struct TextRoom {
  LONG width = 0;
  LONG height = 0;
};
TextRoom textRoom(HWND box, UINT dpi);

// The size of `text` in `font`, wrapped at `width` as a static text control
// wraps it (words that do not fit go to the next line, a word longer than a
// line is cut off at its edge).
SIZE wrappedTextSize(HFONT font, const std::wstring& text, LONG width);

// Gives every control of `box` its font from `fonts`, places them and sizes
// the box (without moving it) at `dpi`, the texts wrapped within `room.width`.
void layOutBox(HWND box, const BoxFonts& fonts, UINT dpi, TextRoom room);

// The width of the hint's information icon at `dpi`: the system's small icon size.
int hintIconSize(UINT dpi);

// Moves `box` to the middle of the work area it belongs in: the first box's
// monitor for a later box (dialogs/win32/box_placement.h).
void centreInWorkArea(HWND box);

}  // namespace scanner::dialogs
