#include "dialogs/yes_guard_rule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace scanner::dialogs {
namespace {

using Key = YesGuardRule::Key;
using Stroke = YesGuardRule::Stroke;

// One thing the box hears, `ms` after the start, and what the rule says.
enum class Do { activate, deactivate, press, repeat, release, isHeld };
struct Step {
  int ms;
  Do what;
  char key = 0;         // 'R' Return, ' ' space, 'T' Tab, 'E' Escape, 'S' Shift, letters
  bool expect = false;  // keys: whether it reaches the box; isHeld: whether Yes is held
};

struct GuardCase {
  const char* what;
  std::vector<Step> steps;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.what; }

Key kindOf(char key) {
  switch (key) {
    case 'R':
    case ' ':
      return Key::answer;
    case 'T':
      return Key::navigation;
    case 'E':
      return Key::dismiss;
    case 'S':
      return Key::modifier;
    default:
      return Key::other;
  }
}

class YesGuardRules : public testing::TestWithParam<GuardCase> {};

TEST_P(YesGuardRules, Hold) {
  const auto start = YesGuardRule::Clock::time_point{} + std::chrono::hours(1);
  YesGuardRule rule(std::chrono::milliseconds(500));
  for (const Step& step : GetParam().steps) {
    const auto now = start + std::chrono::milliseconds(step.ms);
    SCOPED_TRACE(testing::Message() << "at " << step.ms << " ms, key '" << step.key << "'");
    switch (step.what) {
      case Do::activate:
        rule.activated(now);
        break;
      case Do::deactivate:
        rule.deactivated();
        break;
      case Do::isHeld:
        EXPECT_EQ(rule.held(now), step.expect);
        break;
      default: {
        const Stroke stroke = step.what == Do::press    ? Stroke::press
                              : step.what == Do::repeat ? Stroke::repeat
                                                        : Stroke::release;
        EXPECT_EQ(rule.key(kindOf(step.key), step.key, stroke, now), step.expect);
      }
    }
  }
}

constexpr bool kReaches = true;
constexpr bool kKeptAway = false;
constexpr bool kHeld = true;
constexpr bool kReady = false;

INSTANTIATE_TEST_SUITE_P(
    Cases, YesGuardRules,
    testing::Values(
        GuardCase{"never_active_never_ready",
                  {{0, Do::isHeld, 0, kHeld}, {60000, Do::isHeld, 0, kHeld}}},
        GuardCase{"ready_once_the_delay_after_activation_has_passed",
                  {{0, Do::activate},
                   {499, Do::isHeld, 0, kHeld},
                   {500, Do::isHeld, 0, kReady},
                   {600, Do::press, 'R', kReaches}}},
        GuardCase{"typing_while_held_restarts_the_hold",
                  {{0, Do::activate},
                   {100, Do::press, 'h', kKeptAway},
                   {150, Do::release, 'h', kKeptAway},
                   {400, Do::press, 'e', kKeptAway},
                   {450, Do::release, 'e', kKeptAway},
                   {949, Do::isHeld, 0, kHeld},
                   {950, Do::isHeld, 0, kReady}}},
        GuardCase{"return_after_typing_waits_for_tab",
                  {{0, Do::activate},
                   {100, Do::press, 'h', kKeptAway},
                   {150, Do::release, 'h', kKeptAway},
                   {700, Do::press, 'R', kKeptAway},
                   {750, Do::release, 'R', kKeptAway},
                   {800, Do::press, ' ', kKeptAway},
                   {850, Do::release, ' ', kKeptAway},
                   {900, Do::isHeld, 0, kReady},
                   {900, Do::press, 'T', kReaches},
                   {950, Do::release, 'T', kReaches},
                   {1000, Do::press, 'R', kReaches}}},
        GuardCase{"tab_while_held_is_no_deliberate_step",
                  {{0, Do::activate},
                   {100, Do::press, 'T', kKeptAway},
                   {150, Do::release, 'T', kKeptAway},
                   {700, Do::isHeld, 0, kReady},
                   {700, Do::press, 'R', kKeptAway}}},
        GuardCase{"return_held_down_from_within_the_hold_never_answers",
                  {{0, Do::activate},
                   {200, Do::press, 'R', kKeptAway},
                   {500, Do::repeat, 'R', kKeptAway},
                   {800, Do::repeat, 'R', kKeptAway},
                   {1100, Do::repeat, 'R', kKeptAway},
                   {1100, Do::isHeld, 0, kHeld},
                   {1200, Do::release, 'R', kKeptAway},
                   {1699, Do::isHeld, 0, kHeld},
                   {1700, Do::isHeld, 0, kReady},
                   {1800, Do::press, 'R', kKeptAway}}},
        GuardCase{"a_late_repeat_of_a_key_pressed_within_the_hold_holds_yes_again",
                  {{0, Do::activate},
                   {100, Do::press, ' ', kKeptAway},
                   {800, Do::isHeld, 0, kReady},
                   {800, Do::repeat, ' ', kKeptAway},
                   {800, Do::isHeld, 0, kHeld},
                   {900, Do::release, ' ', kKeptAway},
                   {1399, Do::isHeld, 0, kHeld},
                   {1400, Do::isHeld, 0, kReady},
                   {1400, Do::press, ' ', kKeptAway}}},
        GuardCase{"escape_and_modifiers_always_reach",
                  {{0, Do::activate},
                   {100, Do::press, 'S', kReaches},
                   {120, Do::press, 'E', kReaches},
                   {130, Do::release, 'E', kReaches},
                   {140, Do::release, 'S', kReaches},
                   {639, Do::isHeld, 0, kHeld}}},
        GuardCase{"held_while_inactive_and_again_after_reactivation",
                  {{0, Do::activate},
                   {600, Do::isHeld, 0, kReady},
                   {700, Do::deactivate},
                   {800, Do::isHeld, 0, kHeld},
                   {1000, Do::activate},
                   {1499, Do::isHeld, 0, kHeld},
                   {1500, Do::isHeld, 0, kReady},
                   {1500, Do::press, 'R', kReaches}}},
        GuardCase{"typing_at_a_ready_box_holds_yes_again",
                  {{0, Do::activate},
                   {600, Do::press, 'a', kKeptAway},
                   {650, Do::release, 'a', kKeptAway},
                   {1149, Do::isHeld, 0, kHeld},
                   {1150, Do::isHeld, 0, kReady},
                   {1200, Do::press, 'R', kKeptAway}}},
        GuardCase{"a_key_released_in_another_window_is_not_kept_away_for_good",
                  {{0, Do::activate},
                   {100, Do::press, 'T', kKeptAway},
                   {200, Do::deactivate},
                   {300, Do::activate},
                   {900, Do::repeat, 'T', kReaches},
                   {1000, Do::press, 'R', kReaches}}},
        GuardCase{"a_release_of_a_key_pressed_elsewhere_only_restarts_the_hold",
                  {{0, Do::activate},
                   {300, Do::release, 'S', kReaches},
                   {300, Do::release, 'a', kReaches},
                   {799, Do::isHeld, 0, kHeld},
                   {800, Do::isHeld, 0, kReady},
                   {850, Do::press, 'R', kReaches}}},
        GuardCase{"a_new_press_of_a_key_kept_away_is_judged_afresh",
                  {{0, Do::activate},
                   {100, Do::press, 'T', kKeptAway},
                   {700, Do::press, 'T', kReaches},
                   {750, Do::press, 'R', kReaches}}}));

TEST(YesGuardRule, AsksAgainWhenTheHoldEndsAndOnlyWhileActive) {
  using std::chrono::milliseconds;
  const auto start = YesGuardRule::Clock::time_point{} + std::chrono::hours(1);
  YesGuardRule rule(milliseconds(500));
  EXPECT_EQ(rule.askAgainIn(start), std::nullopt);
  rule.activated(start);
  EXPECT_EQ(rule.askAgainIn(start + std::chrono::microseconds(100500)), milliseconds(401));
  EXPECT_EQ(rule.askAgainIn(start + milliseconds(500)), std::nullopt);
  rule.deactivated();
  EXPECT_EQ(rule.askAgainIn(start + milliseconds(100)), std::nullopt);
}

}  // namespace
}  // namespace scanner::dialogs
