#include "dialogs/taskdialog/box_run.h"

#include <memory>
#include <type_traits>

#include "dialogs/taskdialog/common_controls.h"

namespace scanner::dialogs {

namespace {

// Posted to the box once it is created: the modal loop delivers it after
// the box has been laid out and shown.
constexpr UINT kShown = WM_APP + 0x48;
// Posted by postRequest().
constexpr UINT kRequest = WM_APP + 0x49;
// Timer ids of ours are offset, away from any the dialog itself uses.
constexpr UINT_PTR kTimerBase = 0x4800;

// The box of this thread, for its window procedure and keyboard hook.
thread_local BoxRun* current = nullptr;

struct Unhook {
  void operator()(HHOOK hook) const { ::UnhookWindowsHookEx(hook); }
};
using UniqueHook = std::unique_ptr<std::remove_pointer_t<HHOOK>, Unhook>;

}  // namespace

HRESULT BoxRun::run(TASKDIALOGCONFIG config, int* button) {
  auto taskDialog = taskDialogIndirect();
  if (!taskDialog) return E_FAIL;
  config.pfCallback = &BoxRun::callback;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
  page_ = config;
  current = this;
  HRESULT result = E_FAIL;
  {
    // Every key message of this thread, the box's, passes the hook before
    // the dialog sees it. Without the hook (it cannot fail but for lack of
    // memory) the box still shows; keys then reach it unfiltered.
    const UniqueHook hook(
        ::SetWindowsHookExW(WH_KEYBOARD, &BoxRun::keyboardHook, nullptr, ::GetCurrentThreadId()));
    result = taskDialog.value()(&config, button, nullptr, nullptr);
  }
  current = nullptr;
  box_ = nullptr;
  return result;
}

HRESULT BoxRun::notified(HWND, UINT, WPARAM, LPARAM) { return S_OK; }

void BoxRun::postRequest(HWND box) { ::PostMessageW(box, kRequest, 0, 0); }

void BoxRun::navigate(HWND box, TASKDIALOGCONFIG& next) {
  next.pfCallback = &BoxRun::callback;
  next.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
  ::SendMessageW(box, TDM_NAVIGATE_PAGE, 0, reinterpret_cast<LPARAM>(&next));
}

void BoxRun::setTimer(HWND box, UINT_PTR id, UINT milliseconds) {
  ::SetTimer(box, kTimerBase + id, milliseconds, nullptr);
}

HRESULT CALLBACK BoxRun::callback(HWND box, UINT notification, WPARAM wParam, LPARAM lParam,
                                  LONG_PTR data) {
  auto& self = *reinterpret_cast<BoxRun*>(data);
  if (notification == TDN_CREATED) self.box_ = box;
  // Once: a page navigated to keeps the window, and with it this procedure.
  if (notification == TDN_CREATED && self.dialogProcedure_ == nullptr) {
    // Our window procedure in front of the dialog's: the dialog's own keeps
    // everything it does not take.
    self.dialogProcedure_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BoxRun::windowProcedure)));
    ::PostMessageW(box, kShown, 0, 0);
  }
  return self.notified(box, notification, wParam, lParam);
}

LRESULT CALLBACK BoxRun::windowProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  BoxRun& self = *current;
  switch (message) {
    case kShown:
      self.shown(box);
      return 0;
    case kRequest:
      self.requested(box);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        self.activated(box);
      } else {
        self.deactivated(box);
      }
      break;
    case WM_COMMAND:
      if (self.command(box, wParam)) return 0;
      break;
    case WM_TIMER:
      if (wParam > kTimerBase && wParam < kTimerBase + 100) {
        ::KillTimer(box, wParam);
        self.timer(box, wParam - kTimerBase);
        return 0;
      }
      break;
    default:
      break;
  }
  return ::CallWindowProcW(self.dialogProcedure_, box, message, wParam, lParam);
}

// Called as GetMessage or PeekMessage takes a key message off this thread's
// queue (HC_ACTION); a nonzero result keeps the message from its window.
LRESULT CALLBACK BoxRun::keyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && current != nullptr && current->box_ != nullptr &&
      current->keyKeptAway(current->box_, wParam, lParam)) {
    return 1;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace scanner::dialogs
