// The dialog facility on Linux and other freedesktop systems: GTK 3, in
// process. Every box is made on the facility's UI thread (gtk_ui_thread.h);
// the caller waits for what it needs.

#include <gtk/gtk.h>

#include <cassert>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/dialogs.h"
#include "dialogs/application_id.h"
#include "dialogs/gtk/gtk_accessible.h"
#include "dialogs/gtk/gtk_activation.h"
#include "dialogs/gtk/gtk_display_loss.h"
#include "dialogs/gtk/gtk_message_area.h"
#include "dialogs/gtk/gtk_socket_files.h"
#include "dialogs/gtk/gtk_ui_thread.h"
#include "dialogs/gtk/gtk_focus.h"
#include "dialogs/gtk/gtk_hint_area.h"
#include "dialogs/gtk/gtk_question_fit.h"
#include "dialogs/gtk/gtk_yes_guard.h"
#include "system/ready_signal.h"

namespace scanner::dialogs {

namespace {

// The interval at which the progress bar moves.
constexpr guint kPulseMilliseconds = 100;
// The widest a message line grows before it wraps, in characters.
constexpr int kMessageWidthChars = 60;

// Ends every progress box on screen as broken down; on the UI thread.
void endEveryProgressBox();

// The UI thread, which ends every progress box should the display go away.
Expected<UiThread*> uiThread() { return UiThread::get(&endEveryProgressBox); }

// Connects `handler` to `signal` of `instance` for the instance's lifetime.
template <class... Args>
void onSignal(gpointer instance, const char* signal,
              std::type_identity_t<std::function<void(Args...)>> handler) {
  using Handler = std::function<void(Args...)>;
  auto owned = std::make_unique<Handler>(std::move(handler));
  g_signal_connect_data(
      instance, signal,
      G_CALLBACK(+[](gpointer, Args... args, gpointer data) {
        (*static_cast<Handler*>(data))(args...);
      }),
      owned.release(),
      [](gpointer data, GClosure*) { std::unique_ptr<Handler>(static_cast<Handler*>(data)); },
      GConnectFlags{});
}

// Message labels wrap anywhere when a word is too long for a line, so that
// any text keeps the box within the screen.
void wrapMessageLabels(GtkWidget* dialog) {
  for (GtkLabel* label : messageLabels(dialog)) {
    gtk_label_set_line_wrap(label, TRUE);
    gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(label, kMessageWidthChars);
  }
}

// A message dialog with `headline` (and `message`, when not empty) as plain
// text; its window title is `title`, or the headline when null.
GtkWidget* newMessageDialog(GtkMessageType type, GtkButtonsType buttons,
                            const std::string& headline, const std::string& message,
                            const char* title = nullptr) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, buttons, "%s",
                                             headline.c_str());
  if (!message.empty()) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
  }
  wrapMessageLabels(dialog);
  dropEmptyLabels(dialog);
  nameAfterHeadline(dialog, headline, title);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // Not kept above other windows: a box shown while the user works in
  // another program would cover what they type into; the urgency hint of
  // presentBox asks for their attention instead.
  // Listed in the taskbar and the window switcher, so that a box shown
  // without focus can be found again.
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(dialog), FALSE);
  return dialog;
}

// A button label whose first character is its access key (Alt and that
// key press the button) and is shown underlined; the label's text stays the
// same, and so does what screen readers read.
std::string withAccessKey(const std::string& label) {
  std::string marked = "_";
  for (const char c : label) {
    if (c == '_') marked += '_';  // an underscore of the label's own, shown as one
    marked += c;
  }
  return marked;
}

// Any text as valid UTF-8, as GTK requires.
std::string validUtf8(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

}  // namespace

// GTK and its libraries end the process by SIGSEGV when they cannot
// allocate (GLib's logging of the failure recursing until the stack
// overflows, fontconfig freeing what it never made) before anything can be
// reported, or by GLib's fatal stop for a thread it cannot start. Measured
// with GTK 3.24: about 220 MiB on X, about 650 MiB on Wayland (mostly
// reserved, not used: malloc's 64 MiB per arena, and more threads there);
// the larger, with margin, holds for both.
std::uint64_t leastAddressSpace() { return std::uint64_t{768} * 1024 * 1024; }

