#include "dialogs/gtk/gtk_yes_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace scanner::dialogs {
namespace {

constexpr unsigned kReturn = 36, kLetter = 43, kAlt = 64, kEscapeKey = 9;

// One event fed to the rule, and what the rule must say to a key.
struct Step {
  enum Event { kActive, kDelayPassed, kPress, kRelease, kFocusMoved } event;
  unsigned key = 0;
  KeyRole role = KeyRole::kOther;
  bool swallow = false;
  bool restartDelay = false;
};

Step active() { return {Step::kActive}; }
Step delayPassed() { return {Step::kDelayPassed}; }
Step focusMoved() { return {Step::kFocusMoved}; }
Step press(unsigned key, KeyRole role, bool swallow, bool restart) {
  return {Step::kPress, key, role, swallow, restart};
}
Step release(unsigned key, bool swallow, bool restart) {
  return {Step::kRelease, key, KeyRole::kOther, swallow, restart};
}

struct Case {
  const char* what;
  std::vector<Step> steps;
  bool heldAtEnd;
};

TEST(YesRule, HoldsYesAgainstKeysMeantForAnotherWindow) {
  const auto answers = KeyRole::kAnswers;
  const auto other = KeyRole::kOther;
  const Case cases[] = {
      {"one Return once the delay has passed answers", {active(), delayPassed(),
       press(kReturn, answers, false, false), release(kReturn, false, false)}, false},
      {"a Return within the delay goes nowhere and starts it anew", {active(),
       press(kReturn, answers, true, true), release(kReturn, true, true)}, true},
      {"a Return held across the delay never answers, nor does the next", {active(),
       press(kReturn, answers, true, true), press(kReturn, answers, true, true), delayPassed(),
       press(kReturn, answers, true, false), release(kReturn, true, false),
       press(kReturn, answers, true, false)}, false},
      {"after typing for another window, moving the focus lets Return answer", {active(),
       press(kLetter, other, true, true), release(kLetter, true, true), delayPassed(),
       press(kLetter, other, false, false), press(kReturn, answers, true, false), focusMoved(),
       press(kReturn, answers, false, false)}, false},
      {"the focus moved while Yes is held shows nothing of the user", {active(),
       press(kLetter, other, true, true), focusMoved(), delayPassed(),
       press(kReturn, answers, true, false)}, false},
      {"Escape is never held", {active(), press(kEscapeKey, KeyRole::kEscape, false, false)}, true},
      {"the release of Alt after Alt+Tab keeps the delay and leaves Return live", {active(),
       release(kAlt, true, true), delayPassed(), press(kReturn, answers, false, false)}, false},
      {"a box that goes to the background holds Yes again", {active(), delayPassed(), active()},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    YesRule rule;
    EXPECT_TRUE(rule.held());
    int index = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(index++);
      KeyVerdict verdict{};
      switch (step.event) {
        case Step::kActive: rule.activeChanged(); continue;
        case Step::kDelayPassed: rule.delayPassed(); continue;
        case Step::kFocusMoved: rule.focusMovedByUser(); continue;
        case Step::kPress: verdict = rule.keyPressed(step.key, step.role); break;
        case Step::kRelease: verdict = rule.keyReleased(step.key); break;
      }
      EXPECT_EQ(verdict.swallow, step.swallow);
      EXPECT_EQ(verdict.restartDelay, step.restartDelay);
    }
    EXPECT_EQ(rule.held(), c.heldAtEnd);
  }
}

}  // namespace
}  // namespace scanner::dialogs
