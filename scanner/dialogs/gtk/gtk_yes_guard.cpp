#include "dialogs/gtk/gtk_yes_guard.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "dialogs/gtk/gtk_accessible.h"
#include "dialogs/yes_guard.h"

namespace scanner::dialogs {

namespace {

// The guard of one box; owned by the box, dropped with it.
struct Guard {
  GtkWindow* box = nullptr;
  GtkWidget* yes = nullptr;
  guint timer = 0;
  bool held = false;
  // Keys pressed while Yes was held and not released since, by key code.
  std::vector<guint16> keysDown;
  // Keys reached the box while Yes was held: the user was typing for another
  // window, and Return or space answer nothing until the user moves the focus.
  bool typedForElsewhere = false;
  bool focusingYes = false;  // the guard itself is moving the focus
};

void stopTimer(Guard& guard) {
  if (guard.timer != 0) g_source_remove(guard.timer);
  guard.timer = 0;
}

void setReadyLook(Guard& guard, bool ready) {
  GtkStyleContext* style = gtk_widget_get_style_context(guard.yes);
  if (ready) {
    gtk_style_context_add_class(style, GTK_STYLE_CLASS_SUGGESTED_ACTION);
  } else {
    gtk_style_context_remove_class(style, GTK_STYLE_CLASS_SUGGESTED_ACTION);
  }
  describeHeldButton(guard.yes, !ready);
}

gboolean release(gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  guard.timer = 0;
  guard.held = false;
  gtk_widget_set_sensitive(guard.yes, TRUE);
  setReadyLook(guard, true);
  gtk_widget_grab_default(guard.yes);
  guard.focusingYes = true;
  gtk_widget_grab_focus(guard.yes);
  guard.focusingYes = false;
  return G_SOURCE_REMOVE;
}

// Whether the display has a keyboard. Without one (a headless compositor,
// a touch screen under some) no window ever becomes active, and no key can
// come from elsewhere: the delay then runs from the box's showing.
bool displayHasKeyboard(GtkWindow* box) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(box)));
  return seat != nullptr && (gdk_seat_get_capabilities(seat) & GDK_SEAT_CAPABILITY_KEYBOARD) != 0;
}

// Starts the delay anew, when the box is the active window (or, on a display
// without keyboard, on screen).
void restartDelay(Guard& guard) {
  stopTimer(guard);
  const bool canAnswer = gtk_window_is_active(guard.box) ||
                         (gtk_widget_get_mapped(GTK_WIDGET(guard.box)) && !displayHasKeyboard(guard.box));
  if (canAnswer) {
    guard.timer = g_timeout_add(static_cast<guint>(kYesGuardDelay.count()), release, &guard);
  }
}

// Takes Yes out of reach, with nothing focused and no default; then starts
// the delay anew.
void hold(Guard& guard) {
  if (!guard.held) {
    guard.held = true;
    gtk_window_set_default(guard.box, nullptr);
    gtk_widget_set_sensitive(guard.yes, FALSE);
    setReadyLook(guard, false);
  }
  gtk_window_set_focus(guard.box, nullptr);
  restartDelay(guard);
}

// GTK focuses the first button it can as it maps the box: No, while Yes is
// held. Nothing is focused until Yes is ready.
gboolean onMapped(GtkWidget*, GdkEvent*, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  if (guard.held) hold(guard);
  return FALSE;  // the event goes on as usual
}

void onActiveChanged(GtkWindow*, GParamSpec*, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  // The releases of keys pressed here go elsewhere now.
  guard.keysDown.clear();
  hold(guard);
}

bool answersButton(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return true;
    default:
      return false;
  }
}

bool pressedWhileHeld(const Guard& guard, guint16 key) {
  return std::find(guard.keysDown.begin(), guard.keysDown.end(), key) != guard.keysDown.end();
}

// Runs before the focused widget and the box's own bindings see the key:
// TRUE takes the key out of their reach.
gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  if (pressedWhileHeld(guard, event->hardware_keycode)) {
    // A repeat of a key pressed while Yes was held.
    if (guard.held) restartDelay(guard);
    return TRUE;
  }
  if (guard.held) {
    if (event->keyval == GDK_KEY_Escape) return FALSE;  // No is never held
    guard.keysDown.push_back(event->hardware_keycode);
    guard.typedForElsewhere = true;
    restartDelay(guard);
    return TRUE;
  }
  return guard.typedForElsewhere && answersButton(event->keyval);
}

gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  const auto key = std::find(guard.keysDown.begin(), guard.keysDown.end(), event->hardware_keycode);
  const bool ignored = key != guard.keysDown.end();
  if (ignored) guard.keysDown.erase(key);
  if (guard.held) restartDelay(guard);
  return ignored || guard.held;
}

// The user moved the focus in the box (Tab, an arrow key, a click): the box
// has the user's attention now.
void onFocusMoved(GtkWindow*, GtkWidget*, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  if (!guard.held && !guard.focusingYes) guard.typedForElsewhere = false;
}

}  // namespace

void guardYes(GtkWidget* box, GtkWidget* yes) {
  auto guard = std::make_unique<Guard>();
  guard->box = GTK_WINDOW(box);
  guard->yes = yes;
  hold(*guard);
  g_signal_connect(box, "map-event", G_CALLBACK(onMapped), guard.get());
  g_signal_connect(box, "notify::is-active", G_CALLBACK(onActiveChanged), guard.get());
  g_signal_connect(box, "key-press-event", G_CALLBACK(onKeyPress), guard.get());
  g_signal_connect(box, "key-release-event", G_CALLBACK(onKeyRelease), guard.get());
  g_signal_connect(box, "set-focus", G_CALLBACK(onFocusMoved), guard.get());
  g_object_set_data_full(G_OBJECT(box), "scanner-yes-guard", guard.release(), [](gpointer data) {
    std::unique_ptr<Guard> owned(static_cast<Guard*>(data));
    stopTimer(*owned);
  });
}

}  // namespace scanner::dialogs
