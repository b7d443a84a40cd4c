#include "dialogs/yes_guard_rule.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace scanner::dialogs {

using Clock = YesGuardRule::Clock;

void YesGuardRule::checkInvariants() const {
  // Once active, "Yes" is held for at least the delay after the activation.
  assert(!active_ || readyAt_ >= activatedAt_ + delay_);
  // A physical key is kept away once at most, and is never both kept away
  // and passed on.
  for (auto key = keptAway_.begin(); key != keptAway_.end(); ++key) {
    assert(std::none_of(key + 1, keptAway_.end(),
                        [&](const KeptKey& other) { return other.code == key->code; }));
    assert(!passedBefore(key->code));
  }
}

void YesGuardRule::activated(Clock::time_point made) {
  active_ = true;
  activatedAt_ = made;
  readyAt_ = made + delay_;
  checkInvariants();
}

void YesGuardRule::deactivated() {
  active_ = false;
  // Keys released in another window are released here too; one still down
  // when the box comes back repeats into it unseen and is kept away again.
  keptAway_.clear();
  passed_.clear();
  checkInvariants();
}

void YesGuardRule::restart(Clock::time_point made) { readyAt_ = std::max(readyAt_, made + delay_); }

YesGuardRule::Shown YesGuardRule::shown(Clock::time_point now) const {
  if (!active_ || now < readyAt_) return Shown::held;
  return typedAhead_ ? Shown::typedAhead : Shown::ready;
}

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

void YesGuardRule::keepAway(int code, bool holdsYes) {
  forget(code);
  std::erase(passed_, code);
  keptAway_.push_back({code, holdsYes});
}

bool YesGuardRule::passedBefore(int code) const {
  return std::find(passed_.begin(), passed_.end(), code) != passed_.end();
}

void YesGuardRule::forget(int code) {
  std::erase_if(keptAway_, [code](const KeptKey& key) { return key.code == code; });
}

bool YesGuardRule::key(Key kind, int code, Stroke stroke, Clock::time_point made, Focus focus) {
  const bool wasHeld = held(made);
  if (wasHeld) restart(made);
  bool reaches = false;
  if (kind == Key::dismiss || kind == Key::modifier) {
    reaches = true;
  } else {
    // A new press of a key kept away: it was released where the box did not see it.
    if (stroke == Stroke::press) {
      forget(code);
      std::erase(passed_, code);
    }
    if (const KeptKey* kept = keptAway(code)) {
      // "Yes" stays held while a key that held it is down, and for the delay after.
      if (kept->holdsYes) restart(made);
      if (stroke == Stroke::release) forget(code);
    } else if (stroke == Stroke::release) {
      std::erase(passed_, code);
      reaches = true;
    } else if (wasHeld || (stroke == Stroke::repeat && !passedBefore(code))) {
      // Made while held, or the repeat of a key pressed where the box did
      // not see it (in another window): typing for elsewhere.
      typedAhead_ = true;
      restart(made);
      keepAway(code, true);
    } else {
      switch (kind) {
        case Key::accessYes:
        case Key::tab:
          reaches = true;
          break;
        case Key::answer:
          // Without a focused button, only the default that a ready box shows.
          reaches = focus != Focus::none || !typedAhead_;
          break;
        case Key::arrow:
          // It moves the focus between the buttons, not onto one.
          reaches = focus != Focus::none;
          break;
        default:
          // Typing at a box that is not held: for another window.
          typedAhead_ = true;
          restart(made);
          break;
      }
      if (!reaches) keepAway(code, kind == Key::other);
      if (reaches && !passedBefore(code)) passed_.push_back(code);
    }
  }
  checkInvariants();
  return reaches;
}

bool YesGuardRule::press(Target target, Pointer pointer, Clock::time_point made) {
  if (target == Target::no) return true;
  const bool wasHeld = held(made);
  const bool deliberate = pointer == Pointer::touch || pointerMoved_;
  if (target == Target::yes && !wasHeld && deliberate) return true;
  // A press is no typing: it turns the user to the box, and holds "Yes" again.
  restart(made);
  checkInvariants();
  return false;
}

Clock::time_point madeAt(std::uint32_t eventMs, std::uint32_t anchorMs, Clock::time_point anchor,
                         Clock::time_point now) {
  // The clock wraps: the nearer of the two readings of the difference.
  const auto difference = static_cast<std::int32_t>(eventMs - anchorMs);
  return std::min(now, anchor + std::chrono::milliseconds(difference));
}

Clock::time_point madeAtAfterStall(Clock::time_point now, Clock::time_point lastFree) {
  return now - lastFree > kLongestUnnoticedStall ? lastFree : now;
}

}  // namespace scanner::dialogs
