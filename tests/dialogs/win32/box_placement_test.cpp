#include "dialogs/win32/box_placement.h"

#include <gtest/gtest.h>

namespace scanner::dialogs {
namespace {

bool same(const RECT& one, const RECT& other) {
  return one.left == other.left && one.top == other.top && one.right == other.right &&
         one.bottom == other.bottom;
}

// Two monitors: the primary at the origin with the taskbar at its bottom, a
// second one to its left, higher up, its taskbar at the top.
const MonitorAreas kPrimary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
const MonitorAreas kLeft{{-1280, -200, 0, 824}, {-1280, -160, 0, 824}};
const std::vector<MonitorAreas> kTwo{kPrimary, kLeft};

TEST(WorkAreaFor, TakesThePointersMonitorFirstAndTheFirstBoxsMonitorAfter) {
  struct Case {
    const char* name;
    std::vector<MonitorAreas> monitors;
    std::optional<RECT> anchor;
    POINT pointer;
    RECT work;
  };
  const Case cases[] = {
      {"one monitor", {kPrimary}, std::nullopt, {100, 100}, kPrimary.work},
      {"the pointer on the primary monitor", kTwo, std::nullopt, {500, 500}, kPrimary.work},
      {"the pointer on the other monitor", kTwo, std::nullopt, {-10, 0}, kLeft.work},
      {"the pointer on its left edge", kTwo, std::nullopt, {-1280, -200}, kLeft.work},
      {"the pointer off every monitor: the primary", kTwo, std::nullopt, {5000, 5000}, kPrimary.work},
      {"a later box: the first box's monitor, wherever the pointer is", kTwo,
       RECT{-900, 100, -500, 300}, {500, 500}, kLeft.work},
      {"the first box across both: the one with most of it", kTwo, RECT{-100, 100, 300, 300},
       {-10, 0}, kPrimary.work},
      {"the first box off every monitor: the nearest", kTwo, RECT{-2000, 100, -1800, 200},
       {500, 500}, kLeft.work},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(same(workAreaFor(c.monitors, c.anchor, c.pointer), c.work)) << c.name;
  }
}

TEST(CentredIn, CentresAndKeepsTheTopLeftCornerInside) {
  struct Case {
    const char* name;
    RECT work;
    SIZE size;
    POINT corner;
  };
  const Case cases[] = {
      {"centred", kPrimary.work, {400, 200}, {760, 420}},
      {"on a monitor left of the primary", kLeft.work, {400, 200}, {-840, 232}},
      {"wider and taller than the area", kLeft.work, {2000, 1200}, {-1280, -160}},
  };
  for (const auto& c : cases) {
    const POINT corner = centredIn(c.work, c.size);
    EXPECT_EQ(corner.x, c.corner.x) << c.name;
    EXPECT_EQ(corner.y, c.corner.y) << c.name;
  }
}

}  // namespace
}  // namespace scanner::dialogs
