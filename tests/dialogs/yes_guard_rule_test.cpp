#include "dialogs/yes_guard_rule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/json_reader.h"
#include "yes_guard_cases.h"

namespace scanner::dialogs {
namespace {

using Clock = YesGuardRule::Clock;
using Key = YesGuardRule::Key;
using Stroke = YesGuardRule::Stroke;
using Focus = YesGuardRule::Focus;
using Shown = YesGuardRule::Shown;
using Target = YesGuardRule::Target;
using Pointer = YesGuardRule::Pointer;
using std::chrono::milliseconds;
using test_support::Json;

const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

// The keys the table names, as a backend classes them; each its own code.
const std::map<std::string, Key>& keysByName() {
  static const std::map<std::string, Key> keys = {
      {"Return", Key::answer}, {"space", Key::answer},   {"Alt+Y", Key::accessYes},
      {"Tab", Key::tab},       {"Up", Key::arrow},       {"Down", Key::arrow},
      {"Left", Key::arrow},    {"Right", Key::arrow},    {"Escape", Key::dismiss},
      {"Alt+N", Key::dismiss}, {"Shift", Key::modifier},
  };
  return keys;
}

Key kindOf(const std::string& name) {
  const auto found = keysByName().find(name);
  return found != keysByName().end() ? found->second : Key::other;
}

int codeOf(const std::string& name) {
  unsigned code = 0;
  for (const char c : name) code = code * 131 + static_cast<unsigned char>(c);
  return static_cast<int>(code % 1000003);
}

const char* nameOf(Shown shown) {
  switch (shown) {
    case Shown::held:
      return "held";
    case Shown::typedAhead:
      return "typedAhead";
    case Shown::ready:
      return "ready";
  }
  return "?";
}

// The focus a step names, or the one the box shows: Yes in a ready box.
Focus focusOf(const Json& step, Shown shown) {
  const std::string& focus = step["focus"].text();
  if (focus == "yes") return Focus::yes;
  if (focus == "no") return Focus::no;
  if (focus == "none") return Focus::none;
  return shown == Shown::ready ? Focus::yes : Focus::none;
}

Target targetOf(const std::string& on) {
  if (on == "yes") return Target::yes;
  if (on == "no") return Target::no;
  return Target::elsewhere;
}

std::vector<Json> tableCases() {
  const auto table = test_support::parseJson(kYesGuardCases);
  if (!table) return {};
  return (*table)["cases"].items();
}

class YesGuardTable : public testing::TestWithParam<Json> {};

TEST_P(YesGuardTable, EachActIsJudgedAsTheTableSays) {
  const auto table = test_support::parseJson(kYesGuardCases);
  ASSERT_TRUE(table.has_value());
  YesGuardRule rule(milliseconds(static_cast<int>((*table)["delay"].number())));
  for (const Json& step : GetParam()["steps"].items()) {
    const auto at = kStart + milliseconds(static_cast<int>(step["at"].number()));
    const std::string& what = step["do"].text();
    const std::string& key = step["key"].text();
    SCOPED_TRACE(testing::Message() << "at " << step["at"].number() << " ms: " << what << " "
                                    << key << step["on"].text());
    const bool expectReaches = step["expect"].text() == "reaches";
    if (what == "activate") {
      rule.activated(at);
    } else if (what == "deactivate") {
      rule.deactivated();
    } else if (what == "check") {
      EXPECT_EQ(nameOf(rule.shown(at)), step["shown"].text());
    } else if (what == "move") {
      rule.pointerMoved();
    } else if (what == "click") {
      const Pointer pointer = step["pointer"].text() == "touch" ? Pointer::touch : Pointer::mouse;
      EXPECT_EQ(rule.press(targetOf(step["on"].text()), pointer, at), expectReaches);
    } else {
      const Stroke stroke = what == "press"    ? Stroke::press
                            : what == "repeat" ? Stroke::repeat
                                               : Stroke::release;
      ASSERT_TRUE(what == "press" || what == "repeat" || what == "release");
      EXPECT_EQ(rule.key(kindOf(key), codeOf(key), stroke, at, focusOf(step, rule.shown(at))),
                expectReaches);
    }
  }
}

std::string nameOfCase(const testing::TestParamInfo<Json>& info) {
  std::string name;
  for (const char c : info.param["what"].text()) {
    name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(SharedTable, YesGuardTable, testing::ValuesIn(tableCases()), nameOfCase);

TEST(YesGuardTable, HoldsTheRowsThatMatter) {
  const auto table = test_support::parseJson(kYesGuardCases);
  ASSERT_TRUE(table.has_value());
  std::vector<std::string> names;
  for (const Json& c : (*table)["cases"].items()) names.push_back(c["what"].text());
  for (const char* row :
       {"ready 500 ms after the activation, not 499",
        "Return typed ahead, then Return, space and Alt+Y: only Alt+Y answers",
        "typed ahead, Tab puts the focus on a button, and Return presses the focused one",
        "l, s and Return while held, then arrows that move no focus: Return and space answer "
        "nothing",
        "two clicks where Cancel was, without moving the pointer, answer nothing",
        "a touch on Yes needs no move, only the end of the hold"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), row), names.end()) << row;
  }
}

TEST(YesGuardRule, AsksAgainWhenTheHoldEndsAndOnlyWhileActive) {
  YesGuardRule rule(milliseconds(500));
  EXPECT_EQ(rule.askAgainIn(kStart), std::nullopt);
  rule.activated(kStart);
  EXPECT_EQ(rule.askAgainIn(kStart + std::chrono::microseconds(100500)), milliseconds(401));
  EXPECT_EQ(rule.askAgainIn(kStart + milliseconds(500)), std::nullopt);
  rule.deactivated();
  EXPECT_EQ(rule.askAgainIn(kStart + milliseconds(100)), std::nullopt);
}

TEST(EventTimes, AreTakenOnTheEventClockAcrossItsWrap) {
  struct Case {
    std::uint32_t eventMs, anchorMs;
    int expectedMs;  // from the anchor
  };
  for (const Case& c : {Case{1100, 1000, 100}, Case{900, 1000, -100}, Case{5, 0xFFFFFFF0u, 21},
                        Case{0xFFFFFFF0u, 5, -21}}) {
    const auto now = kStart + milliseconds(10000);
    EXPECT_EQ(madeAt(c.eventMs, c.anchorMs, kStart, now), kStart + milliseconds(c.expectedMs))
        << c.eventMs << " against " << c.anchorMs;
  }
  // Never later than it was handled.
  EXPECT_EQ(madeAt(5000, 0, kStart, kStart + milliseconds(20)), kStart + milliseconds(20));
}

TEST(EventTimes, AKeyHandledAfterAStallCountsAsMadeAsItBegan) {
  struct Case {
    int lastFreeMs, handledMs, madeMs;
  };
  for (const Case& c : {Case{0, 100, 100}, Case{0, 101, 0}, Case{50, 2050, 50}, Case{1000, 1020, 1020}}) {
    EXPECT_EQ(madeAtAfterStall(kStart + milliseconds(c.handledMs), kStart + milliseconds(c.lastFreeMs)),
              kStart + milliseconds(c.madeMs))
        << "free at " << c.lastFreeMs << ", handled at " << c.handledMs;
  }
}

// Random timelines against a model of a box that shows "Yes" as the rule
// says (the focus on it when ready, on nothing when held or typed ahead) and
// moves the focus as a dialog does; each checked against the promises:
// - nothing made while inactive, or within the delay after the activation
//   or after a key or press made while held, answers "Yes";
// - every deliberate act (Alt+Y, a click on "Yes" after a move, a touch, and
//   Return on a focused button) made the delay after every earlier event of
//   the box, with no key down, reaches it;
// - Return and space reach the box only when it shows a focused button or a
//   default, and press that button; arrows only when a button has the focus.
class Timeline {
 public:
  explicit Timeline(unsigned seed) : random_(seed) {}

