// The end of the display connection (the X server or the Wayland compositor
// went away) as the GTK boxes meet it: GDK would end the process with status
// 1; instead every box counts as broken down and the scan flow ends the run.
#pragma once

#include <gdk/gdk.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace scanner::dialogs {

// Watches `display`'s connection from the UI thread. When it breaks, runs
// `whenLost` on the UI thread, releases every Outcome::wait() and then holds
// the UI thread for good, so that GDK never sees the loss; the process ends
// when the scan flow ends it.
void watchDisplayConnection(GdkDisplay* display, void (*whenLost)());

// Whether the facility can show nothing more: the display connection has
// been lost, or a fatal GLib error broke it down (see breakDown).
bool displayLost();

// Records that the facility broke down on the calling thread for `why` (the
// first reason stays), ends every box as the display loss does, wakes every
// Outcome::wait(), and then holds the calling thread for good: returning
// would hand the broken state back to GDK, Xlib or GLib, which end the process.
[[noreturn]] void breakDown(std::string why);

// Why the facility broke down, once it did.
std::optional<std::string> breakdownReason();

// Whether it broke down because the display connection was lost (and not
// for a fatal GLib error, which breakDown also meets).
bool displayWentAway();

namespace detail {
std::mutex& outcomeMutex();
std::condition_variable& outcomeChanged();
}  // namespace detail

// The result of a box, settled on the UI thread and awaited on another.
template <class T>
class Outcome {
 public:
  void settle(T value) {
    std::lock_guard lock(detail::outcomeMutex());
    value_ = std::move(value);
    detail::outcomeChanged().notify_all();
  }
  // The value once settled, or nothing once the display is lost first.
  std::optional<T> wait() {
    std::unique_lock lock(detail::outcomeMutex());
    detail::outcomeChanged().wait(lock, [&] { return value_.has_value() || displayLost(); });
    return value_;
  }
  // As wait(), but nothing once `deadline` has passed as well.
  std::optional<T> waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(detail::outcomeMutex());
    detail::outcomeChanged().wait_until(lock, deadline,
                                        [&] { return value_.has_value() || displayLost(); });
    return value_;
  }

 private:
  std::optional<T> value_;
};

}  // namespace scanner::dialogs
