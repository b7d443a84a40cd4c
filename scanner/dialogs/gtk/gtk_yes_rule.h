// The rule by which the GTK question holds its accepting button, apart from
// GTK's types: fed the box's events, it says which keys go nowhere, when the
// delay starts anew and whether "Yes" is held.
#pragma once

#include <vector>

namespace scanner::dialogs {

// What a key is to the rule.
enum class KeyRole {
  kEscape,   // answers No: never held
  kAnswers,  // Return, Enter, space: answers with the focused or default button
  kOther,
};

// What the box does with one event.
struct KeyVerdict {
  bool swallow;       // the key goes nowhere
  bool restartDelay;  // the delay starts anew
};

// Starts held. "Yes" is held while the box is not active and until the delay
// has passed since it became active and since the last key it received; keys
// pressed while held are swallowed, with their repeats and releases; once keys
// reached the box while held, Return and space answer nothing until the user
// moves the focus in the box.
class YesRule {
 public:
  bool held() const { return held_; }

  // The box became active or stopped being so: "Yes" is held (the delay runs
  // only while the box is active). The releases of keys pressed in it go
  // elsewhere from now on.
  void activeChanged();

  // The delay passed while the box was active: "Yes" is ready.
  void delayPassed() { held_ = false; }

  // A key press (or repeat) reached the box; `key` identifies the physical key.
  KeyVerdict keyPressed(unsigned key, KeyRole role);

  // A key release reached the box.
  KeyVerdict keyReleased(unsigned key);

  // The focus moved in the box by the user's doing (Tab, an arrow, a click).
  void focusMovedByUser();

 private:
  bool pressedWhileHeld(unsigned key) const;

  bool held_ = true;
  std::vector<unsigned> keysDown_;  // pressed while held, not released since
  bool typedForElsewhere_ = false;  // keys reached the box while held
};

}  // namespace scanner::dialogs
