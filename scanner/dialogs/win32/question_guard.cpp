#include "dialogs/win32/question_guard.h"

#include "dialogs/win32/box_accessible.h"
#include "dialogs/win32/box_controls.h"
#include "system/wide_text.h"

namespace scanner::dialogs {

namespace {

using Clock = YesGuardRule::Clock;
using Shown = YesGuardRule::Shown;

// Keystroke flags (the lParam of WM_KEYDOWN, WM_SYSKEYDOWN and their key-up messages).
constexpr LPARAM kAltDown = LPARAM{1} << 29;
constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kReleased = LPARAM{1} << 31;

// Whether the input message being handled was made by a touch, as the
// system tells its source (Windows 8 on; looked up, as Wine may lack it).
bool madeByTouch() {
  using Source = BOOL(WINAPI*)(INPUT_MESSAGE_SOURCE*);
  static const auto source = reinterpret_cast<Source>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetCurrentInputMessageSource")));
  INPUT_MESSAGE_SOURCE from{};
  return source != nullptr && source(&from) != FALSE && from.deviceType == IMDT_TOUCH;
}

bool isPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN:
    case WM_NCXBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

bool within(HWND control, POINT screen) {
  RECT bounds{};
  return control != nullptr && ::IsWindowVisible(control) && ::GetWindowRect(control, &bounds) &&
         ::PtInRect(&bounds, screen);
}

// Where a press lands: on "No" or the title bar's close button, on "Yes"
// (enabled or not: a press on a disabled one goes to the box), elsewhere.
YesGuardRule::Target targetOf(HWND box, const MSG& message) {
  if ((message.message == WM_NCLBUTTONDOWN || message.message == WM_NCLBUTTONDBLCLK) &&
      message.wParam == HTCLOSE) {
    return YesGuardRule::Target::no;
  }
  if (within(::GetDlgItem(box, IDCANCEL), message.pt)) return YesGuardRule::Target::no;
  if (within(::GetDlgItem(box, IDOK), message.pt)) return YesGuardRule::Target::yes;
  return YesGuardRule::Target::elsewhere;
}

}  // namespace

bool altDown(LPARAM flags) { return (flags & kAltDown) != 0; }

YesGuardRule::Key keyKind(WPARAM virtualKey, LPARAM flags) {
  using Key = YesGuardRule::Key;
  const bool alt = altDown(flags);
  switch (virtualKey) {
    case VK_ESCAPE:
      return Key::dismiss;
    case VK_F4:
    case VK_SPACE:
      if (alt) return Key::dismiss;
      return virtualKey == VK_SPACE ? Key::answer : Key::other;
    case VK_RETURN:
      return Key::answer;
    case VK_TAB:
      return Key::tab;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      return Key::arrow;
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return Key::modifier;
    default:
      return Key::other;
  }
}

YesGuardRule::Stroke keyStroke(LPARAM flags) {
  if ((flags & kReleased) != 0) return YesGuardRule::Stroke::release;
  return (flags & kWasDown) != 0 ? YesGuardRule::Stroke::repeat : YesGuardRule::Stroke::press;
}

YesGuardRule::Focus QuestionGuard::focusOf(HWND box) {
  const HWND focus = ::GetFocus();
  if (focus != nullptr && focus == ::GetDlgItem(box, IDOK)) return YesGuardRule::Focus::yes;
  if (focus != nullptr && focus == ::GetDlgItem(box, IDCANCEL)) return YesGuardRule::Focus::no;
  return YesGuardRule::Focus::none;
}

QuestionGuard::AskAgainIn QuestionGuard::created(HWND box) { return update(box, true); }

// The box may have become active before its window procedure heard of it.
QuestionGuard::AskAgainIn QuestionGuard::shown(HWND box) {
  POINT at{};
  if (::GetCursorPos(&at)) pointerAt_ = at;
  if (!active_ && ::GetActiveWindow() == box) return activated(box);
  return update(box);
}

// Stamped late rather than early: the tick count read as the activation is
// handled, which the messages' times are compared with.
QuestionGuard::AskAgainIn QuestionGuard::activated(HWND box) {
  active_ = true;
  anchorMs_ = ::GetTickCount();
  anchor_ = Clock::now();
  rule_.activated(anchor_);
  return update(box, true);
}

QuestionGuard::AskAgainIn QuestionGuard::deactivated(HWND box) {
  active_ = false;
  rule_.deactivated();
  return update(box);
}

QuestionGuard::AskAgainIn QuestionGuard::timedOut(HWND box) { return update(box); }

void QuestionGuard::destroyed(HWND box) {
  if (const HWND yes = ::GetDlgItem(box, IDOK)) describeControl(yes, L"");
}

Clock::time_point QuestionGuard::madeAt(DWORD messageTime) const {
  const auto now = Clock::now();
  if (!anchorMs_) return now;
  return scanner::dialogs::madeAt(messageTime, *anchorMs_, anchor_, now);
}

QuestionGuard::Verdict QuestionGuard::key(HWND box, const MSG& message, YesGuardRule::Key kind) {
  yesPressed_ = false;
  Verdict verdict;
  verdict.keptAway = !rule_.key(kind, static_cast<int>(message.wParam), keyStroke(message.lParam),
                                madeAt(message.time), focusOf(box));
  verdict.askAgainIn = update(box);
  return verdict;
}

QuestionGuard::Verdict QuestionGuard::pointer(HWND box, const MSG& message) {
  Verdict verdict;
  if (message.message == WM_MOUSEMOVE || message.message == WM_NCMOUSEMOVE) {
    // The system also sends a move where the pointer stands still, as a
    // window appears under it: only a change of place counts.
    if (pointerAt_ && (message.pt.x != pointerAt_->x || message.pt.y != pointerAt_->y)) {
      rule_.pointerMoved();
    }
    return verdict;
  }
  if (!isPress(message.message)) return verdict;
  const bool byTouch = madeByTouch();
  const auto target = targetOf(box, message);
  const bool reaches = rule_.press(target, byTouch ? YesGuardRule::Pointer::touch
                                                   : YesGuardRule::Pointer::mouse,
                                   madeAt(message.time));
  yesPressed_ = reaches && target == YesGuardRule::Target::yes;
  // Only a press on "Yes" is kept away: one elsewhere (the title bar, the
  // box's background) has nothing to answer, and still moves the box.
  verdict.keptAway = !reaches && target == YesGuardRule::Target::yes;
  verdict.askAgainIn = update(box);
  return verdict;
}

bool QuestionGuard::yesAnswers(HWND box) {
  update(box);
  const auto now = Clock::now();
  if (rule_.held(now)) return false;
  return shown_ == Shown::ready || focusOf(box) == YesGuardRule::Focus::yes || yesPressed_;
}

QuestionGuard::AskAgainIn QuestionGuard::update(HWND box, bool again) {
  const auto now = Clock::now();
  const Shown shown = rule_.shown(now);
  if (again || shown != shown_) show(box, shown);
  return rule_.askAgainIn(now);
}

// Held or typed ahead, the focus leaves the buttons (keys then reach the
// box itself) and neither is drawn as the default, so that Return and
// space do only what the box shows; ready, "Yes" is the default and focused.
void QuestionGuard::show(HWND box, Shown shown) {
  shown_ = shown;
  const HWND yes = ::GetDlgItem(box, IDOK);
  const HWND no = ::GetDlgItem(box, IDCANCEL);
  if (yes == nullptr || no == nullptr) return;
  if (shown != Shown::ready) {
    if (focusOf(box) != YesGuardRule::Focus::none) ::SetFocus(nullptr);
    for (const HWND button : {yes, no}) ::SendMessageW(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  ::EnableWindow(yes, shown != Shown::held);
  if (const HWND prompt = ::GetDlgItem(box, kPromptId)) {
    ::ShowWindow(prompt, shown == Shown::typedAhead ? SW_SHOWNA : SW_HIDE);
  }
  describeControl(yes, shown == Shown::held         ? widen(kYesHeldDescription)
                       : shown == Shown::typedAhead ? widen(kYesAfterTypingPrompt)
                                                    : std::wstring());
  if (shown == Shown::ready) {
    ::SendMessageW(box, DM_SETDEFID, IDOK, 0);
    ::SendMessageW(no, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    ::SendMessageW(yes, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    if (active_ && ::GetActiveWindow() == box) {
      ::SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(yes), TRUE);
    }
  }
}

}  // namespace scanner::dialogs
