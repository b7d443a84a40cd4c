// One Task Dialog on its box thread, and what the box hears of its window
// beyond the Task Dialog's own notifications: that it is on screen, that it
// became or stopped being the active window, the thread's key messages and
// commands before the dialog acts on them, timers.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace scanner::dialogs {

class BoxRun {
 public:
  virtual ~BoxRun() = default;

  // Shows `config` and returns once the box is gone: the Task Dialog's
  // result and the pressed button in `button` (if not null). Its callback and
  // callback data are this run's. On the box's own thread, one box a thread.
  HRESULT run(TASKDIALOGCONFIG config, int* button);

  // Asks the box's own thread, from any thread, to call requested() soon.
  static void postRequest(HWND box);

 protected:
  // The Task Dialog's notifications (TDN_*); S_FALSE on TDN_BUTTON_CLICKED
  // keeps the box open.
  virtual HRESULT notified(HWND box, UINT notification, WPARAM wParam, LPARAM lParam);
  // Once, as soon as the box is on screen.
  virtual void shown(HWND box) = 0;
  // Each time the box becomes the active window, and stops being it.
  virtual void activated(HWND) {}
  virtual void deactivated(HWND) {}
  // A key message that the box's thread is about to hand to the box (its
  // virtual-key code and keystroke flags, as a thread's keyboard hook sees
  // it); true keeps it from the box.
  virtual bool keyKeptAway(HWND, WPARAM, LPARAM) { return false; }
  // A WM_COMMAND before the dialog sees it; true when it is dealt with here.
  virtual bool command(HWND, WPARAM) { return false; }
  // A timer set on the box with setTimer has run out.
  virtual void timer(HWND, UINT_PTR) {}

  // After postRequest(), on the box's thread.
  virtual void requested(HWND) {}

  // The page the box was shown with, its callback this run's.
  const TASKDIALOGCONFIG& page() const { return page_; }
  // Shows `next` in the box in place of its page (TDM_NAVIGATE_PAGE), with
  // this run's callback; `next` must outlive the box. On the box's thread.
  void navigate(HWND box, TASKDIALOGCONFIG& next);

  // Starts (or restarts) a one-off timer on `box`; ids from 1 to 99.
  static void setTimer(HWND box, UINT_PTR id, UINT milliseconds);

 private:
  static HRESULT CALLBACK callback(HWND, UINT, WPARAM, LPARAM, LONG_PTR);
  static LRESULT CALLBACK windowProcedure(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK keyboardHook(int, WPARAM, LPARAM);

  TASKDIALOGCONFIG page_{};
  WNDPROC dialogProcedure_ = nullptr;
  HWND box_ = nullptr;  // from its creation on
};

}  // namespace scanner::dialogs
