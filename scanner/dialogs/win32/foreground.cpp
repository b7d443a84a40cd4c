#include "dialogs/win32/foreground.h"

#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "dialogs/win32/box_controls.h"
#include "dialogs/win32/box_layout.h"
#include "system/thread_name.h"

namespace scanner::dialogs {

namespace {

std::atomic<HWND> keeper{nullptr};
// A box of this run has been presented: the next one is not the first.
std::atomic<bool> anyPresented{false};
// The box closed last was the foreground window as it went.
std::atomic<bool> closedInFront{false};

LRESULT CALLBACK keeperProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void runKeeper() {
  nameThisThread("dialog-keeper");
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &keeperProcedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"HalcyonixScannerKeeper";
  if (::RegisterClassExW(&windowClass) == 0) return;
  // Layered and fully transparent, one pixel, a tool window: never seen and
  // never in the taskbar, yet a window that can be the foreground one. It
  // bears the program's name, which assistive technologies tell while it
  // holds the foreground.
  const HWND window = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW,
                                        windowClass.lpszClassName, kWindowTitle, WS_POPUP, 0, 0, 1, 1,
                                        nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return;
  ::SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA);
  keeper = window;
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

bool isOurs(HWND window) {
  DWORD process = 0;
  return window != nullptr && ::GetWindowThreadProcessId(window, &process) != 0 &&
         process == ::GetCurrentProcessId();
}

}  // namespace

void startForegroundKeeper() {
  try {
    std::thread(&runKeeper).detach();
  } catch (const std::system_error&) {
    // Without the keeper: see the header.
  } catch (const std::bad_alloc&) {
  }
}

void handOverForeground(HWND box) {
  const bool inFront = ::GetForegroundWindow() == box;
  closedInFront = inFront;
  const HWND window = keeper;
  if (!inFront || window == nullptr) return;
  ::SetWindowPos(window, HWND_TOP, 0, 0, 1, 1, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ::SetForegroundWindow(window);
}

Presentation choosePresentation() {
  const HWND inFront = ::GetForegroundWindow();
  const bool take = !anyPresented || closedInFront.exchange(false) || isOurs(inFront);
  return {take, take ? nullptr : inFront};
}

void presentBox(HWND box, const Presentation& presentation) {
  anyPresented = true;
  centreInWorkArea(box);
  // Shown at once: visible when this returns.
  ::SetWindowPos(box, HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW |
                     (presentation.takeForeground ? 0 : SWP_NOACTIVATE));
  if (presentation.takeForeground) {
    ::SetForegroundWindow(box);
  } else {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = box;
    flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
    ::FlashWindowEx(&flash);
  }
  if (const HWND window = keeper; window != nullptr) {
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace scanner::dialogs
