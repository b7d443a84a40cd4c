#include "dialogs/win32/box_window.h"

#include "dialogs/win32/box_placement.h"
#include "system/failure.h"

namespace scanner::dialogs {

namespace {

// Posted by postRequest().
constexpr UINT kRequest = WM_APP + 0x49;
// Timer ids of ours are offset, away from any the dialog manager uses.
constexpr UINT_PTR kTimerBase = 0x4800;

bool isKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

bool isMouseMessage(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

}  // namespace

Expected<int> BoxWindow::run(const DialogTemplate& dialog) {
  const HWND box = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), dialog.get(), nullptr,
                                                &BoxWindow::dialogProcedure,
                                                reinterpret_cast<LPARAM>(this));
  if (box == nullptr) {
    return Failure{"CreateDialogIndirectParamW: " + errorText(static_cast<int>(::GetLastError()))};
  }
  present(box);
  MSG message;
  while (!ended_) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT or a broken queue: the box goes.
      if (::IsWindow(box)) ::DestroyWindow(box);
      if (got == 0) ::PostQuitMessage(static_cast<int>(message.wParam));
      return ended_ ? result_ : IDCANCEL;
    }
    const bool ours = message.hwnd == box || ::IsChild(box, message.hwnd);
    if (ours && isKeyMessage(message.message) && keyKeptAway(box, message)) continue;
    if (ours && isMouseMessage(message.message) && pointerKeptAway(box, message)) continue;
    if (::IsWindow(box) && ::IsDialogMessageW(box, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return result_;
}

void BoxWindow::postRequest(HWND box) { ::PostMessageW(box, kRequest, 0, 0); }

void BoxWindow::end(HWND box, int result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
  ::DestroyWindow(box);
}

void BoxWindow::setTimer(HWND box, UINT_PTR id, UINT milliseconds) {
  ::SetTimer(box, kTimerBase + id, milliseconds, nullptr);
}

INT_PTR CALLBACK BoxWindow::dialogProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(box, DWLP_USER, lParam);
  }
  auto* self = reinterpret_cast<BoxWindow*>(::GetWindowLongPtrW(box, DWLP_USER));
  if (self == nullptr) return FALSE;
  return self->handle(box, message, wParam, lParam);
}

INT_PTR BoxWindow::handle(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Made at the desktop's origin: on its own monitor before it is laid
      // out, at that monitor's DPI and in its room.
      moveToItsMonitor(box);
      created(box);
      return FALSE;  // the box puts the focus where it wants it
    case WM_COMMAND:
      command(box, LOWORD(wParam));
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) return activated(box) ? TRUE : FALSE;
      deactivated(box);
      return FALSE;  // the dialog manager notes where the focus was
    case WM_SETFOCUS:
      return keepsFocus(box) ? TRUE : FALSE;
    case DM_GETDEFID:
      if (hasDefault(box)) return FALSE;
      // A dialog procedure gives a message's result through DWLP_MSGRESULT.
      ::SetWindowLongPtrW(box, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_TIMER:
      if (wParam > kTimerBase && wParam < kTimerBase + 100) {
        ::KillTimer(box, wParam);
        timer(box, wParam - kTimerBase);
        return TRUE;
      }
      return FALSE;
    case kRequest:
      requested(box);
      return TRUE;
    case WM_DPICHANGED:
      dpiChanged(box, *reinterpret_cast<const RECT*>(lParam));
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // A brush returned here is the message's result (not DWLP_MSGRESULT).
      return reinterpret_cast<INT_PTR>(
          staticColours(box, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_DESTROY:
      forgetBox(box);
      destroyed(box);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace scanner::dialogs
