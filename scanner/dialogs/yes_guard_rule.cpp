#include "dialogs/yes_guard_rule.h"

#include <algorithm>

namespace scanner::dialogs {

void YesGuardRule::activated(Clock::time_point now) {
  active_ = true;
  restart(now);
}

void YesGuardRule::deactivated() {
  active_ = false;
  // Keys released in another window are released here too; one still down
  // when the box comes back repeats into a held box and is kept away again.
  keptAway_.clear();
}

bool YesGuardRule::held(Clock::time_point now) const { return !active_ || now < readyAt_; }

std::optional<std::chrono::milliseconds> YesGuardRule::askAgainIn(Clock::time_point now) const {
  if (!active_ || now >= readyAt_) return std::nullopt;
  // Rounded up, and one more: a timer is not to come a moment early.
  return std::chrono::ceil<std::chrono::milliseconds>(readyAt_ - now) + std::chrono::milliseconds(1);
}

const YesGuardRule::KeptKey* YesGuardRule::keptAway(int code) const {
  const auto kept = std::find_if(keptAway_.begin(), keptAway_.end(),
                                 [code](const KeptKey& key) { return key.code == code; });
  return kept != keptAway_.end() ? &*kept : nullptr;
}

void YesGuardRule::forget(int code) {
  std::erase_if(keptAway_, [code](const KeptKey& key) { return key.code == code; });
}

bool YesGuardRule::key(Key kind, int code, Stroke stroke, Clock::time_point now) {
  const bool wasHeld = held(now);
  if (wasHeld) restart(now);
  if (kind == Key::dismiss || kind == Key::modifier) return true;
  // A new press of a key kept away: it was released where the box did not see it.
  if (stroke == Stroke::press) forget(code);
  if (const KeptKey* kept = keptAway(code)) {
    // "Yes" stays held while a key that held it is down, and for the delay after.
    if (kept->holdsYes) restart(now);
    if (stroke == Stroke::release) forget(code);
    return false;
  }
  if (stroke == Stroke::release) return true;
  if (wasHeld) {
    typedInto_ = true;
    keptAway_.push_back({code, true});
    return false;
  }
  switch (kind) {
    case Key::navigation:
      typedInto_ = false;
      return true;
    case Key::answer:
      if (!typedInto_) return true;
      // Kept away, and "Yes" stays ready for a click.
      keptAway_.push_back({code, false});
      return false;
    default:
      typedInto_ = true;
      restart(now);
      keptAway_.push_back({code, true});
      return false;
  }
}

}  // namespace scanner::dialogs
