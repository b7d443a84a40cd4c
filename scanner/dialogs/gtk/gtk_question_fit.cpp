#include "dialogs/gtk/gtk_question_fit.h"

#include <cassert>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "text/display_text.h"
#include "dialogs/gtk/gtk_message_area.h"

namespace scanner::dialogs {

namespace {

// The share of the work area the box may take in each direction, as a
// fraction: room is left for the window manager's frame and title bar, for
// client-side shadows and for panels the work area does not account for,
// and a box of this size still reads as a question, not as a wall of text.
constexpr int kBudgetNumerator = 3;
constexpr int kBudgetDenominator = 4;
// The narrowest the message label is made, in characters, for a screen too
// narrow for its usual width.
constexpr int kNarrowestWidthChars = 20;

// The smallest width and height among the monitors' work areas, so that the
// box fits wherever the window manager puts it.
GdkRectangle smallestWorkArea(GtkWidget* box) {
  GdkDisplay* display = gtk_widget_get_display(box);
  GdkRectangle smallest{0, 0, 0, 0};
  const int monitors = gdk_display_get_n_monitors(display);
  for (int i = 0; i < monitors; ++i) {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    if (area.width <= 0 || area.height <= 0) continue;
    if (smallest.width == 0 || area.width < smallest.width) smallest.width = area.width;
    if (smallest.height == 0 || area.height < smallest.height) smallest.height = area.height;
  }
  return smallest;
}

// The message's text attributes: a line broken inside a word shows no hyphen
// that is not in the name, since what the label shows is the name as sent,
// and the name `shownName`, exactly its bytes, is drawn bold, so that a name
// imitating the sentence around it ("Lab' at 10.0.0.1. ...") reads as a
// name and the real rest of the sentence, in the regular weight, stands
// apart from it. The caller owns the list.
PangoAttrList* messageAttributes(const Question& question, std::string_view shownName) {
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  PangoAttribute* bold = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
  bold->start_index = static_cast<guint>(question.textBeforeName.size());
  bold->end_index = static_cast<guint>(question.textBeforeName.size() + shownName.size());
  pango_attr_list_insert(attributes, bold);
  return attributes;
}

// Puts the message with `shownName` into `label`, text and attributes
// together, so that the bold weight always covers the name in the text.
void showMessage(GtkLabel* label, const Question& question, std::string_view shownName) {
  PangoAttrList* attributes = messageAttributes(question, shownName);
  gtk_label_set_text(label, questionMessage(question, shownName).c_str());
  gtk_label_set_attributes(label, attributes);
  pango_attr_list_unref(attributes);
}

// The box's natural size with the message around `shownName` in its label.
GtkRequisition naturalSize(GtkWidget* box, GtkLabel* label, const Question& question,
                           std::string_view shownName) {
  showMessage(label, question, shownName);
  GtkRequisition natural;
  gtk_widget_get_preferred_size(box, nullptr, &natural);
  return natural;
}

// The height of the message around `shownName` laid out as `label` lays it
// out, wrapped at `width` pixels: with the label's own font and settings at
// the screen's scale, and the message's attributes. Much cheaper than asking
// the box, which also lays the text out a character a line for its smallest
// width: for a long word that takes a second.
int wrappedHeight(GtkLabel* label, const Question& question, std::string_view shownName,
                  int width) {
  const std::string message = questionMessage(question, shownName);
  PangoAttrList* attributes = messageAttributes(question, shownName);
  PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(label), nullptr);
  pango_layout_set_text(layout, message.data(), static_cast<int>(message.size()));
  pango_layout_set_attributes(layout, attributes);
  pango_layout_set_wrap(layout, gtk_label_get_line_wrap_mode(label));
  pango_layout_set_width(layout, width * PANGO_SCALE);
  int height = 0;
  pango_layout_get_pixel_size(layout, nullptr, &height);
  g_object_unref(layout);
  pango_attr_list_unref(attributes);
  return height;
}

// The message dialog's second label: its message below the headline.
GtkLabel* messageLabel(GtkWidget* box) {
  const std::vector<GtkLabel*> labels = messageLabels(box);
  return labels.size() >= 2 ? labels[1] : nullptr;
}

}  // namespace

void fitQuestionMessage(GtkWidget* box, const Question& question) {
  assert(g_main_context_is_owner(nullptr));  // on the UI thread, in its main loop
  GtkLabel* label = messageLabel(box);
  if (label == nullptr) return;
  const GdkRectangle area = smallestWorkArea(box);
  if (area.width == 0) {
    showMessage(label, question, question.name);
    return;  // no monitor to measure against: nothing better to do than show it all
  }
  const int maxWidth = area.width * kBudgetNumerator / kBudgetDenominator;
  const int maxHeight = area.height * kBudgetNumerator / kBudgetDenominator;

  // First the width: a line of the message must fit across, so on a narrow
  // screen (or at a large text scale) the label wraps at fewer characters.
  // It is measured around a stand-in name of short words, long enough to
  // wrap, which shows the label at its widest.
  std::string standIn;
  for (int i = 0; i < 2 * gtk_label_get_max_width_chars(label); ++i) standIn += "x ";
  GtkRequisition framed = naturalSize(box, label, question, standIn);
  for (int attempt = 0; attempt < 4 && framed.width > maxWidth; ++attempt) {
    const int chars = gtk_label_get_max_width_chars(label);
    if (chars <= kNarrowestWidthChars) break;
    gtk_label_set_max_width_chars(
        label, std::max(kNarrowestWidthChars, static_cast<int>(static_cast<long long>(chars) *
                                                               maxWidth / framed.width)));
    framed = naturalSize(box, label, question, standIn);
  }

  // Then the height: as much of the name as lets the whole box fit, measured
  // as the label wraps it, with the rest of the box as it is around the frame.
  int labelWidth = 0;
  gtk_widget_get_preferred_width(GTK_WIDGET(label), nullptr, &labelWidth);
  const int aroundLabel = framed.height - wrappedHeight(label, question, standIn, labelWidth);
  const auto fitsAsLaidOut = [&](std::string_view shown) {
    return aroundLabel + wrappedHeight(label, question, shown, labelWidth) <= maxHeight;
  };
  const auto fitsInTheBox = [&](std::string_view shown) {
    const GtkRequisition size = naturalSize(box, label, question, shown);
    return size.width <= maxWidth && size.height <= maxHeight;
  };
  std::string name = text::shortenedToFit(question.name, fitsAsLaidOut);
  // The box itself has the last word; it differs from the estimate only when
  // a single cluster is wider than the label.
  if (!fitsInTheBox(name)) name = text::shortenedToFit(question.name, fitsInTheBox);
  showMessage(label, question, name);
}

}  // namespace scanner::dialogs