// GTK, the accessibility bridge, the display's connection, the pipes and
// files they open, up to the opener's start after "Yes". Measured with GTK
// 3.24: 24 on X, 28 on Wayland (weston, mutter); below that GTK fails
// where it cannot report it (a crash making shared memory, GLib's wakeup
// pipe after the click). More than twice that, for themes, input methods
// and fonts a desktop adds.
std::uint64_t leastDescriptors() { return 64; }

void prepare() { UiThread::start(&endEveryProgressBox); }

// The boxes are windows of this process and go with it; the accessibility
// bridge's socket file would stay behind.
void endAll() { removeOwnSocketFiles(); }

void showError(const std::string& text) {
  auto ui = uiThread();
  if (!ui) return;
  // Shared with the box: it may be dismissed after a breakdown ended the wait.
  auto dismissed = std::make_shared<Outcome<bool>>();
  ui.value()->post([dismissed, headline = validUtf8(text)] {
    // An error's headline is a whole sentence, which a title bar would cut
    // off: the title names the program it comes from.
    GtkWidget* dialog =
        newMessageDialog(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, headline, "", kApplicationName);
    // The text can be selected and copied (Tab reaches it, then Ctrl+A and
    // Ctrl+C; or the mouse), to report it or to open the address by hand.
    // OK keeps the focus, so that Return still dismisses the box, and
    // nothing is selected until the user selects it.
    for (GtkLabel* label : messageLabels(dialog)) gtk_label_set_selectable(label, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
    onSignal<gint>(dialog, "response", [dialog, dismissed](gint) {
      noteClosing(dialog);
      gtk_widget_destroy(dialog);
      dismissed->settle(true);
    });
    presentBox(dialog);
  });
  dismissed->wait();
}

// Touched only on the UI thread, but for the end event.
struct ProgressBox::State {
  explicit State(ReadySignal signal) : ended(std::move(signal)) {}
  ReadySignal ended;            // raised when the box ends by itself
  GtkWidget* window = nullptr;  // null once the box is gone
  GtkWidget* hint = nullptr;    // the hint's room, below the bar
  guint pulseTimer = 0;
  bool closing = false;
};

Waitable ProgressBox::endEvent() const { return state_->ended.waitable(); }

namespace {

// The progress boxes shown so far; touched only on the UI thread.
std::vector<std::weak_ptr<ProgressBox::State>>& progressBoxes() {
  static std::vector<std::weak_ptr<ProgressBox::State>> boxes;
  return boxes;
}

// Tells the box's owner that it ended by itself, unless it is being closed.
void signalEnded(ProgressBox::State& state) {
  if (!state.closing) state.ended.raise();
}

void endEveryProgressBox() {
  assert(g_main_context_is_owner(nullptr));  // on the UI thread, in its main loop
  for (const auto& box : progressBoxes()) {
    if (const auto state = box.lock(); state && state->window != nullptr) signalEnded(*state);
  }
}

}  // namespace

void ProgressBox::close() {
  auto ui = uiThread();
  if (!ui) return;
  ui.value()->run([state = state_] {
    state->closing = true;
    if (state->window != nullptr) {
      noteClosing(state->window);
      gtk_widget_destroy(state->window);
    }
    gdk_display_sync(gdk_display_get_default());  // gone from the screen, not just asked to go
  });
}

void ProgressBox::setHint(const std::string& text, const std::string& command) {
  auto ui = uiThread();
  if (!ui) return;
  ui.value()->post([state = state_, text = validUtf8(text), command = validUtf8(command)] {
    if (state->window == nullptr || state->closing) return;
    setHintArea(state->hint, text, command);
  });
}

Expected<ProgressBox> showProgress(const std::string& title) {
  auto ui = uiThread();
  if (!ui) return ui.failure();
  auto ended = ReadySignal::create();
  if (!ended) return ended.failure();
  auto state = std::make_shared<ProgressBox::State>(std::move(ended.value()));

  const bool shown = ui.value()->run([state, text = validUtf8(title)] {
    GtkWidget* window = gtk_dialog_new();
    state->window = window;
    gtk_window_set_title(GTK_WINDOW(window), text.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(GTK_WINDOW(window), 360, -1);

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(window));
    gtk_container_set_border_width(GTK_CONTAINER(content), 12);
    gtk_box_set_spacing(GTK_BOX(content), 12);
    GtkWidget* description = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(description), 0);
    gtk_box_pack_start(GTK_BOX(content), description, FALSE, FALSE, 0);
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(content), bar, FALSE, FALSE, 0);
    describeProgressBar(bar, description);
    state->hint = newHintArea();
    gtk_box_pack_start(GTK_BOX(content), state->hint, FALSE, FALSE, 0);
    gtk_dialog_add_button(GTK_DIALOG(window), withAccessKey("Cancel").c_str(),
                          GTK_RESPONSE_CANCEL);

    state->pulseTimer = g_timeout_add(
        kPulseMilliseconds,
        [](gpointer bar) -> gboolean {
          gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
          return G_SOURCE_CONTINUE;
        },
        bar);
    // Cancel, Escape and the window's close button all end the box.
    onSignal<gint>(window, "response", [window](gint) { gtk_widget_destroy(window); });
    onSignal<>(window, "destroy", [state] {
      g_source_remove(state->pulseTimer);
      state->window = nullptr;
      state->hint = nullptr;
      signalEnded(*state);
    });
    // The user may still be typing when the box appears: no key but Escape
    // ends it until the user moves the focus to Cancel.
    showWithoutFocusedButton(window);
    progressBoxes().push_back(state);
    gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(window)));
    presentBox(window);
  });
  // A display lost, or a fatal GLib error met, before the box was on screen:
  // the box could not be shown.
  if (!shown) return Failure{breakdownReason().value_or("the progress box could not be shown")};
  return ProgressBox(std::move(state));
}

