#include "dialogs/gtk/gtk_message_area.h"

namespace scanner::dialogs {

std::vector<GtkLabel*> messageLabels(GtkWidget* box) {
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  std::vector<GtkLabel*> labels;
  for (GList* child = children; child != nullptr; child = child->next) {
    if (GTK_IS_LABEL(child->data)) labels.push_back(GTK_LABEL(child->data));
  }
  g_list_free(children);
  return labels;
}

}  // namespace scanner::dialogs