  void run(int events) {
    for (int i = 0; i < events && !ended_ && !testing::Test::HasFailure(); ++i) step();
  }

 private:
  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

  void step() {
    static constexpr int kGaps[] = {0, 30, 120, 480, 499, 500, 501, 800, 1500};
    now_ += milliseconds(kGaps[pick(9)] + pick(3));
    show();
    // Judged before the event itself counts.
    wasHeld_ = !active_ || now_ < heldUntil_;
    quiet_ = active_ && down_.empty() && now_ >= activatedAt_ + kDelay && now_ >= lastEvent_ + kDelay;
    const int what = pick(20);
    if (what == 0) {
      log("activate");
      rule_.activated(now_);
      active_ = true;
      activatedAt_ = now_;
      heldUntil_ = now_ + kDelay;
    } else if (what == 1) {
      log("deactivate");
      rule_.deactivated();
      active_ = false;
      down_.clear();
    } else if (what == 2) {
      log("move");
      rule_.pointerMoved();
      moved_ = true;
    } else if (what <= 5) {
      click(static_cast<Target>(pick(3)), pick(4) == 0 ? Pointer::touch : Pointer::mouse);
    } else {
      static const char* const kNames[] = {"Return", "space", "Alt+Y", "Tab",   "Up",
                                           "Right",  "Escape", "Shift", "a",    "y"};
      const std::string name = kNames[pick(10)];
      const bool isDown = down_.count(name) != 0;
      key(name, !isDown ? Stroke::press : pick(2) == 0 ? Stroke::repeat : Stroke::release);
    }
    show();
  }

