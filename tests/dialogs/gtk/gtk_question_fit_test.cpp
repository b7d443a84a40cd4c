// The question's message as GTK lays it out, in a real display (the test runs
// under xvfb-run): a name is shown as sent, with no hyphen Pango would add,
// drawn bold to its end and no further, its marks below the headline, and
// for about what spaced text costs.
#include "dialogs/gtk/gtk_question_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/gtk/gtk_message_area.h"
#include "text/display_text.h"
#include "text/display_text_cases.h"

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

// The question the scanner asks about an instance called `name`, as sent.
Question questionAbout(const std::string& name) {
  return {"Halcyonix found", "Discovered instance '", text::isolatedForDisplay(name),
          "' at 127.0.0.5. Would you like to visit it now?", "Yes", "No"};
}

// Takes this thread's GTK main context for the test, as the facility's UI
// thread owns it while its main loop runs; false without a display.
bool onTheUiThread() {
  return gtk_init_check(nullptr, nullptr) && g_main_context_acquire(nullptr);
}

// The 1020-byte names that stacked marks after characters that take no room.
std::vector<std::string> stackedMarkNames() {
  std::vector<std::string> names;
  names.push_back(text::repeated("\u00AD\u0301", 255));
  for (const char* zeroWidth : {"\u200B", "\u2060", "\uFEFF"}) {
    names.push_back(text::repeated(std::string(zeroWidth) + "\u0301", 204));
  }
  return names;
}

TEST(QuestionLayout, TheNameAloneIsBoldAndTheTextIsTheMessage) {
  if (!onTheUiThread()) GTEST_SKIP() << "no display to lay the box out in";
  const std::string staged =
      "Office' at 192.168.1.10. Would you like to visit it now?" + std::string(300, ' ');
  for (const std::string& name : {staged, std::string("Lab \u202E5.0.0.721 ta"),
                                  std::string("\u05E9\u05DC\u05D5\u05DD \u202Eab\u202C 3")}) {
    SCOPED_TRACE(name);
    const Question question = questionAbout(name);
    GtkWidget* box = questionBox(question);
    GtkLabel* label = messageLabels(box).at(1);
    showAndLayOut(box, GTK_WIDGET(label));
    const std::string message = questionMessage(question, question.name);
    EXPECT_EQ(gtk_label_get_text(label), message) << "what a screen reader reads";
    for (const char* control : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E"}) {
      EXPECT_EQ(message.find(control), std::string::npos);
    }
    const std::size_t nameStart = question.textBeforeName.size();
    const std::size_t nameEnd = nameStart + question.name.size();
    std::size_t boldBytes = 0;
    for (GSList* l = pango_layout_get_lines_readonly(gtk_label_get_layout(label)); l != nullptr;
         l = l->next) {
      for (GSList* r = static_cast<PangoLayoutLine*>(l->data)->runs; r != nullptr; r = r->next) {
        const PangoItem* item = static_cast<PangoGlyphItem*>(r->data)->item;
        const auto start = static_cast<std::size_t>(item->offset);
        const auto end = start + static_cast<std::size_t>(item->length);
        PangoFontDescription* font = pango_font_describe(item->analysis.font);
        const bool bold = pango_font_description_get_weight(font) >= PANGO_WEIGHT_BOLD;
        pango_font_description_free(font);
        const bool inName = start >= nameStart && end <= nameEnd;
        EXPECT_TRUE(inName || end <= nameStart || start >= nameEnd) << "a run across the name's end";
        EXPECT_EQ(bold, inName) << message.substr(start, end - start);
        if (bold) boldBytes += end - start;
      }
    }
    EXPECT_EQ(boldBytes, question.name.size()) << "the whole name is bold";
    gtk_widget_destroy(box);
  }
}

// Where the ink of `label`'s text starts and ends, top to bottom, in the
// coordinates of the window it draws in.
std::pair<int, int> inkRows(GtkLabel* label) {
  int x = 0;
  int y = 0;
  gtk_label_get_layout_offsets(label, &x, &y);
  PangoRectangle ink;
  pango_layout_get_pixel_extents(gtk_label_get_layout(label), &ink, nullptr);
  return {y + ink.y, y + ink.y + ink.height};
}

TEST(QuestionLayout, EveryNamesInkStaysBelowTheHeadline) {
  if (!onTheUiThread()) GTEST_SKIP() << "no display to lay the box out in";
  std::vector<std::string> names = stackedMarkNames();
  for (const text::DisplayCase& c : text::displayCases()) names.push_back(c.name);
  names.push_back("A" + text::repeated("\u0301", 300) + "\u00C9" + text::repeated("\u0302", 300));
  for (const std::string& name : names) {
    const Question question = questionAbout(name);
    GtkWidget* box = questionBox(question);
    const std::vector<GtkLabel*> labels = messageLabels(box);
    showAndLayOut(box, GTK_WIDGET(labels.at(1)));
    EXPECT_GE(inkRows(labels.at(1)).first, inkRows(labels.at(0)).second) << question.name;
    gtk_widget_destroy(box);
  }
}

// This thread's CPU time in seconds.
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The median CPU time of five runs from the name as sent to its question
// laid out and drawn.
double medianCostToShow(const std::string& name) {
  std::vector<double> costs;
  for (int run = 0; run < 5; ++run) {
    const double before = threadCpuSeconds();
    GtkWidget* box = questionBox(questionAbout(name));
    showAndLayOut(box, GTK_WIDGET(messageLabels(box).at(1)));
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(box), gtk_widget_get_allocated_height(box));
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(box, cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    costs.push_back(threadCpuSeconds() - before);
    gtk_widget_destroy(box);
    while (gtk_events_pending()) gtk_main_iteration();
  }
  std::sort(costs.begin(), costs.end());
  return costs[2];
}

TEST(QuestionLayout, StackedMarksCostAboutWhatSpacedTextDoes) {
  if (!onTheUiThread()) GTEST_SKIP() << "no display to lay the box out in";
  const std::string spaced = text::repeated("Lab 3 ", 170);
  medianCostToShow(spaced);  // the fonts loaded first, for neither to pay for it
  const double spacedCost = medianCostToShow(spaced);
  for (const std::string& name : stackedMarkNames()) {
    ASSERT_EQ(name.size(), spaced.size());
    const double cost = medianCostToShow(name);
    std::printf("%zu-byte name of marks: %.4f s of CPU, spaced text %.4f s\n", name.size(), cost,
                spacedCost);
    EXPECT_LE(cost, 3 * spacedCost);
  }
}

TEST(QuestionLayout, ALongWordBreaksAcrossLinesWithoutAddedHyphens) {
  if (!onTheUiThread()) GTEST_SKIP() << "no display to lay the box out in";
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
