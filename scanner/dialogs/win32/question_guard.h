// The question's "Yes" (the IDOK button) on Windows under the rule of
// yes_guard_rule.h: what the box's window and its message loop hear is
// passed to the rule, each act with the moment it was made (its message
// time, against GetTickCount() as the box became active). "Yes" is shown as
// the rule says: held, disabled; held or typed ahead, no control has the
// keyboard focus and no button is the default, the prompt under the question
// in the typed-ahead state; ready, the default button (DM_SETDEFID) and, in
// an active box, focused. Its accessible description tells the state.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>

#include "dialogs/yes_guard_rule.h"

namespace scanner::dialogs {

class QuestionGuard {
 public:
  // How long until the guard is to be asked again (timedOut), while "Yes"
  // is held in an active box.
  using AskAgainIn = std::optional<std::chrono::milliseconds>;

  // What the box heard; each also shows "Yes" as the rule says now.
  AskAgainIn created(HWND box);
  AskAgainIn shown(HWND box);
  AskAgainIn activated(HWND box);
  AskAgainIn deactivated(HWND box);
  AskAgainIn timedOut(HWND box);
  void destroyed(HWND box);

  // A key message about to reach the box, of the kind `kind` (keyKind's, or
  // the box's own for its access keys), or a mouse message (moves and
  // presses, in the client area or not): whether to keep it away.
  struct Verdict {
    bool keptAway = false;
    AskAgainIn askAgainIn;
  };
  Verdict key(HWND box, const MSG& message, YesGuardRule::Key kind);
  Verdict pointer(HWND box, const MSG& message);

  // Whether an IDOK that reaches the box now answers: only once the hold has
  // ended, and while "Yes" is the default, focused, or was just pressed with
  // the pointer as the rule allows.
  bool yesAnswers(HWND box);
  // Whether the box shows a focused control or a default button: while it
  // does not, the keyboard focus stays off the controls and DM_GETDEFID
  // tells of no default.
  bool showsDefault() const { return shown_ == YesGuardRule::Shown::ready; }
  // Which of the box's buttons has the keyboard focus.
  static YesGuardRule::Focus focusOf(HWND box);

 private:
  using Clock = YesGuardRule::Clock;
  Clock::time_point madeAt(DWORD messageTime) const;
  AskAgainIn update(HWND box, bool again = false);
  void show(HWND box, YesGuardRule::Shown shown);

  YesGuardRule rule_;
  bool active_ = false;
  // GetTickCount() as the box last became active, and that moment here.
  std::optional<DWORD> anchorMs_;
  Clock::time_point anchor_{};
  std::optional<POINT> pointerAt_;  // where the pointer was as the question appeared
  bool yesPressed_ = false;         // the pointer's press on "Yes" was let through
  std::optional<YesGuardRule::Shown> shown_;
};

// What a key does in a dialog, from its virtual-key code and keystroke
// flags (Alt+F4 and Alt+Space, the window's close and menu, dismiss).
YesGuardRule::Key keyKind(WPARAM virtualKey, LPARAM flags);
YesGuardRule::Stroke keyStroke(LPARAM flags);
// Whether Alt was down as the key was pressed (the keystroke's context code).
bool altDown(LPARAM flags);

}  // namespace scanner::dialogs
