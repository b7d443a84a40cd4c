#include "dialogs/gtk/gtk_display_loss.h"

#include <atomic>
#include <string>
#include <thread>
#include <poll.h>
#include <unistd.h>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#include <wayland-client.h>
#endif

namespace scanner::dialogs {

namespace {

std::atomic<bool> lost = false;
std::string reason;  // guarded by the outcome mutex; set once, with `lost`
void (*onLost)() = nullptr;
std::atomic<bool> watching = false;
std::thread::id uiThread;  // set before `watching`

// Runs the facility's own reaction to the loss on the UI thread: at once
// when called there, otherwise as soon as that thread is free.
void runWhenLost() {
  if (!watching.load() || onLost == nullptr) return;
  if (std::this_thread::get_id() == uiThread) {
    onLost();
  } else {
    g_idle_add_full(G_PRIORITY_HIGH, [](gpointer) -> gboolean {
      onLost();
      return G_SOURCE_REMOVE;
    }, nullptr, nullptr);
  }
}

// Tells everyone, then holds the UI thread: returning would hand the broken
// connection back to GDK or Xlib, which end the process with status 1.
std::atomic<bool> connectionBroke = false;

[[noreturn]] void connectionLost() {
  connectionBroke.store(true);
  breakDown("the connection to the display was lost");
}

#ifdef GDK_WINDOWING_X11
// Xlib calls this on the UI thread when a read or write on the connection fails.
int onXConnectionError(Display*) { connectionLost(); }
#endif

// A main-loop source, ahead of GDK's own, that notices the connection's
// hang-up before GDK reads from it: GDK's Wayland backend ends the process
// on a failed read and offers no hook.
struct HangUpSource {
  GSource source;
  GPollFD connection;
};

bool hungUp(int fd) {
  pollfd probe{fd, POLLIN, 0};
  return ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

GSourceFuncs hangUpFuncs = {
    // prepare: ready at once when the connection already hung up
    [](GSource* source, gint* timeout) -> gboolean {
      *timeout = -1;
      return hungUp(reinterpret_cast<HangUpSource*>(source)->connection.fd);
    },
    // check: after the poll
    [](GSource* source) -> gboolean {
      return (reinterpret_cast<HangUpSource*>(source)->connection.revents &
              (G_IO_HUP | G_IO_ERR | G_IO_NVAL)) != 0;
    },
    // dispatch
    [](GSource*, GSourceFunc, gpointer) -> gboolean { connectionLost(); },
    nullptr, nullptr, nullptr};

int connectionFd(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) return ConnectionNumber(gdk_x11_display_get_xdisplay(display));
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    return wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
  }
#endif
  (void)display;
  return -1;
}

}  // namespace

namespace detail {
std::mutex& outcomeMutex() {
  static std::mutex mutex;
  return mutex;
}
std::condition_variable& outcomeChanged() {
  static std::condition_variable changed;
  return changed;
}
}  // namespace detail

bool displayLost() { return lost.load(); }

void breakDown(std::string why) {
  bool first = false;
  {
    std::lock_guard lock(detail::outcomeMutex());
    if (!lost.load()) {
      reason = std::move(why);
      lost.store(true);
      first = true;
    }
  }
  if (first) {
    runWhenLost();
    std::lock_guard lock(detail::outcomeMutex());
    detail::outcomeChanged().notify_all();
  }
  for (;;) ::pause();
}

bool displayWentAway() { return connectionBroke.load(); }

std::optional<std::string> breakdownReason() {
  std::lock_guard lock(detail::outcomeMutex());
  if (!lost.load()) return std::nullopt;
  return reason;
}

void watchDisplayConnection(GdkDisplay* display, void (*whenLost)()) {
  onLost = whenLost;
  uiThread = std::this_thread::get_id();
  watching.store(true);
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) XSetIOErrorHandler(onXConnectionError);
#endif
  const int fd = connectionFd(display);
  if (fd < 0) return;
  GSource* source = g_source_new(&hangUpFuncs, sizeof(HangUpSource));
  auto* watch = reinterpret_cast<HangUpSource*>(source);
  watch->connection = {fd, G_IO_HUP | G_IO_ERR, 0};
  g_source_add_poll(source, &watch->connection);
  g_source_set_priority(source, G_PRIORITY_HIGH);  // before GDK's events
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace scanner::dialogs
