#include "dialogs/gtk/gtk_yes_rule.h"

#include <algorithm>

namespace scanner::dialogs {

void YesRule::activeChanged() {
  held_ = true;
  keysDown_.clear();
}

bool YesRule::pressedWhileHeld(unsigned key) const {
  return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

KeyVerdict YesRule::keyPressed(unsigned key, KeyRole role) {
  // A repeat of a key pressed while held: ignored for as long as it is down.
  if (pressedWhileHeld(key)) return {true, held_};
  if (held_) {
    if (role == KeyRole::kEscape) return {false, false};
    keysDown_.push_back(key);
    typedForElsewhere_ = true;
    return {true, true};
  }
  // Someone who was typing for another window answers only after turning to the box.
  return {typedForElsewhere_ && role == KeyRole::kAnswers, false};
}

KeyVerdict YesRule::keyReleased(unsigned key) {
  const auto down = std::find(keysDown_.begin(), keysDown_.end(), key);
  const bool ignored = down != keysDown_.end();
  if (ignored) keysDown_.erase(down);
  return {ignored || held_, held_};
}

void YesRule::focusMovedByUser() {
  if (!held_) typedForElsewhere_ = false;
}

}  // namespace scanner::dialogs
