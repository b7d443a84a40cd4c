#include "dialogs/win32/question_guard.h"

namespace scanner::dialogs {

namespace {

using Clock = YesGuardRule::Clock;
using std::chrono::milliseconds;

// Keystroke flags (the lParam of WM_KEYDOWN, WM_SYSKEYDOWN and their key-up messages).
constexpr LPARAM kAltDown = LPARAM{1} << 29;
constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kReleased = LPARAM{1} << 31;

}  // namespace

YesGuardRule::Key keyKind(WPARAM virtualKey, LPARAM flags) {
  using Key = YesGuardRule::Key;
  const bool alt = (flags & kAltDown) != 0;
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
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      return Key::navigation;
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

std::optional<milliseconds> QuestionGuard::created(HWND box) { return update(box); }

// The box may have become active before its window procedure heard of it.
std::optional<milliseconds> QuestionGuard::shown(HWND box) {
  if (!active_ && ::GetActiveWindow() == box) return activated(box);
  return update(box);
}

std::optional<milliseconds> QuestionGuard::activated(HWND box) {
  active_ = true;
  rule_.activated(Clock::now());
  const auto askAgainIn = update(box);
  const HWND focus = ::GetDlgItem(box, rule_.held(Clock::now()) ? IDCANCEL : IDOK);
  if (focus != nullptr) ::SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
  return askAgainIn;
}

std::optional<milliseconds> QuestionGuard::deactivated(HWND box) {
  active_ = false;
  rule_.deactivated();
  return update(box);
}

std::optional<milliseconds> QuestionGuard::timedOut(HWND box) { return update(box); }

QuestionGuard::KeyVerdict QuestionGuard::key(HWND box, WPARAM virtualKey, LPARAM flags,
                                             YesGuardRule::Key kind) {
  // The hold may have run out before its timer came: the key is judged, and
  // "Yes" shown, as of now.
  KeyVerdict verdict;
  verdict.keptAway = !rule_.key(kind, static_cast<int>(virtualKey),
                                keyStroke(flags), Clock::now());
  verdict.askAgainIn = update(box);
  return verdict;
}

bool QuestionGuard::yesAnswers(HWND box) {
  update(box);
  return !rule_.held(Clock::now());
}

std::optional<milliseconds> QuestionGuard::update(HWND box) {
  const auto now = Clock::now();
  const bool held = rule_.held(now);
  if (!anyShown_ || held != shownHeld_) {
    anyShown_ = true;
    shownHeld_ = held;
    const HWND yes = ::GetDlgItem(box, IDOK);
    const HWND no = ::GetDlgItem(box, IDCANCEL);
    if (held) {
      // The focus is never left on a disabled control.
      if (active_ && yes != nullptr && ::GetFocus() == yes && no != nullptr) {
        ::SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(no), TRUE);
      }
      if (yes != nullptr) ::EnableWindow(yes, FALSE);
    } else if (yes != nullptr) {
      ::EnableWindow(yes, TRUE);
      ::SendMessageW(box, DM_SETDEFID, IDOK, 0);
      if (active_ && ::GetActiveWindow() == box) {
        ::SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(yes), TRUE);
      }
    }
  }
  return rule_.askAgainIn(now);
}

}  // namespace scanner::dialogs
