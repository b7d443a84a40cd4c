// One box as a modeless dialog of the dialog manager on its box thread,
// served by the thread's own message loop: key and mouse messages pass
// keyKeptAway() and pointerKeptAway() before IsDialogMessageW acts on them,
// so a box can keep a key or a click from its controls. The box is made hidden, laid out, then shown by present().
#pragma once

#include <windows.h>

#include "dialogs/win32/dialog_template.h"
#include "system/failure.h"

namespace scanner::dialogs {

class BoxWindow {
 public:
  virtual ~BoxWindow() = default;

  // Makes the box from `dialog` on this thread, serves it until end() and
  // returns the result given to end(), or why the box could not be made.
  // One box a thread.
  Expected<int> run(const DialogTemplate& dialog);

  // Asks the box's own thread, from any thread, to call requested() soon.
  static void postRequest(HWND box);

 protected:
  // WM_INITDIALOG: the box exists, hidden, with its controls; it lays itself out.
  virtual void created(HWND box) = 0;
  // Right after created(): the box shows itself (it is in the loop's hands then).
  virtual void present(HWND box) = 0;
  // A command (WM_COMMAND's id) from a control, the dialog keys or the close button.
  virtual void command(HWND box, int id) = 0;
  // Each time the box becomes the active window (true when handled: the
  // dialog manager then does not put the focus back), and stops being it.
  virtual bool activated(HWND) { return false; }
  virtual void deactivated(HWND) {}
  // A key message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP) about
  // to reach the box: true keeps it away.
  virtual bool keyKeptAway(HWND, const MSG&) { return false; }
  // A mouse message (moves, button presses and releases, in the client
  // area or not) about to reach the box or a control: true keeps it away.
  virtual bool pointerKeptAway(HWND, const MSG&) { return false; }
  // The box itself got the keyboard focus: true keeps it there, where the
  // dialog manager would pass it on to a control.
  virtual bool keepsFocus(HWND) { return false; }
  // Whether the box has a default button now: false answers DM_GETDEFID
  // with none.
  virtual bool hasDefault(HWND) { return true; }
  // A timer set with setTimer has run out.
  virtual void timer(HWND, UINT_PTR) {}
  // After postRequest(), on the box's thread.
  virtual void requested(HWND) {}
  // The box moved to a monitor of another DPI: `suggested` is where Windows
  // proposes to put it. The box lays itself out again.
  virtual void dpiChanged(HWND box, const RECT& suggested) = 0;
  // WM_CTLCOLORSTATIC for `control`: the brush to paint it with, or null
  // for the dialog's own.
  virtual HBRUSH staticColours(HWND, HDC, HWND) { return nullptr; }
  // The box is being destroyed.
  virtual void destroyed(HWND) {}

  // Ends the loop with `result`, destroying the box (DestroyWindow, as a
  // modeless dialog ends).
  void end(HWND box, int result);

  // Starts (or restarts) a one-off timer on `box`; ids from 1 to 99.
  static void setTimer(HWND box, UINT_PTR id, UINT milliseconds);

 private:
  static INT_PTR CALLBACK dialogProcedure(HWND, UINT, WPARAM, LPARAM);
  INT_PTR handle(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

  bool ended_ = false;
  int result_ = 0;
};

}  // namespace scanner::dialogs
