#include "dialogs/gtk/gtk_yes_guard.h"

#include <memory>

#include "dialogs/gtk/gtk_accessible.h"
#include "dialogs/gtk/gtk_yes_rule.h"
#include "dialogs/yes_guard.h"

namespace scanner::dialogs {

namespace {

// The guard of one box; owned by the box, dropped with it.
struct Guard {
  GtkWindow* box = nullptr;
  GtkWidget* yes = nullptr;
  YesRule rule;
  guint timer = 0;
  bool focusingYes = false;  // the guard itself is moving the focus
};

void stopTimer(Guard& guard) {
  if (guard.timer != 0) g_source_remove(guard.timer);
  guard.timer = 0;
}

// Held: insensitive, drawn as the theme draws that, not the default and
// described as held. Ready: the default, focused and drawn as the suggested
// action.
void showHeld(Guard& guard, bool held) {
  gtk_widget_set_sensitive(guard.yes, !held);
  GtkStyleContext* style = gtk_widget_get_style_context(guard.yes);
  describeHeldButton(guard.yes, held);
  if (held) {
    gtk_style_context_remove_class(style, GTK_STYLE_CLASS_SUGGESTED_ACTION);
    gtk_window_set_default(guard.box, nullptr);
    // GTK focuses the first button it can as it maps the box: nothing is
    // focused until Yes is ready.
    gtk_window_set_focus(guard.box, nullptr);
    return;
  }
  gtk_style_context_add_class(style, GTK_STYLE_CLASS_SUGGESTED_ACTION);
  gtk_widget_grab_default(guard.yes);
  guard.focusingYes = true;
  gtk_widget_grab_focus(guard.yes);
  guard.focusingYes = false;
}

gboolean release(gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  guard.timer = 0;
  guard.rule.delayPassed();
  showHeld(guard, false);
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
  const bool shown = gtk_widget_get_mapped(GTK_WIDGET(guard.box));
  if (gtk_window_is_active(guard.box) || (shown && !displayHasKeyboard(guard.box))) {
    guard.timer = g_timeout_add(static_cast<guint>(kYesGuardDelay.count()), release, &guard);
  }
}

// Holds Yes and starts the delay anew.
void hold(Guard& guard) {
  guard.rule.activeChanged();
  showHeld(guard, true);
  restartDelay(guard);
}

gboolean onMapped(GtkWidget*, GdkEvent*, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  if (guard.rule.held()) hold(guard);
  return FALSE;  // the event goes on as usual
}

void onActiveChanged(GtkWindow*, GParamSpec*, gpointer data) {
  hold(*static_cast<Guard*>(data));
}

KeyRole roleOf(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Escape:
      return KeyRole::kEscape;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return KeyRole::kAnswers;
    default:
      return KeyRole::kOther;
  }
}

gboolean follow(Guard& guard, KeyVerdict verdict) {
  if (verdict.restartDelay) restartDelay(guard);
  return verdict.swallow;
}

// Connected before GTK's own handling: TRUE keeps the key from the focused
// button and from the box's bindings.
gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  return follow(guard, guard.rule.keyPressed(event->hardware_keycode, roleOf(event->keyval)));
}

gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  return follow(guard, guard.rule.keyReleased(event->hardware_keycode));
}

void onFocusMoved(GtkWindow*, GtkWidget*, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  if (!guard.focusingYes) guard.rule.focusMovedByUser();
}

}  // namespace

void guardYes(GtkWidget* box, GtkWidget* yes) {
  auto guard = std::make_unique<Guard>();
  guard->box = GTK_WINDOW(box);
  guard->yes = yes;
  showHeld(*guard, true);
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
