#include "dialogs/gtk/gtk_yes_guard.h"

#include <cassert>
#include <algorithm>
#include <memory>
#include <vector>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "dialogs/gtk/gtk_accessible.h"
#include "dialogs/yes_guard_rule.h"

namespace scanner::dialogs {

namespace {

using Clock = YesGuardRule::Clock;
using Shown = YesGuardRule::Shown;

// How often the UI thread notes that it is free, to tell a stall.
constexpr guint kBeatMilliseconds = 40;

// The guard of one box; owned by the box, dropped with it.
struct Guard {
  GtkWindow* box = nullptr;
  GtkWidget* yes = nullptr;
  GtkWidget* no = nullptr;
  GtkWidget* prompt = nullptr;  // the line under the question, once keys were typed ahead
  YesGuardRule rule;
  std::vector<guint16> keysDown;  // pressed in the box and not released since
  guint timer = 0;
  guint beat = 0;
  Clock::time_point lastFree = Clock::now();
  // The display's event clock where it has one (X11): its time when the box
  // was last activated, and that moment here.
  std::optional<guint32> anchorMs;
  Clock::time_point anchor{};
  // Where the pointer was when the question appeared, once known.
  std::optional<std::pair<double, double>> pointerAt;
  GtkGesture* presses = nullptr;
  GtkEventController* motion = nullptr;
  std::optional<Shown> shown;  // as "Yes" was last shown
};

void stopTimer(Guard& guard) {
  if (guard.timer != 0) g_source_remove(guard.timer);
  guard.timer = 0;
}

// "Yes" as the rule says: held, insensitive, drawn as the theme draws that;
// typed ahead, sensitive with the prompt under the question; ready, the
// default, focused and drawn as the suggested action. Held or typed ahead,
// no button is focused and none is the default until the user moves the
// focus, so that Return and space do only what the box shows.
void show(Guard& guard, Shown shown) {
  guard.shown = shown;
  const bool ready = shown == Shown::ready;
  gtk_widget_set_sensitive(guard.yes, shown != Shown::held);
  gtk_widget_set_child_visible(guard.prompt, shown == Shown::typedAhead);
  describeButton(guard.yes, shown == Shown::held         ? kYesHeldDescription
                            : shown == Shown::typedAhead ? kYesAfterTypingPrompt
                                                         : "");
  GtkStyleContext* style = gtk_widget_get_style_context(guard.yes);
  if (!ready) {
    gtk_style_context_remove_class(style, GTK_STYLE_CLASS_SUGGESTED_ACTION);
    gtk_window_set_default(guard.box, nullptr);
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
  const Shown shown = guard.rule.shown(now);
  if (again || shown != guard.shown) show(guard, shown);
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

// At a lower priority than the display's events: after a stall, every event
// queued meanwhile is handled before the thread counts as free again.
gboolean onBeat(gpointer data) {
  static_cast<Guard*>(data)->lastFree = Clock::now();
  return G_SOURCE_CONTINUE;
}

// When an event handled now was made: on the display's event clock where it
// has one, else as the UI thread's stalls allow.
Clock::time_point madeAt(const Guard& guard, guint32 eventMs) {
  const auto now = Clock::now();
  if (guard.anchorMs && eventMs != GDK_CURRENT_TIME) {
    return scanner::dialogs::madeAt(eventMs, *guard.anchorMs, guard.anchor, now);
  }
  return madeAtAfterStall(now, guard.lastFree);
}

// Whether the display has a keyboard. Without one (a headless compositor,
// a touch screen under some) no window ever becomes active, and no key can
// come from elsewhere: the delay then runs from the box's showing.
bool displayHasKeyboard(GtkWindow* box) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(box)));
  return seat != nullptr && (gdk_seat_get_capabilities(seat) & GDK_SEAT_CAPABILITY_KEYBOARD) != 0;
}

// The box's activation, stamped late rather than early: on X11 the server's
// time as the activation is handled, which key events' times are compared
// with; elsewhere the moment it is handled.
void activate(Guard& guard) {
  const auto now = Clock::now();
  guard.anchorMs.reset();
#ifdef GDK_WINDOWING_X11
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(guard.box));
  if (window != nullptr && GDK_IS_X11_WINDOW(window)) {
    guard.anchorMs = gdk_x11_get_server_time(window);
    // Keys already down were pressed in another window: their next events
    // are repeats the box never saw pressed. (Wayland repeats only keys
    // pressed in the window that has the keyboard.)
    char keys[32] = {};
    XQueryKeymap(GDK_WINDOW_XDISPLAY(window), keys);
    for (int code = 0; code < 256; ++code) {
      const auto keycode = static_cast<guint16>(code);
      if ((keys[code / 8] & (1 << (code % 8))) != 0 &&
          std::find(guard.keysDown.begin(), guard.keysDown.end(), keycode) == guard.keysDown.end()) {
        guard.keysDown.push_back(keycode);
      }
    }
  }
#endif
  guard.anchor = now;
  guard.rule.activated(now);
}

