// The question's message as GTK lays it out, in a real display (the test runs
// under xvfb-run): a name is shown as sent, with no hyphen Pango would add.
#include "dialogs/gtk/gtk_question_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs/gtk/gtk_message_area.h"

namespace scanner::dialogs {
namespace {

// A question box as the backend builds it: its message wraps anywhere.
GtkWidget* questionBox(const Question& question) {
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "%s", question.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", "-");
  GtkLabel* message = messageLabels(box).at(1);
  gtk_label_set_line_wrap(message, TRUE);
  gtk_label_set_line_wrap_mode(message, PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(message, 60);
  fitQuestionMessage(box, question);
  return box;
}

// Shows `box` and waits until its message label has been given its width.
void showAndLayOut(GtkWidget* box, GtkWidget* label) {
  gtk_widget_show_all(box);
  for (int i = 0; i < 1000 && gtk_widget_get_allocated_width(label) <= 1; ++i) {
    gtk_main_iteration_do(FALSE);
    g_usleep(1000);
  }
  while (gtk_events_pending()) gtk_main_iteration();
}

TEST(QuestionLayout, ALongWordBreaksAcrossLinesWithoutAddedHyphens) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display to lay the box out in";
  // This thread is the boxes' UI thread here: it owns GTK's main context, as
  // the facility's own UI thread does while its main loop runs.
  ASSERT_TRUE(g_main_context_acquire(nullptr));
  std::string name;
  for (int i = 0; i < 20; ++i) name += "NameVeryLong";
  const Question question{"Halcyonix found", "Discovered instance '", name,
                          "' at 10.0.0.7. Would you like to visit it now?", "Yes", "No"};
  GtkWidget* box = questionBox(question);
  GtkLabel* label = messageLabels(box).at(1);
  showAndLayOut(box, GTK_WIDGET(label));

  PangoLayout* layout = gtk_label_get_layout(label);
  const std::string text = pango_layout_get_text(layout);
  EXPECT_EQ(text, questionMessage(question, name));
  ASSERT_GE(pango_layout_get_line_count(layout), 4) << "the name did not break across lines";
  int line = 0;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next, ++line) {
    for (GSList* r = static_cast<PangoLayoutLine*>(l->data)->runs; r != nullptr; r = r->next) {
      const auto* run = static_cast<PangoGlyphItem*>(r->data);
      EXPECT_EQ(run->item->analysis.flags & PANGO_ANALYSIS_FLAG_NEED_HYPHEN, 0)
          << "a hyphen drawn at the end of line " << line;
    }
  }
  gtk_widget_destroy(box);
}

}  // namespace
}  // namespace scanner::dialogs
