#include "dialogs/gtk/gtk_yes_guard.h"

#include <memory>

#include "dialogs/yes_guard.h"

namespace scanner::dialogs {

namespace {

// The guard of one box; owned by the box, dropped with it.
struct Guard {
  GtkWindow* box;
  GtkWidget* yes;
  guint timer = 0;
};

void stopTimer(Guard& guard) {
  if (guard.timer != 0) g_source_remove(guard.timer);
  guard.timer = 0;
}

gboolean release(gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  guard.timer = 0;
  gtk_widget_set_sensitive(guard.yes, TRUE);
  gtk_widget_grab_default(guard.yes);
  // Focus goes back to Yes unless the user has moved it on purpose.
  if (gtk_window_get_focus(guard.box) == nullptr) gtk_widget_grab_focus(guard.yes);
  return G_SOURCE_REMOVE;
}

// Takes Yes out of reach and starts the delay anew. The focus is taken from
// whatever GTK gave it to on showing the box, so that Return does nothing
// until Yes is back; a key that moves it meanwhile is the user's choice.
void hold(Guard& guard) {
  stopTimer(guard);
  gtk_window_set_focus(guard.box, nullptr);
  gtk_widget_set_sensitive(guard.yes, FALSE);
  guard.timer = g_timeout_add(static_cast<guint>(kYesGuardDelay.count()), release, &guard);
}

gboolean onShownOrFocused(GtkWidget*, GdkEvent*, gpointer data) {
  hold(*static_cast<Guard*>(data));
  return FALSE;  // the event goes on as usual
}

}  // namespace

void guardYes(GtkWidget* box, GtkWidget* yes) {
  auto guard = std::make_unique<Guard>(Guard{GTK_WINDOW(box), yes});
  gtk_widget_set_sensitive(yes, FALSE);
  g_signal_connect(box, "map-event", G_CALLBACK(onShownOrFocused), guard.get());
  g_signal_connect(box, "focus-in-event", G_CALLBACK(onShownOrFocused), guard.get());
  g_object_set_data_full(G_OBJECT(box), "scanner-yes-guard", guard.release(), [](gpointer data) {
    std::unique_ptr<Guard> owned(static_cast<Guard*>(data));
    stopTimer(*owned);
  });
}

}  // namespace scanner::dialogs
