// When the question's "Yes" may be answered, as pure logic: a backend feeds
// it what its box hears (activation, keys) with the time, and asks whether
// "Yes" is held and whether a key may reach the box.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "dialogs/yes_guard.h"

namespace scanner::dialogs {

// The rule:
// - "Yes" is held while the box is not the active window, and until the
//   delay has passed since it became active and since the last key event it
//   received while held; a key event while held restarts the delay.
// - A key whose press the box received while "Yes" was held never reaches
//   the box: its press, repeats and release are all kept away (until it is
//   released, pressed anew, or the box stops being active), and each of them
//   holds "Yes" again for the delay: it stays held while such a key is down.
//   So too for typing keys pressed while "Yes" is ready.
// - Once keys reached the box while "Yes" was held, the user was typing for
//   another window: Return or space is kept away until a deliberate step
//   (Tab or an arrow key while "Yes" is ready); a click on a ready "Yes"
//   answers at once.
// - Escape and the modifiers always reach the box ("No", Escape and the
//   close button are never held); typing keys that reach a ready box hold
//   "Yes" again, as typing for another window.
class YesGuardRule {
 public:
  using Clock = std::chrono::steady_clock;

  // What a key does in the box, as the backend classes its key codes.
  enum class Key {
    answer,      // Return, Enter, space: presses the default or focused button;
                 // and the access key of the default button (Alt+Y), which presses it
    navigation,  // Tab and the arrow keys: move the focus
    dismiss,     // Escape (and the platform's close keys), and the access key of
                 // the cancel button: answers "No"
    modifier,    // Shift, Control, Alt, the logo keys, the locks
    other,       // everything else: typing
  };
  enum class Stroke { press, repeat, release };

  explicit YesGuardRule(Clock::duration delay = kYesGuardDelay) : delay_(delay) {}

  // The box became (or stopped being) the active window at `now`. A backend
  // whose display has no keyboard, where no window becomes active, calls
  // activated as the box is shown.
  void activated(Clock::time_point now);
  void deactivated();

  // A key event the box is about to handle; `code` tells physical keys
  // apart (the platform's key code). Returns whether it may reach the box.
  bool key(Key kind, int code, Stroke stroke, Clock::time_point now);

  // Whether "Yes" takes no key and no click at `now`.
  bool held(Clock::time_point now) const;
  // While "Yes" is held and the box active: how long until the rule is to be
  // asked again (rounded up, never early); otherwise nothing.
  std::optional<std::chrono::milliseconds> askAgainIn(Clock::time_point now) const;

 private:
  // A key held down whose events never reach the box; `holdsYes`: they hold
  // "Yes" (its press was typing, or came while "Yes" was held).
  struct KeptKey {
    int code;
    bool holdsYes;
  };
  const KeptKey* keptAway(int code) const;
  void forget(int code);
  void restart(Clock::time_point now) { readyAt_ = now + delay_; }

  Clock::duration delay_;
  bool active_ = false;
  Clock::time_point readyAt_{};
  bool typedInto_ = false;  // typing for another window reached the box
  std::vector<KeptKey> keptAway_;
};

}  // namespace scanner::dialogs
