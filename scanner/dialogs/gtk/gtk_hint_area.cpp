#include "dialogs/gtk/gtk_hint_area.h"

#include <string_view>
#include <vector>

#include "dialogs/gtk/gtk_accessible.h"

namespace scanner::dialogs {

namespace {

// The widest the hint's text grows before it wraps, in characters.
constexpr int kTextWidthChars = 60;
constexpr const char* kMessageKey = "scanner-hint-message";
constexpr const char* kCommandKey = "scanner-hint-command";
constexpr const char* kBarKey = "scanner-hint-bar";
// What the room is measured with: a hint as long as the longest ordinary one.
constexpr const char* kMeasureText =
    "The firewall (firewalld) blocks UDP port 38733, where instances announce themselves. To let "
    "them in, run:";
constexpr const char* kMeasureCommand =
    "sudo firewall-cmd --permanent --zone=public --add-service=halcyonix-scanner && sudo firewall-cmd --reload";

std::vector<std::string> commandParts(std::string_view command) {
  std::vector<std::string> parts;
  constexpr std::string_view kJoin = " && ";
  for (;;) {
    const auto join = command.find(kJoin);
    parts.emplace_back(command.substr(0, join));
    if (join == std::string_view::npos) return parts;
    command.remove_prefix(join + kJoin.size());
  }
}

GtkWidget* child(GtkWidget* area, const char* key) {
  return GTK_WIDGET(g_object_get_data(G_OBJECT(area), key));
}

GtkWidget* newCommandLine(const std::string& part) {
  GtkWidget* line = gtk_label_new(part.c_str());
  gtk_label_set_xalign(GTK_LABEL(line), 0);
  gtk_label_set_selectable(GTK_LABEL(line), TRUE);  // a triple click takes this line alone
  gtk_widget_set_can_focus(line, FALSE);            // Tab goes to Copy; Return and Escape stay the box's
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_family_new("monospace"));
  gtk_label_set_attributes(GTK_LABEL(line), attributes);
  pango_attr_list_unref(attributes);
  return line;
}

// Puts `text` and `command` into the bar in place of what it held, without
// showing or hiding it; an empty bar holds no widget, so that screen readers
// find no empty label.
void fill(GtkWidget* area, const std::string& text, const std::string& command) {
  GtkWidget* message = child(area, kMessageKey);
  GList* old = gtk_container_get_children(GTK_CONTAINER(message));
  for (GList* each = old; each != nullptr; each = each->next) gtk_widget_destroy(GTK_WIDGET(each->data));
  g_list_free(old);
  g_object_set_data_full(G_OBJECT(area), kCommandKey, g_strdup(command.c_str()), g_free);
  // Screen readers hear the whole message, the command included.
  const std::string whole = command.empty() ? text : text + " " + command;
  atk_object_set_name(gtk_widget_get_accessible(child(area, kBarKey)), whole.c_str());
  if (text.empty()) return;

  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label), kTextWidthChars);
  gtk_label_set_width_chars(GTK_LABEL(label), kTextWidthChars);
  gtk_box_pack_start(GTK_BOX(message), label, FALSE, FALSE, 0);
  if (!command.empty()) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget* lines = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    for (const auto& part : commandParts(command)) {
      gtk_box_pack_start(GTK_BOX(lines), newCommandLine(part), FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(row), lines, TRUE, TRUE, 0);
    GtkWidget* copy = gtk_button_new_with_mnemonic("C_opy");
    gtk_widget_set_valign(copy, GTK_ALIGN_START);
    g_signal_connect(copy, "clicked", G_CALLBACK(+[](GtkButton*, gpointer area) {
                       const auto* text = static_cast<const char*>(g_object_get_data(G_OBJECT(area), kCommandKey));
                       GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
                       gtk_clipboard_set_text(clipboard, text, -1);
                       // Handed to the clipboard manager now: the run may end before anyone pastes.
                       gtk_clipboard_set_can_store(clipboard, nullptr, 0);
                       gtk_clipboard_store(clipboard);
                     }),
                     area);
    gtk_box_pack_end(GTK_BOX(row), copy, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(message), row, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(message);
}

// The bar's own close button, which stays hidden, is no button to screen
// readers either: the hint cannot be closed.
void hideButtonsFromScreenReaders(GtkWidget* widget, gpointer) {
  if (GTK_IS_BUTTON(widget)) {
    atk_object_set_role(gtk_widget_get_accessible(widget), ATK_ROLE_REDUNDANT_OBJECT);
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), hideButtonsFromScreenReaders, nullptr);
  }
}

}  // namespace

GtkWidget* newHintArea() {
  GtkWidget* bar = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_INFO);
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(bar), FALSE);
  hideButtonsFromScreenReaders(bar, nullptr);
  GtkWidget* message = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), message);
  announceAsNotification(bar);

  GtkWidget* room = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(room), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(room), GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(room), bar);
  g_object_set_data(G_OBJECT(room), kMessageKey, message);
  g_object_set_data(G_OBJECT(room), kBarKey, bar);

  // The room's size: that of the bar holding the measuring hint, in the fonts of the display.
  fill(room, kMeasureText, kMeasureCommand);
  gtk_widget_show(message);
  gtk_widget_show(bar);  // a hidden widget asks for no room
  GtkRequisition natural{};
  gtk_widget_get_preferred_size(bar, nullptr, &natural);
  gtk_scrolled_window_set_min_content_width(GTK_SCROLLED_WINDOW(room), natural.width);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(room), natural.height);
  fill(room, "", "");
  gtk_widget_set_no_show_all(bar, TRUE);
  gtk_widget_hide(bar);
  return room;
}

void setHintArea(GtkWidget* area, const std::string& text, const std::string& command) {
  GtkWidget* bar = child(area, kBarKey);
  // Hidden and shown again: screen readers announce a notification as it shows.
  gtk_widget_hide(bar);
  fill(area, text, command);
  if (!text.empty()) gtk_widget_show(bar);
}

}  // namespace scanner::dialogs
