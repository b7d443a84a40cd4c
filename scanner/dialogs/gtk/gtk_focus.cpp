#include "dialogs/gtk/gtk_focus.h"

#include <cassert>
#include <string>
#include <utility>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace scanner::dialogs {

namespace {

// Touched only on the UI thread.
bool closedBoxHeldFocus = false;
bool firstBox = true;
bool anyBoxWasActive = false;
// The startup notification id the scanner was launched with (X11), which
// the first box takes from the display: a box shown while none of ours has
// been active yet is presented with it too, as the user asked for it.
std::string launchStartupId;

bool anyBoxActive() {
  GList* windows = gtk_window_list_toplevels();
  bool active = false;
  for (GList* window = windows; window != nullptr; window = window->next) {
    active = active || gtk_window_is_active(GTK_WINDOW(window->data));
  }
  g_list_free(windows);
  return active;
}

// The time of the user's last key press or click in one of our windows, as
// the window manager's focus-stealing prevention compares it; the current
// time where the display keeps none.
guint32 lastUserTime() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (GDK_IS_X11_DISPLAY(display)) return gdk_x11_display_get_user_time(display);
#endif
  return GDK_CURRENT_TIME;
}

// The display's startup notification id, if it has one.
std::string startupIdOf(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    const gchar* id = gdk_x11_display_get_startup_notification_id(display);
    return id != nullptr ? id : "";
  }
#endif
  (void)display;
  return "";
}

}  // namespace

void noteClosing(GtkWidget* box) {
  closedBoxHeldFocus = gtk_window_is_active(GTK_WINDOW(box));
}

void presentBox(GtkWidget* box) {
  assert(g_main_context_is_owner(nullptr));  // on the UI thread, in its main loop
  GtkWindow* window = GTK_WINDOW(box);
  // The run's first box is what the user just asked for by starting the scanner.
  const bool first = std::exchange(firstBox, false);
  if (first) launchStartupId = startupIdOf(gtk_widget_get_display(box));
  g_signal_connect(box, "notify::is-active", G_CALLBACK(+[](GtkWindow* shown, GParamSpec*) {
                     if (gtk_window_is_active(shown)) anyBoxWasActive = true;
                   }),
                   nullptr);
  const bool userIsWithUs = std::exchange(closedBoxHeldFocus, false) || anyBoxActive();
  // Before any box of ours became active (an instance heard at once), the
  // next box is still the one the user asked for by starting the scanner.
  const bool asked = first || !anyBoxWasActive;
  if (asked || userIsWithUs) {
    if (!first && !userIsWithUs && !launchStartupId.empty()) {
      gtk_window_set_startup_id(window, launchStartupId.c_str());
    }
    gtk_window_present_with_time(window, lastUserTime());
    return;
  }
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_widget_show(box);
  // Once the window exists: GTK drops the hint when it is set before.
  gtk_window_set_urgency_hint(window, TRUE);
  g_signal_connect(box, "notify::is-active", G_CALLBACK(+[](GtkWindow* turnedTo, GParamSpec*) {
                     if (gtk_window_is_active(turnedTo)) gtk_window_set_urgency_hint(turnedTo, FALSE);
                   }),
                   nullptr);
}

void showWithoutFocusedButton(GtkWidget* box) {
  // GTK focuses the first button as it maps the window; the window is on
  // screen, and takes keys, only from its map event on.
  g_signal_connect(box, "map-event", G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer) {
                     gtk_window_set_focus(GTK_WINDOW(shown), nullptr);
                     return FALSE;
                   }),
                   nullptr);
}

}  // namespace scanner::dialogs