Expected<bool> ask(const Question& question) {
  auto ui = uiThread();
  if (!ui) return ui.failure();
  // Shared with the box: it may be answered after a breakdown ended the wait.
  auto answered = std::make_shared<Outcome<bool>>();
  const Question valid{validUtf8(question.title),   validUtf8(question.textBeforeName),
                       validUtf8(question.name),    validUtf8(question.textAfterName),
                       validUtf8(question.okLabel), validUtf8(question.cancelLabel)};
  ui.value()->post([answered, q = valid] {
    GtkWidget* dialog = newMessageDialog(GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, q.title,
                                         questionMessage(q, q.name));
    gtk_dialog_add_button(GTK_DIALOG(dialog), withAccessKey(q.cancelLabel).c_str(),
                          GTK_RESPONSE_CANCEL);
    GtkWidget* okButton = gtk_dialog_add_button(GTK_DIALOG(dialog),
                                                withAccessKey(q.okLabel).c_str(), GTK_RESPONSE_OK);
    // Yes becomes the default, and looks it, once it may answer. The guard's
    // line under the question counts in the fit.
    guardYes(dialog, okButton);
    fitQuestionMessage(dialog, q);
    onSignal<gint>(dialog, "response", [dialog, answered](gint response) {
      const bool yes = response == GTK_RESPONSE_OK;
      // The token for the browser that Yes starts, while the box the user
      // answered in is still theirs.
      if (yes) keepActivationToken(requestActivationToken(gtk_widget_get_display(dialog)));
      // The answer first: should the toolkit break down as it tears the box
      // down (it may need a descriptor there), the browser is on its way.
      answered->settle(yes);
      noteClosing(dialog);
      gtk_widget_destroy(dialog);
    });
    presentBox(dialog);
  });
  if (const auto answer = answered->wait()) return *answer;
  // A lost display is no Yes; anything else that broke the toolkit is
  // reported, not taken for a No.
  if (displayWentAway()) return false;
  return Failure{breakdownReason().value_or("the question box broke down")};
}

}  // namespace scanner::dialogs
