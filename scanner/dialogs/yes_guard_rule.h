// When the question's "Yes" may be answered, as pure logic: a backend feeds
// it what its box hears (activation, keys, pointer presses), each with the
// moment it was made, and shows "Yes" as shown() says.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "dialogs/yes_guard.h"

namespace scanner::dialogs {

// The rule:
// - "Yes" is held while the box is not the active window, and until the
//   delay has passed since it became active and since the last key event or
//   pointer press made while held; such an event restarts the delay. Every
//   moment is when the act was made, however late the box handles it.
// - A key whose press came while "Yes" was held never reaches the box: its
//   press, repeats and release are kept away (until it is released, pressed
//   anew, or the box stops being active), and each of them holds "Yes" again
//   for the delay. So too for typing keys pressed while "Yes" is not held,
//   and for a key whose repeats come without a press the box saw (it was
//   pressed in another window).
// - Once keys came while held (typed ahead), the box shows no
//   focused button and no default until the user moves the focus: Return and
//   space reach it only while a button has the focus, the arrow keys only
//   then too; Tab moves the focus onto a button, Alt+Y and a click on "Yes"
//   answer. Without keys typed ahead, "Yes" is the default and focused.
// - A pointer press on "Yes" answers only once the pointer has moved since
//   the question appeared (a touch needs no move); any other press in the
//   box, but on "No" or the close button, restarts the delay.
// - Escape, the modifiers and "No" always reach the box.
class YesGuardRule {
 public:
  using Clock = std::chrono::steady_clock;

  // What a key does in the box, as the backend classes its key codes.
  enum class Key {
    answer,     // Return, Enter, space: press the default or focused button
    accessYes,  // the access key of "Yes" (Alt+Y): presses it
    tab,        // Tab, Shift+Tab: move the focus, onto a button when none has it
    arrow,      // the arrow keys: move the focus between the buttons
    dismiss,    // Escape (and the platform's close keys), the access key of "No"
    modifier,   // Shift, Control, Alt, the logo keys, the locks
    other,      // everything else: typing
  };
  enum class Stroke { press, repeat, release };
  // The button that has the keyboard focus, as the box shows it.
  enum class Focus { none, yes, no };
  // Where a pointer press lands: "No" stands for the close button too.
  enum class Target { yes, no, elsewhere };
  enum class Pointer { mouse, touch };
  // How the box shows "Yes": held (disabled, described as held, nothing
  // focused and no default); ready but typed into (enabled, nothing focused
  // and no default until the user moves the focus, the prompt shown); ready
  // (enabled, the default and focused).
  enum class Shown { held, typedAhead, ready };

  explicit YesGuardRule(Clock::duration delay = kYesGuardDelay) : delay_(delay) {}

  // The box became (or stopped being) the active window, at `made`: late
  // rather than early. A backend whose display has no keyboard, where no
  // window becomes active, calls activated as the box is shown.
  void activated(Clock::time_point made);
  void deactivated();

  // A key event the box is about to handle, made at `made`; `code` tells
  // physical keys apart. Returns whether it may reach the box.
  bool key(Key kind, int code, Stroke stroke, Clock::time_point made, Focus focus);

  // The pointer moved to a position other than where it was when the
  // question appeared.
  void pointerMoved() { pointerMoved_ = true; }
  // A pointer press in the box, made at `made`: whether it may reach its
  // target (on "Yes": answers).
  bool press(Target target, Pointer pointer, Clock::time_point made);

  Shown shown(Clock::time_point now) const;
  bool held(Clock::time_point now) const { return shown(now) == Shown::held; }
  // While "Yes" is held and the box active: how long until shown() changes
  // (rounded up, never early); otherwise nothing.
  std::optional<std::chrono::milliseconds> askAgainIn(Clock::time_point now) const;

 private:
  // A key held down whose events never reach the box; `holdsYes`: they hold
  // "Yes" (its press was typing, or came while "Yes" was held).
  struct KeptKey {
    int code;
    bool holdsYes;
  };
  const KeptKey* keptAway(int code) const;
  void keepAway(int code, bool holdsYes);
  bool passedBefore(int code) const;
  void forget(int code);
  void restart(Clock::time_point made);
  void checkInvariants() const;

  Clock::duration delay_;
  bool active_ = false;
  Clock::time_point activatedAt_{};
  Clock::time_point readyAt_{};
  bool typedAhead_ = false;
  bool pointerMoved_ = false;
  std::vector<KeptKey> keptAway_;
  std::vector<int> passed_;  // keys whose press reached the box, until released
};

// The moment an event was made, from its time on the platform's event clock
// (milliseconds that wrap at 2^32) and one moment known on both clocks
// (`anchorMs`, `anchor`); never later than `now`.
YesGuardRule::Clock::time_point madeAt(std::uint32_t eventMs, std::uint32_t anchorMs,
                                       YesGuardRule::Clock::time_point anchor,
                                       YesGuardRule::Clock::time_point now);

// The moment a key handled at `now` was made, where the platform gives it no
// time: `now`, unless the user interface thread was last free at `lastFree`
// more than kLongestUnnoticedStall before, when it counts as made then.
YesGuardRule::Clock::time_point madeAtAfterStall(YesGuardRule::Clock::time_point now,
                                                 YesGuardRule::Clock::time_point lastFree);

}  // namespace scanner::dialogs