  // The box shows "Yes" as the rule says now, and focuses as it shows.
  void show() {
    const Shown shown = rule_.shown(now_);
    if (shown != shown_) focus_ = shown == Shown::ready ? Focus::yes : Focus::none;
    shown_ = shown;
  }

  void counted() {
    lastEvent_ = now_;
    if (wasHeld_) heldUntil_ = std::max(heldUntil_, now_ + kDelay);
  }

  void key(const std::string& name, Stroke stroke) {
    log(name + (stroke == Stroke::press ? " press" : stroke == Stroke::repeat ? " repeat" : " release"));
    const Key kind = kindOf(name);
    const Focus focus = focus_;
    const bool reaches = rule_.key(kind, codeOf(name), stroke, now_, focus);
    counted();
    if (stroke == Stroke::release) {
      down_.erase(name);
    } else {
      down_.insert(name);
    }
    if (!reaches) {
      if (stroke == Stroke::press && quiet_) {
        EXPECT_NE(kind, Key::accessYes) << "a deliberate Alt+Y was kept away\n" << log_;
        if (kind == Key::answer) {
          EXPECT_EQ(focus, Focus::none) << "Return on a focused button was kept away\n" << log_;
        }
      }
      return;
    }
    if (stroke == Stroke::release) return;
    switch (kind) {
      case Key::answer:
        EXPECT_TRUE(focus != Focus::none || shown_ == Shown::ready)
            << "Return reached a box that shows no focus and no default\n" << log_;
        end(focus != Focus::no);
        break;
      case Key::accessYes:
        end(true);
        break;
      case Key::dismiss:
        end(false);
        break;
      case Key::tab:
        focus_ = focus_ == Focus::no ? Focus::yes : Focus::no;
        break;
      case Key::arrow:
        EXPECT_NE(focus_, Focus::none) << "an arrow reached a box with nothing focused\n" << log_;
        focus_ = name == "Right" ? Focus::yes : Focus::no;
        break;
      default:
        break;
    }
  }

  void click(Target target, Pointer pointer) {
    log(std::string("click on ") +
        (target == Target::yes ? "yes" : target == Target::no ? "no" : "elsewhere") +
        (pointer == Pointer::touch ? " (touch)" : ""));
    const bool reaches = rule_.press(target, pointer, now_);
    if (target == Target::no) {
      EXPECT_TRUE(reaches) << "No was kept away\n" << log_;
    } else {
      counted();
    }
    if (target == Target::yes && quiet_ && (moved_ || pointer == Pointer::touch)) {
      EXPECT_TRUE(reaches) << "a deliberate click on Yes was kept away\n" << log_;
    }
    if (reaches) end(target == Target::yes);
  }

  void end(bool yes) {
    if (yes) {
      EXPECT_FALSE(wasHeld_) << "Yes answered an act made while it was held\n" << log_;
    }
    ended_ = true;
  }

  void log(const std::string& what) {
    std::ostringstream line;
    line << std::chrono::duration_cast<milliseconds>(now_ - kStart).count() << " ms: " << what << "\n";
    log_ += line.str();
  }

  static constexpr milliseconds kDelay{500};
  std::mt19937 random_;
  YesGuardRule rule_{kDelay};
  Clock::time_point now_ = kStart;
  bool active_ = false;
  bool moved_ = false;
  bool wasHeld_ = true;
  bool quiet_ = false;
  Clock::time_point activatedAt_{};
  Clock::time_point heldUntil_{};  // the promise's own reckoning of the hold
  Clock::time_point lastEvent_{};
  std::set<std::string> down_;
  Shown shown_ = Shown::held;
  Focus focus_ = Focus::none;
  bool ended_ = false;
  std::string log_;
};

TEST(YesGuardTimelines, KeepEveryPromise) {
  for (unsigned seed = 1; seed <= 3000 && !HasFailure(); ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Timeline(seed).run(40);
  }
}

}  // namespace
}  // namespace scanner::dialogs
