// A question box that outlives its wait: a fatal error on another thread
// breaks the facility down while the box is on screen, ask() returns its
// reason, and the user answers afterwards. The answer must be no Yes and must touch nothing
// of the ended call (run under AddressSanitizer with
// detect_stack_use_after_return, the suite's sanitizer build catches that).
// Runs in a display of its own (xvfb-run); a breakdown lasts for the whole
// process, so this program holds this one test alone.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "dialogs/dialogs.h"
#include "dialogs/gtk/gtk_display_loss.h"
#include "dialogs/gtk/gtk_ui_thread.h"

namespace scanner::dialogs {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// The question boxes on screen now; on the UI thread.
GtkWidget* questionOnScreen() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    auto* widget = static_cast<GtkWidget*>(w->data);
    if (GTK_IS_MESSAGE_DIALOG(widget) && gtk_widget_get_mapped(widget)) found = widget;
  }
  g_list_free(windows);
  return found;
}

TEST(GtkBreakdown, AQuestionAnsweredAfterABreakdownEndedItsWaitIsNoYes) {
  prepare();
  auto ui = UiThread::get(nullptr);  // the one prepare() started
  if (!ui) GTEST_SKIP() << "no display: " << ui.failure().text;

  // The asking thread stays until the test ends, so that what ask() kept on
  // its stack is still marked as returned when the late answer comes.
  auto asked = std::make_shared<std::promise<Expected<bool>>>();
  std::promise<void> testEnded;
  auto answer = asked->get_future();
  std::thread([asked, ended = testEnded.get_future()] {
    asked->set_value(ask({"Halcyonix found", "Discovered instance '", "Lab 3",
                          "' at 10.0.0.7. Would you like to visit it now?", "Yes", "No"}));
    ended.wait();
  }).detach();
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(ui.value()->run([&shown] { shown = questionOnScreen() != nullptr; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
  }
  ASSERT_TRUE(shown) << "the question never came on screen";

  // The breakdown holds the thread it happens on for good.
  std::thread([] { breakDown("a fatal error on another thread"); }).detach();
  ASSERT_EQ(answer.wait_for(kPatience), std::future_status::ready)
      << "ask() went on waiting after the breakdown";
  // No Yes: the breakdown, which was not the display going away, is the answer.
  const auto given = answer.get();
  ASSERT_FALSE(given.ok()) << "taken for " << given.value();
  EXPECT_EQ(given.failure().text, "a fatal error on another thread");

  // The box is still on screen, and the user answers Yes in it now.
  std::promise<bool> answered;
  ui.value()->post([&answered] {
    GtkWidget* box = questionOnScreen();
    if (box != nullptr) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    answered.set_value(box != nullptr);
  });
  auto late = answered.get_future();
  ASSERT_EQ(late.wait_for(kPatience), std::future_status::ready) << "the UI thread stopped";
  EXPECT_TRUE(late.get()) << "the box left the screen at the breakdown";
  EXPECT_TRUE(displayLost());
}

}  // namespace
}  // namespace scanner::dialogs

// The facility's UI thread and the thread held by the breakdown run until the
// process ends, as in the program: nothing static is destroyed under them.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::_Exit(RUN_ALL_TESTS());
}
