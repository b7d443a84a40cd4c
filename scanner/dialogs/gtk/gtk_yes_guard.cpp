#include "dialogs/gtk/gtk_yes_guard.h"

#include <cassert>
#include <algorithm>
#include <memory>
#include <vector>

#include "dialogs/gtk/gtk_accessible.h"
#include "dialogs/yes_guard_rule.h"

namespace scanner::dialogs {

namespace {

using Clock = YesGuardRule::Clock;

// The guard of one box; owned by the box, dropped with it.
struct Guard {
  GtkWindow* box = nullptr;
  GtkWidget* yes = nullptr;
  YesGuardRule rule;
  std::vector<guint16> keysDown;  // pressed in the box and not released since
  guint timer = 0;
  bool shownHeld = true;  // as "Yes" was last shown
};

void stopTimer(Guard& guard) {
  if (guard.timer != 0) g_source_remove(guard.timer);
  guard.timer = 0;
}

// Held: insensitive, drawn as the theme draws that, not the default and
// described as held. Ready: the default, focused and drawn as the suggested
// action.
void showHeld(Guard& guard, bool held) {
  guard.shownHeld = held;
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
  gtk_widget_grab_focus(guard.yes);
}

gboolean onTimer(gpointer data);

// "Yes" shown as the rule says now (`again`: even if unchanged, as GTK may
// have moved the focus), and the timer set for when that changes.
void update(Guard& guard, bool again = false) {
  const auto now = Clock::now();
  const bool held = guard.rule.held(now);
  if (again || held != guard.shownHeld) showHeld(guard, held);
  stopTimer(guard);
  if (const auto wait = guard.rule.askAgainIn(now)) {
    guard.timer = g_timeout_add(static_cast<guint>(wait->count()), onTimer, &guard);
  }
}

gboolean onTimer(gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  guard.timer = 0;
  update(guard);
  return G_SOURCE_REMOVE;
}

// Whether the display has a keyboard. Without one (a headless compositor,
// a touch screen under some) no window ever becomes active, and no key can
// come from elsewhere: the delay then runs from the box's showing.
bool displayHasKeyboard(GtkWindow* box) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(box)));
  return seat != nullptr && (gdk_seat_get_capabilities(seat) & GDK_SEAT_CAPABILITY_KEYBOARD) != 0;
}

gboolean onMapped(GtkWidget*, GdkEvent*, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  if (!gtk_window_is_active(guard.box) && !displayHasKeyboard(guard.box)) {
    guard.rule.activated(Clock::now());
  }
  update(guard, true);
  return FALSE;  // the event goes on as usual
}

void onActiveChanged(GtkWindow*, GParamSpec*, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  if (gtk_window_is_active(guard.box)) {
    guard.rule.activated(Clock::now());
  } else {
    // Keys released in another window are released here too.
    guard.rule.deactivated();
    guard.keysDown.clear();
  }
  update(guard, true);
}

YesGuardRule::Key kindOf(guint keyval) {
  using Key = YesGuardRule::Key;
  switch (keyval) {
    case GDK_KEY_Escape:
      return Key::dismiss;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return Key::answer;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_Left:
    case GDK_KEY_Right:
    case GDK_KEY_Up:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Left:
    case GDK_KEY_KP_Right:
    case GDK_KEY_KP_Up:
    case GDK_KEY_KP_Down:
      return Key::navigation;
    default:
      return Key::other;
  }
}

// The key that, with the window's mnemonic modifier (Alt), presses `button`
// through the underlined letter of its label; 0 for none.
guint accessKeyOf(GtkWidget* button) {
  GtkWidget* label = button != nullptr ? gtk_bin_get_child(GTK_BIN(button)) : nullptr;
  if (label == nullptr || !GTK_IS_LABEL(label)) return 0;
  const guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(label));
  return key == GDK_KEY_VoidSymbol ? 0 : gdk_keyval_to_lower(key);
}

// An access key is what it presses: Yes's answers, like Return; any other
// button's (No) dismisses, like Escape.
YesGuardRule::Key kindOf(const Guard& guard, const GdkEventKey& event) {
  using Key = YesGuardRule::Key;
  if (event.is_modifier != 0) return Key::modifier;
  const auto modifier = gtk_window_get_mnemonic_modifier(guard.box);
  const auto all = gtk_accelerator_get_default_mod_mask();
  if ((event.state & all) == modifier) {
    const guint key = gdk_keyval_to_lower(event.keyval);
    if (key == accessKeyOf(guard.yes)) return Key::answer;
    GtkWidget* no = gtk_dialog_get_widget_for_response(GTK_DIALOG(guard.box), GTK_RESPONSE_CANCEL);
    if (key == accessKeyOf(no)) return Key::dismiss;
  }
  return kindOf(event.keyval);
}

// Whether the key reaches the box; `stroke` as GTK 3 cannot tell: a press of
// a key already down is its repeat.
gboolean keepAway(Guard& guard, const GdkEventKey& event, bool press) {
  auto& down = guard.keysDown;
  const auto found = std::find(down.begin(), down.end(), event.hardware_keycode);
  auto stroke = YesGuardRule::Stroke::release;
  if (press) {
    stroke = found != down.end() ? YesGuardRule::Stroke::repeat : YesGuardRule::Stroke::press;
    if (found == down.end()) down.push_back(event.hardware_keycode);
  } else if (found != down.end()) {
    down.erase(found);
  }
  const bool reaches =
      guard.rule.key(kindOf(guard, event), event.hardware_keycode, stroke, Clock::now());
  update(guard);
  return reaches ? FALSE : TRUE;
}

// Connected before GTK's own handling: TRUE keeps the key from the focused
// button and from the box's bindings.
gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  return keepAway(*static_cast<Guard*>(data), *event, true);
}

gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
  return keepAway(*static_cast<Guard*>(data), *event, false);
}

}  // namespace

void guardYes(GtkWidget* box, GtkWidget* yes) {
  assert(g_main_context_is_owner(nullptr));  // on the UI thread, in its main loop
  auto guard = std::make_unique<Guard>();
  guard->box = GTK_WINDOW(box);
  guard->yes = yes;
  showHeld(*guard, true);
  g_signal_connect(box, "map-event", G_CALLBACK(onMapped), guard.get());
  g_signal_connect(box, "notify::is-active", G_CALLBACK(onActiveChanged), guard.get());
  g_signal_connect(box, "key-press-event", G_CALLBACK(onKeyPress), guard.get());
  g_signal_connect(box, "key-release-event", G_CALLBACK(onKeyRelease), guard.get());
  g_object_set_data_full(G_OBJECT(box), "scanner-yes-guard", guard.release(), [](gpointer data) {
    std::unique_ptr<Guard> owned(static_cast<Guard*>(data));
    stopTimer(*owned);
  });
}

}  // namespace scanner::dialogs
