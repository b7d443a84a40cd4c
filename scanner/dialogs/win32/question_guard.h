// The question's "Yes" (the IDOK button) on Windows under the rule of
// yes_guard_rule.h: what the box's window and its message loop hear is
// passed to the rule. While the rule holds "Yes" it is disabled, the focus
// first moved to "No" (IDCANCEL); when the hold ends it is enabled, made the
// default button (DM_SETDEFID) and, in an active box, given the focus, so
// that Return answers it.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>

#include "dialogs/yes_guard_rule.h"

namespace scanner::dialogs {

class QuestionGuard {
 public:
  // What the box heard. Each returns, while "Yes" is held and the box
  // active, how long until the guard is to be asked again (timedOut).
  std::optional<std::chrono::milliseconds> created(HWND box);
  std::optional<std::chrono::milliseconds> shown(HWND box);
  // Also puts the focus on the button that is to have it.
  std::optional<std::chrono::milliseconds> activated(HWND box);
  std::optional<std::chrono::milliseconds> deactivated(HWND box);
  std::optional<std::chrono::milliseconds> timedOut(HWND box);
  // A key message about to reach the box (its virtual-key code and
  // keystroke flags), of the kind `kind` (keyKind's, or the box's own for
  // its access keys): whether to keep it away, and when to ask again.
  struct KeyVerdict {
    bool keptAway = false;
    std::optional<std::chrono::milliseconds> askAgainIn;
  };
  KeyVerdict key(HWND box, WPARAM virtualKey, LPARAM flags, YesGuardRule::Key kind);

  // Whether "Yes", pressed now by any means, answers.
  bool yesAnswers(HWND box);

 private:
  // "Yes" enabled or disabled as the rule says now; the focus is moved only
  // in an active box.
  std::optional<std::chrono::milliseconds> update(HWND box);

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
