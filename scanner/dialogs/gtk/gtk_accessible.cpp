#include "dialogs/gtk/gtk_accessible.h"

#include <string>

#include "dialogs/application_id.h"
#include "dialogs/gtk/gtk_message_area.h"

namespace scanner::dialogs {

namespace {

// The progress bars' own state set, before the busy states are added.
AtkStateSet* (*progressBarStates)(AtkObject*) = nullptr;

// A pulsing bar has no value to report: it is busy for as long as it lasts.
AtkStateSet* indeterminateStates(AtkObject* bar) {
  AtkStateSet* states = progressBarStates(bar);
  atk_state_set_add_state(states, ATK_STATE_INDETERMINATE);
  atk_state_set_add_state(states, ATK_STATE_BUSY);
  return states;
}

}  // namespace

void nameAfterHeadline(GtkWidget* box, const std::string& headline, const char* title) {
  gtk_window_set_title(GTK_WINDOW(box), title != nullptr ? title : headline.c_str());
  atk_object_set_name(gtk_widget_get_accessible(box), headline.c_str());
}

void nameTheAccessibleApplication() {
  ATK_OBJECT_GET_CLASS(atk_get_root())->get_name = [](AtkObject*) -> const gchar* {
    return kApplicationName;
  };
}

void describeButton(GtkWidget* button, const char* description) {
  atk_object_set_description(gtk_widget_get_accessible(button), description);
}

void describeProgressBar(GtkWidget* bar, GtkWidget* description) {
  AtkObject* accessible = gtk_widget_get_accessible(bar);
  AtkObject* label = gtk_widget_get_accessible(description);
  atk_object_set_name(accessible, gtk_label_get_text(GTK_LABEL(description)));
  atk_object_add_relationship(accessible, ATK_RELATION_LABELLED_BY, label);
  atk_object_add_relationship(label, ATK_RELATION_LABEL_FOR, accessible);
  // Every bar the boxes show pulses: their accessible class reports them all so.
  AtkObjectClass* barClass = ATK_OBJECT_GET_CLASS(accessible);
  if (barClass->ref_state_set != indeterminateStates) {
    progressBarStates = barClass->ref_state_set;
    barClass->ref_state_set = indeterminateStates;
  }
}

void announceAsNotification(GtkWidget* hint) {
  atk_object_set_role(gtk_widget_get_accessible(hint), ATK_ROLE_NOTIFICATION);
}

void dropEmptyLabels(GtkWidget* box) {
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
  int dropped = 0;
  for (GtkLabel* label : messageLabels(box)) {
    if (*gtk_label_get_text(label) != '\0') continue;
    // The dialog still refers to its label: the box keeps it alive, unparented,
    // each under a key of its own.
    const std::string key = "scanner-dropped-label-" + std::to_string(++dropped);
    g_object_set_data_full(G_OBJECT(box), key.c_str(), g_object_ref(label), g_object_unref);
    gtk_container_remove(GTK_CONTAINER(area), GTK_WIDGET(label));
  }
}

}  // namespace scanner::dialogs
