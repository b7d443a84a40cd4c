#include "dialogs/gtk/gtk_ui_thread.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>

#include "dialogs/application_id.h"
#include "dialogs/gtk/gtk_accessible.h"
#include "dialogs/gtk/gtk_display_names.h"
#include "dialogs/gtk/gtk_glib_log.h"
#include "system/detached_thread.h"

namespace scanner::dialogs {

namespace {

// How long the display may take to let the boxes appear. Opening a display
// and the accessibility bridge takes well under a second, and a few seconds
// on a loaded machine or under a sanitizer; a display that has not answered
// by then will not, and the user, who sees nothing, is told soon enough.
constexpr auto kDisplayAnswerTime = std::chrono::seconds(15);

// The displays GDK tries to open, as the user's environment names them.
std::string displaysTried() {
  return describeDisplaysTried(std::getenv("GDK_BACKEND"), std::getenv("WAYLAND_DISPLAY"),
                               std::getenv("DISPLAY"));
}

gboolean runTask(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void dropTask(gpointer data) {
  std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data));
}

}  // namespace

Expected<UiThread*> UiThread::get(void (*whenDisplayLost)()) {
  UiThread& ui = instance(whenDisplayLost);
  const auto ready = ui.ready_.waitUntil(ui.deadline_);
  if (const auto reason = breakdownReason()) return Failure{*reason};
  if (!ready) {
    std::string text = "the display did not answer within ";
    text.append(std::to_string(kDisplayAnswerTime.count())).append(" seconds: ");
    return Failure{text.append(displaysTried())};
  }
  if (!ready->empty()) return Failure{*ready};
  return &ui;
}

void UiThread::start(void (*whenDisplayLost)()) { instance(whenDisplayLost); }

void UiThread::post(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  g_idle_add_full(G_PRIORITY_DEFAULT, &runTask, owned.release(), &dropTask);
}

bool UiThread::run(std::function<void()> task) {
  // Shared with the task: a wait that ends early, at a breakdown, leaves
  // the task something to settle.
  auto done = std::make_shared<Outcome<bool>>();
  post([done, task = std::move(task)] {
    task();
    done->settle(true);
  });
  return done->wait().has_value();
}

UiThread& UiThread::instance(void (*whenDisplayLost)()) {
  static UiThread ui(whenDisplayLost);  // never destroyed before the process ends: see main
  return ui;
}

UiThread::UiThread(void (*whenDisplayLost)())
    : deadline_(std::chrono::steady_clock::now() + kDisplayAnswerTime) {
  // The boxes never draw with OpenGL, but GDK probes for it when it opens an
  // X display, which can load a software renderer of some 40 MiB and cost
  // 100 ms. GDK_GL=disable spares that; it is set here, before the UI thread
  // exists, and taken away again once GTK has read it, so that programs we
  // start see the user's environment unchanged.
  const bool disableGl = std::getenv("GDK_GL") == nullptr;
  if (disableGl) ::setenv("GDK_GL", "disable", 0);
  // The UI thread: sets GTK up, reports how that went, and runs its main
  // loop for good.
  auto runUi = [this, disableGl, whenDisplayLost] {
    routeGLibLog();
    // The app ID on Wayland and the window's instance name on X11.
    g_set_prgname(kApplicationId);
    g_set_application_name(kApplicationName);
    gtk_disable_setlocale();  // main has set it, before any thread could read it
    const bool initialised = gtk_init_check(nullptr, nullptr);
    if (disableGl) ::unsetenv("GDK_GL");
    if (!initialised) {
      ready_.settle(displaysTried());
      return;
    }
    // The window class on X11, which the launcher's StartupWMClass names: the
    // desktop finds the launcher, and with it the icon, by this. It is set
    // after gtk_init, which would set it from the program name, capitalised.
    gdk_set_program_class(kApplicationId);
    // Every box carries the icon (_NET_WM_ICON on X11) where the icon theme
    // has it, for window switchers that do not look the launcher up. GTK
    // loads it as the first box is realised, with the SVG renderer.
    gtk_window_set_default_icon_name(kApplicationId);
    nameTheAccessibleApplication();
    watchDisplayConnection(gdk_display_get_default(), whenDisplayLost);
    ready_.settle("");
    gtk_main();
  };
  if (const auto failure = startDetachedThread("dialogs-ui", std::move(runUi))) {
    if (disableGl) ::unsetenv("GDK_GL");
    ready_.settle("cannot start the dialog thread: " + failure->text);
  }
}

}  // namespace scanner::dialogs