void notePointer(Guard& guard, double x, double y) {
  if (!guard.pointerAt) {
    guard.pointerAt = {x, y};
  } else if (*guard.pointerAt != std::pair{x, y}) {
    guard.rule.pointerMoved();
  }
}

gboolean onMapped(GtkWidget*, GdkEvent*, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  if (!gtk_window_is_active(guard.box) && !displayHasKeyboard(guard.box)) activate(guard);
  // Where the pointer is as the question appears, if over it.
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(guard.box));
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer != nullptr && !guard.pointerAt) {
    double x = 0;
    double y = 0;
    gdk_window_get_device_position_double(window, pointer, &x, &y, nullptr);
    guard.pointerAt = {x, y};
  }
  update(guard, true);
  return FALSE;  // the event goes on as usual
}

void onActiveChanged(GtkWindow*, GParamSpec*, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  if (gtk_window_is_active(guard.box)) {
    activate(guard);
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
      return Key::tab;
    case GDK_KEY_Left:
    case GDK_KEY_Right:
    case GDK_KEY_Up:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Left:
    case GDK_KEY_KP_Right:
    case GDK_KEY_KP_Up:
    case GDK_KEY_KP_Down:
      return Key::arrow;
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

// An access key is what it presses: Yes's answers; any other button's (No)
// dismisses, like Escape.
YesGuardRule::Key kindOf(const Guard& guard, const GdkEventKey& event) {
  using Key = YesGuardRule::Key;
  if (event.is_modifier != 0) return Key::modifier;
  const auto modifier = gtk_window_get_mnemonic_modifier(guard.box);
  const auto all = gtk_accelerator_get_default_mod_mask();
  if ((event.state & all) == modifier) {
    const guint key = gdk_keyval_to_lower(event.keyval);
    if (key == accessKeyOf(guard.yes)) return Key::accessYes;
    if (key == accessKeyOf(guard.no)) return Key::dismiss;
  }
  return kindOf(event.keyval);
}

YesGuardRule::Focus focusOf(const Guard& guard) {
  GtkWidget* focus = gtk_window_get_focus(guard.box);
  if (focus != nullptr && focus == guard.yes) return YesGuardRule::Focus::yes;
  if (focus != nullptr && focus == guard.no) return YesGuardRule::Focus::no;
  return YesGuardRule::Focus::none;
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
  const bool reaches = guard.rule.key(kindOf(guard, event), event.hardware_keycode, stroke,
                                      madeAt(guard, event.time), focusOf(guard));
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

bool lands(GtkWidget* box, GtkWidget* button, double x, double y) {
  int atX = 0;
  int atY = 0;
  if (button == nullptr ||
      !gtk_widget_translate_coordinates(box, button, static_cast<int>(x), static_cast<int>(y), &atX,
                                        &atY)) {
    return false;
  }
  return atX >= 0 && atY >= 0 && atX < gtk_widget_get_allocated_width(button) &&
         atY < gtk_widget_get_allocated_height(button);
}

// Every press in the box, seen before the widget under it: one the rule
// keeps away is claimed here and goes no further.
void onPressed(GtkGestureMultiPress* gesture, gint, gdouble x, gdouble y, gpointer data) {
  Guard& guard = *static_cast<Guard*>(data);
  GtkWidget* box = GTK_WIDGET(guard.box);
  const auto target = lands(box, guard.no, x, y)    ? YesGuardRule::Target::no
                      : lands(box, guard.yes, x, y) ? YesGuardRule::Target::yes
                                                    : YesGuardRule::Target::elsewhere;
  GdkEventSequence* sequence = gtk_gesture_single_get_current_sequence(GTK_GESTURE_SINGLE(gesture));
  const GdkEvent* event = gtk_gesture_get_last_event(GTK_GESTURE(gesture), sequence);
  GdkDevice* device = event != nullptr ? gdk_event_get_source_device(event) : nullptr;
  const auto pointer = device != nullptr && gdk_device_get_source(device) == GDK_SOURCE_TOUCHSCREEN
                           ? YesGuardRule::Pointer::touch
                           : YesGuardRule::Pointer::mouse;
  const guint32 time = event != nullptr ? gdk_event_get_time(event) : GDK_CURRENT_TIME;
  if (!guard.rule.press(target, pointer, madeAt(guard, time))) {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
  } else {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
  }
  update(guard);
}

void onPointerMoved(GtkEventControllerMotion*, gdouble x, gdouble y, gpointer data) {
  notePointer(*static_cast<Guard*>(data), x, y);
}

}  // namespace

void guardYes(GtkWidget* box, GtkWidget* yes) {
  assert(g_main_context_is_owner(nullptr));  // on the UI thread, in its main loop
  auto guard = std::make_unique<Guard>();
  guard->box = GTK_WINDOW(box);
  guard->yes = yes;
  guard->no = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
  // Its room is kept from the start, so that nothing moves when it shows.
  guard->prompt = gtk_label_new(kYesAfterTypingPrompt);
  gtk_label_set_xalign(GTK_LABEL(guard->prompt), 0);
  gtk_label_set_line_wrap(GTK_LABEL(guard->prompt), TRUE);
  gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))),
                   guard->prompt, FALSE, FALSE, 0);
  gtk_widget_show(guard->prompt);
  show(*guard, Shown::held);
  guard->beat = g_timeout_add_full(G_PRIORITY_LOW, kBeatMilliseconds, onBeat, guard.get(), nullptr);
  gtk_widget_add_events(box, GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK |
                                 GDK_TOUCH_MASK);
  guard->presses = gtk_gesture_multi_press_new(box);
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(guard->presses), 0);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(guard->presses), GTK_PHASE_CAPTURE);
  g_signal_connect(guard->presses, "pressed", G_CALLBACK(onPressed), guard.get());
  guard->motion = gtk_event_controller_motion_new(box);
  gtk_event_controller_set_propagation_phase(guard->motion, GTK_PHASE_CAPTURE);
  g_signal_connect(guard->motion, "enter", G_CALLBACK(onPointerMoved), guard.get());
  g_signal_connect(guard->motion, "motion", G_CALLBACK(onPointerMoved), guard.get());
  g_signal_connect(box, "map-event", G_CALLBACK(onMapped), guard.get());
  g_signal_connect(box, "notify::is-active", G_CALLBACK(onActiveChanged), guard.get());
  g_signal_connect(box, "key-press-event", G_CALLBACK(onKeyPress), guard.get());
  g_signal_connect(box, "key-release-event", G_CALLBACK(onKeyRelease), guard.get());
  g_object_set_data_full(G_OBJECT(box), "scanner-yes-guard", guard.release(), [](gpointer data) {
    std::unique_ptr<Guard> owned(static_cast<Guard*>(data));
    stopTimer(*owned);
    g_source_remove(owned->beat);
    g_object_unref(owned->presses);
    g_object_unref(owned->motion);
  });
}

}  // namespace scanner::dialogs
