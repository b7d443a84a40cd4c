// The question's "Yes" on Windows under the rule of yes_guard_rule.h: what
// the box's window and its thread's keyboard hook hear is passed to the
// rule, and "Yes" is disabled (TDM_ENABLE_BUTTON) while the rule holds it.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>

#include "dialogs/yes_guard_rule.h"

namespace scanner::dialogs {

class QuestionGuard {
 public:
  // `yes`: the id of the box's "Yes" button.
  explicit QuestionGuard(int yes) : yes_(yes) {}

  // What the box heard. Each returns, while "Yes" is held and the box
  // active, how long until the guard is to be asked again (timedOut).
  std::optional<std::chrono::milliseconds> created(HWND box);
  std::optional<std::chrono::milliseconds> shown(HWND box);
  std::optional<std::chrono::milliseconds> activated(HWND box);
  std::optional<std::chrono::milliseconds> deactivated(HWND box);
  std::optional<std::chrono::milliseconds> timedOut(HWND box);
  // A key message about to reach the box (WH_KEYBOARD's virtual-key code and
  // keystroke flags): whether to keep it away, and when to ask again.
  struct KeyVerdict {
    bool keptAway = false;
    std::optional<std::chrono::milliseconds> askAgainIn;
  };
  KeyVerdict key(HWND box, WPARAM virtualKey, LPARAM flags);

  // Whether "Yes", pressed now by any means, answers.
  bool yesAnswers(HWND box);

 private:
  // "Yes" enabled or disabled as the rule says now.
  std::optional<std::chrono::milliseconds> update(HWND box);

  int yes_;
  YesGuardRule rule_;
  bool active_ = false;
  bool shownHeld_ = false;  // as "Yes" was last enabled or disabled
  bool anyShown_ = false;   // whether it ever was
};

// What a key does in a dialog, from its virtual-key code and keystroke
// flags (Alt+F4 and Alt+Space, the window's close and menu, dismiss).
YesGuardRule::Key keyKind(WPARAM virtualKey, LPARAM flags);
YesGuardRule::Stroke keyStroke(LPARAM flags);

}  // namespace scanner::dialogs
