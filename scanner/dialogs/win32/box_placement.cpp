#include "dialogs/win32/box_placement.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace scanner::dialogs {

namespace {

LONG overlap(const RECT& one, const RECT& other) {
  const LONG width = std::min(one.right, other.right) - std::max(one.left, other.left);
  const LONG height = std::min(one.bottom, other.bottom) - std::max(one.top, other.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// The distance from `rect` to `monitor`, 0 when they touch or overlap.
long long distance(const RECT& rect, const RECT& monitor) {
  const long long dx = std::max({0L, monitor.left - rect.right, rect.left - monitor.right});
  const long long dy = std::max({0L, monitor.top - rect.bottom, rect.top - monitor.bottom});
  return dx * dx + dy * dy;
}

// The run's anchor: the first box placed, and where it was last.
struct Anchor {
  std::mutex lock;
  bool placedAny = false;
  HWND box = nullptr;
  std::optional<RECT> lastFrame;
  POINT pointer{};
};
Anchor anchor;

std::vector<MonitorAreas> monitorList() {
  std::vector<MonitorAreas> monitors;
  ::EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (::GetMonitorInfoW(monitor, &info)) {
          auto& found = *reinterpret_cast<std::vector<MonitorAreas>*>(list);
          const MonitorAreas areas{info.rcMonitor, info.rcWork};
          // The primary monitor first.
          if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
            found.insert(found.begin(), areas);
          } else {
            found.push_back(areas);
          }
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

// The work area for `box`; the first box of the run becomes the anchor.
std::optional<RECT> workAreaOf(HWND box) {
  std::optional<RECT> anchorFrame;
  POINT pointer{};
  {
    const std::lock_guard hold(anchor.lock);
    if (!anchor.placedAny) {
      anchor.placedAny = true;
      anchor.box = box;
      if (!::GetCursorPos(&anchor.pointer)) anchor.pointer = {0, 0};
    } else if (anchor.box != box) {
      RECT frame{};
      if (anchor.box != nullptr && ::GetWindowRect(anchor.box, &frame)) anchor.lastFrame = frame;
      anchorFrame = anchor.lastFrame;
    } else if (RECT own{}; ::GetWindowRect(box, &own)) {
      anchorFrame = own;  // the anchor itself stays on the monitor it is on now
    }
    pointer = anchor.pointer;
  }
  const auto monitors = monitorList();
  if (monitors.empty()) return std::nullopt;
  return workAreaFor(monitors, anchorFrame, pointer);
}

void moveTo(HWND box, bool centre) {
  const auto work = workAreaOf(box);
  RECT frame{};
  if (!work || !::GetWindowRect(box, &frame)) return;
  const POINT corner = centre ? centredIn(*work, {frame.right - frame.left, frame.bottom - frame.top})
                              : POINT{work->left, work->top};
  ::SetWindowPos(box, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

RECT workAreaFor(const std::vector<MonitorAreas>& monitors, const std::optional<RECT>& anchorFrame,
                 POINT pointer) {
  if (monitors.empty()) return {};
  if (anchorFrame) {
    const MonitorAreas* best = nullptr;
    LONG most = 0;
    for (const auto& areas : monitors) {
      if (const LONG shared = overlap(*anchorFrame, areas.monitor); shared > most) {
        most = shared;
        best = &areas;
      }
    }
    if (best == nullptr) {
      long long nearest = std::numeric_limits<long long>::max();
      for (const auto& areas : monitors) {
        if (const long long away = distance(*anchorFrame, areas.monitor); away < nearest) {
          nearest = away;
          best = &areas;
        }
      }
    }
    return best->work;
  }
  for (const auto& areas : monitors) {
    const RECT& m = areas.monitor;
    if (pointer.x >= m.left && pointer.x < m.right && pointer.y >= m.top && pointer.y < m.bottom) {
      return areas.work;
    }
  }
  return monitors.front().work;
}

POINT centredIn(const RECT& work, SIZE size) {
  return {std::max(work.left, work.left + (work.right - work.left - size.cx) / 2),
          std::max(work.top, work.top + (work.bottom - work.top - size.cy) / 2)};
}

void moveToItsMonitor(HWND box) { moveTo(box, false); }

void centreOnItsMonitor(HWND box) { moveTo(box, true); }

void forgetBox(HWND box) {
  const std::lock_guard hold(anchor.lock);
  if (box != anchor.box) return;
  RECT frame{};
  if (::GetWindowRect(box, &frame)) anchor.lastFrame = frame;
  anchor.box = nullptr;
}

}  // namespace scanner::dialogs
