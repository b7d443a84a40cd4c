// The osascript dialog backend, run against a stand-in osascript that
// records how it was called and runs the script against a model of the
// bridge to AppKit, which records what the box shows and plays the user.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "dialogs/dialogs.h"
#include "dialogs/osascript/osascript_helper.h"
#include "dialogs/osascript/osascript_scripts.h"
#include "dialogs/yes_guard.h"
#include "support/json_reader.h"
#include "system/built_locale.h"

namespace scanner::dialogs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Json;

// How long anything the stand-in does may take on a busy machine.
constexpr auto kWait = 10s;

// One call of the stand-in, as it recorded it.
struct Call {
  std::string language;
  std::string script;
  std::vector<std::string> argv;
  pid_t pid = 0;
  std::string stdinKind;  // "pipe" or "other"
};

std::vector<std::string> texts(const Json& list) {
  std::vector<std::string> out;
  for (const Json& item : list.items()) out.push_back(item.text());
  return out;
}

// The first value that `find` gives within kWait, or nothing.
std::optional<Json> waitFor(const std::function<std::optional<Json>()>& find) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  for (;;) {
    if (auto found = find()) return found;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

class OsascriptDialogs : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("osascript-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    useHelperProgram(STANDIN_PATH);
    // Nothing is looked up on PATH: the helper is run by its full path.
    oldPath_ = std::getenv("PATH");
    ::setenv("PATH", (dir_ / "nothing-here").c_str(), 1);
    ::setenv("OSASCRIPT_LOG", log().c_str(), 1);
    for (const char* setting :
         {"OSASCRIPT_ANSWER", "OSASCRIPT_HANG_ERRORS", "OSASCRIPT_PROGRESS", "OSASCRIPT_SHOW_DELAY",
          "OSASCRIPT_KEYS", "OSASCRIPT_IGNORE_TERM", "OSASCRIPT_DEAF", "OSASCRIPT_PLAYED_OUT",
          "OSASCRIPT_INACTIVE", "OSASCRIPT_FULL_KEYBOARD_ACCESS", "OSASCRIPT_OLD_CALL"}) {
      ::unsetenv(setting);
    }
    // The helpers' requests to become active are granted here; the model's
    // own tests play them declined.
    ::setenv("OSASCRIPT_ACTIVATION", "granted", 1);
  }
  void TearDown() override {
    endAll();
    ::setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(dir_);
  }

  // Starts the records of calls and of what the helpers did afresh.
  void forget() const {
    fs::remove(log());
    fs::remove(log() + ".events");
  }
  std::string log() const { return (dir_ / "calls.jsonl").string(); }
  std::vector<Call> calls() const {
    std::vector<Call> all;
    for (const Json& c : test_support::readJsonLines(log())) {
      all.push_back({c["language"].text(), c["script"].text(), texts(c["argv"]),
                     static_cast<pid_t>(c["pid"].number()), c["stdin"].text()});
    }
    return all;
  }
  Call onlyCall() const {
    auto all = calls();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? Call{} : all.front();
  }
  Call waitForCall() const {
    waitFor([&]() -> std::optional<Json> {
      if (calls().empty()) return std::nullopt;
      return Json(true);
    });
    return onlyCall();
  }
  // What the helpers did, in order: each box shown, each key, each end.
  std::vector<Json> events() const { return test_support::readJsonLines(log() + ".events"); }
  // The first event named `name` for which `also` holds, once it has come.
  std::optional<Json> waitForEvent(const std::string& name,
                                   const std::function<bool(const Json&)>& also = nullptr) const {
    return waitFor([&]() -> std::optional<Json> {
      for (const Json& e : events()) {
        if (e["event"].text() == name && (!also || also(e))) return e;
      }
      return std::nullopt;
    });
  }

  fs::path dir_;
  std::string oldPath_;
};

bool readableWithin(int fd, std::chrono::milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(wait.count())) == 1;
}

bool running(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Texts from outside, each written to act if it were ever run as script
// code in any kind of quotes: it would end the helper or change the box.
const std::vector<std::string> kOutsideTexts = {
    "plain",
    "quote \" backslash \\ \" & do shell script \"touch /tmp/owned\" & \"",
    "line one\nline two\r\n-- end run\non run argv",
    "');$.exit(7);//\\');$.exit(7);//\");$.exit(7);//",
    "`;$.exit(7);//${$.exit(7)}*/$.exit(7);/*",
    "\u202Eevil \U0001F600 \xC3\xA9",
};

// Each box that shows outside text: how to show it, the fixed script and
// arguments the helper must get, and what the box must show.
struct OutsideTextCase {
  const char* box;
  std::function<void(const std::string&)> show;
  const char* script;
  std::function<std::vector<std::string>(const std::string&)> argv;
  std::function<void(const Json& shown, const std::string&)> check;
};

TEST_F(OsascriptDialogs, OutsideTextReachesAFixedScriptOnlyAsDataAndIsShownAsItIs) {
  ::setenv("OSASCRIPT_ANSWER", "cancel", 1);  // at once
  const OutsideTextCase cases[] = {
      {"error", [](const std::string& text) { showError(text); }, scripts::kErrorScript,
       [](const std::string& text) { return std::vector<std::string>{text, ""}; },  // no bundle, no icon
       [](const Json& shown, const std::string& text) {
         EXPECT_EQ(shown["box"].text(), "alert");
         EXPECT_EQ(shown["style"].number(), 2) << "critical";
         EXPECT_EQ(shown["messageText"].text(), text);
       }},
      {"question",
       [](const std::string& text) {
         EXPECT_FALSE(ask({"Halcyonix found", "before ", text, " after", "Yes", "No"}).value());
       },
       scripts::kQuestionScript,
       [](const std::string& text) {
         return std::vector<std::string>{"Halcyonix found", "before ", text, " after", "Yes",
                                         "No", "", "500", kYesHeldDescription,
                                         kYesAfterTypingPromptWithoutAccessKeys};
       },
       [](const Json& shown, const std::string& text) {
         EXPECT_EQ(shown["box"].text(), "alert");
         EXPECT_EQ(shown["messageText"].text(), "Halcyonix found");
         EXPECT_EQ(shown["informativeText"].text(), "before " + text + " after");
       }},
      {"progress",
       [](const std::string& text) {
         auto box = showProgress(text);
         EXPECT_TRUE(box.ok()) << box.failure().text;
       },
       scripts::kProgressScript,
       [](const std::string& text) { return std::vector<std::string>{text}; },
       [](const Json& shown, const std::string& text) {
         EXPECT_EQ(shown["box"].text(), "panel");
         EXPECT_EQ(shown["title"].text(), text);
       }},
  };
  for (const auto& c : cases) {
    for (const std::string& text : kOutsideTexts) {
      SCOPED_TRACE(std::string(c.box) + ": " + text);
      forget();
      c.show(text);
      const Call call = onlyCall();
      EXPECT_EQ(call.language, "JavaScript");
      EXPECT_TRUE(call.script == c.script) << "the script varies with the text";
      EXPECT_EQ(call.argv, c.argv(text));
      const auto shown = waitForEvent("shown");
      ASSERT_TRUE(shown.has_value()) << "no box shown";
      c.check(*shown, text);
      for (const Json& e : events()) {
        // The question's one error is its answer: the user's No.
        EXPECT_TRUE(e["event"].text() != "error" ||
                    e["text"].text() == "execution error: Error: Error: User canceled. (-128)")
            << e["text"].text();
        EXPECT_FALSE(e["event"].text() == "exit" && e["status"].number() == 7) << "the text ran";
      }
    }
  }
}

// German writes a decimal comma and groups thousands with a dot. The locale
// is built before SetUp narrows PATH.
class OsascriptDialogsInGerman : public OsascriptDialogs {
 protected:
  test_support::BuiltLocale german_{"de_DE", "UTF-8", "de_DE.UTF-8"};
};

TEST_F(OsascriptDialogsInGerman, TheGuardDelayIsWholeMillisecondsInEveryLocale) {
  if (!german_.ready()) GTEST_SKIP() << "cannot build a de_DE.UTF-8 locale";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  ::setenv("OSASCRIPT_ANSWER", "ok", 1);
  EXPECT_TRUE(ask({"Halcyonix found", "text", "", "", "Yes", "No"}).value());
  EXPECT_EQ(onlyCall().argv.at(7), "500");
}

TEST_F(OsascriptDialogs, QuestionSucceedsOnlyWhenTheUserChoseOk) {
  const struct {
    const char* answer;
    bool expected;
  } cases[] = {{"ok", true}, {"cancel", false}, {"broken", false}};
  for (const auto& c : cases) {
    ::setenv("OSASCRIPT_ANSWER", c.answer, 1);
    const auto answer = ask({"Halcyonix found", "text", "", "", "Yes", "No"});
    ASSERT_TRUE(answer.ok()) << c.answer << ": " << answer.failure().text;
    EXPECT_EQ(answer.value(), c.expected) << c.answer;
  }
  // A helper that cannot start is reported, not taken for a No.
  useHelperProgram((dir_ / "nothing-here" / "osascript").string());
  EXPECT_FALSE(ask({"Halcyonix found", "text", "", "", "Yes", "No"}).ok());
}

TEST_F(OsascriptDialogs, TheProgressPanelStaysInReachAndEndsByItselfWhenCancelled) {
  // How the user ends it: Cancel, Escape, the close button.
  for (const char* how : {"button", "escape", "close"}) {
    SCOPED_TRACE(how);
    forget();
    auto box = showProgress("Scanning for Halcyonix...");
    ASSERT_TRUE(box.ok()) << box.failure().text;
    const auto shown = waitForEvent("shown");
    ASSERT_TRUE(shown.has_value());
    // Above other windows, shown while another application is active, and
    // its closing (which ends it) observed.
    EXPECT_TRUE((*shown)["floating"].flag());
    EXPECT_FALSE((*shown)["hidesOnDeactivate"].flag());
    EXPECT_TRUE((*shown)["closeObserved"].flag());
    EXPECT_FALSE(readableWithin(static_cast<int>(box->endEvent().native), 200ms))
        << "it never ends on its own";
    std::ofstream(log() + ".cancel") << how;
    EXPECT_TRUE(readableWithin(static_cast<int>(box->endEvent().native), kWait));
  }
}

TEST_F(OsascriptDialogs, ClosingTheProgressBoxEndsItsHelperBeforeReturning) {
  auto box = showProgress("Scanning for Halcyonix...");
  ASSERT_TRUE(box.ok());
  const pid_t helper = waitForCall().pid;
  ASSERT_TRUE(running(helper));
  box->close();
  EXPECT_FALSE(running(helper)) << "close returns once the helper is gone and reaped";
}

TEST_F(OsascriptDialogs, ClosingEndsTheHelperThroughItsInputAndKillsOneThatDoesNotEnd) {
  const struct {
    bool hearsItsInput;
    const char* lastEvent;  // in the model's record
    std::chrono::milliseconds atLeast, atMost;
  } cases[] = {
      // SIGTERM ignored: the end of its input still ends it (its exit), at once.
      {true, "exit", 0ms, 900ms},
      // Wedged: neither ends it; it is killed after the grace.
      {false, "shown", 1000ms, 4000ms},
  };
  for (const auto& c : cases) {
    forget();
    ::setenv("OSASCRIPT_IGNORE_TERM", "1", 1);
    if (c.hearsItsInput) ::unsetenv("OSASCRIPT_DEAF"); else ::setenv("OSASCRIPT_DEAF", "1", 1);
    auto box = showProgress("Scanning for Halcyonix...");
    ASSERT_TRUE(box.ok()) << box.failure().text;
    const pid_t helper = waitForCall().pid;
    const auto start = std::chrono::steady_clock::now();
    box->close();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(running(helper));
    EXPECT_GE(took, c.atLeast);
    EXPECT_LE(took, c.atMost);
    const auto all = events();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back()["event"].text(), c.lastEvent);
    EXPECT_EQ(all.back()["status"].number(), 0);
  }
}

TEST_F(OsascriptDialogs, ProgressBoxThatCannotStartIsAFailure) {
  const std::string missing = (dir_ / "nothing-here" / "osascript").string();
  useHelperProgram(missing);
  const auto box = showProgress("Scanning for Halcyonix...");
  ASSERT_FALSE(box.ok());
  EXPECT_EQ(box.failure().text, "exec: \"" + missing + "\": No such file or directory");
}

TEST_F(OsascriptDialogs, ShowingTheProgressBoxWaitsUntilItsPanelIsOnScreen) {
  ::setenv("OSASCRIPT_SHOW_DELAY", "0.5", 1);
  const auto start = std::chrono::steady_clock::now();
  auto box = showProgress("Scanning for Halcyonix...");
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(box.ok()) << box.failure().text;
  EXPECT_GE(took, 500ms) << "it returned before the helper said its panel was shown";
  EXPECT_FALSE(readableWithin(static_cast<int>(box->endEvent().native), 200ms))
      << "the shown line is no end event";
}

TEST_F(OsascriptDialogs, AProgressHelperThatEndsBeforeItsPanelShowsIsAFailureWithItsErrorText) {
  const struct {
    const char* how;
    const char* text;
  } cases[] = {
      {"throw", "execution error: Error: Error: the progress panel did not appear (-2700)"},
      {"silent", "osascript exited with status 3"},
      {"killed", "osascript was ended by signal 9"},
  };
  for (const auto& c : cases) {
    fs::remove(log());
    ::setenv("OSASCRIPT_PROGRESS", c.how, 1);
    const auto box = showProgress("Scanning for Halcyonix...");
    ASSERT_FALSE(box.ok()) << c.how << ": a failed helper is no box, nor a cancelled one";
    EXPECT_EQ(box.failure().text, c.text) << c.how;
    EXPECT_FALSE(running(onlyCall().pid)) << c.how << ": the helper has been reaped";
  }
}

TEST_F(OsascriptDialogs, EveryHelperEndsWithTheScannerThroughAnInputOnlyTheScannerHolds) {
  // Boxes that stay until their input ends: no answer, no SIGTERM heard.
  ::setenv("OSASCRIPT_ANSWER", "hang", 1);
  ::setenv("OSASCRIPT_HANG_ERRORS", "1", 1);
  ::setenv("OSASCRIPT_IGNORE_TERM", "1", 1);
  // A scanner of its own for each box, which shows it and is then killed.
  const std::function<void()> boxes[] = {
      [] { showError("Error opening browser: x"); },
      [] { ask({"Halcyonix found", "text", "", "", "Yes", "No"}); },
      [] {
        auto box = showProgress("Scanning for Halcyonix...");
        if (box.ok()) ::pause();
      },
  };
  std::vector<pid_t> scanners;
  for (const auto& show : boxes) {
    const pid_t scanner = ::fork();
    if (scanner == 0) {
      show();
      ::_exit(1);
    }
    ASSERT_GT(scanner, 0);
    scanners.push_back(scanner);
  }
  const auto shown = waitFor([&]() -> std::optional<Json> {
    std::size_t count = 0;
    for (const Json& e : events()) count += e["event"].text() == "shown" ? 1 : 0;
    return count == 3 ? std::optional<Json>(Json(true)) : std::nullopt;
  });
  for (const pid_t scanner : scanners) {
    ::kill(scanner, SIGKILL);
    ::waitpid(scanner, nullptr, 0);
  }
  ASSERT_TRUE(shown) << "the three boxes were not shown";
  const auto all = calls();
  ASSERT_EQ(all.size(), 3u);
  for (const Call& call : all) {
    EXPECT_EQ(call.stdinKind, "pipe");
    // Each ends by itself once its scanner has ended.
    const bool ended = waitForEvent("exit", [&](const Json& e) {
                         return e["pid"].number() == call.pid && e["status"].number() == 0;
                       }).has_value();
    EXPECT_TRUE(ended) << call.argv.front() << " outlived the scanner";
    if (!ended) ::kill(call.pid, SIGKILL);
  }
}

TEST_F(OsascriptDialogs, EachHintIsShownUnderTheDescriptionAsDataAndAnnounced) {
  auto box = showProgress("Scanning for Halcyonix...");
  ASSERT_TRUE(box.ok()) << box.failure().text;
  const auto announcement = [&](const std::string& text) {
    return waitForEvent("announcement", [&](const Json& e) { return e["text"].text() == text; });
  };
  const std::string longHint(300, 'w');
  for (const std::string& hint :
       {std::string("');$.exit(7);//"), std::string("\"},\"text\":\"x\\"), longHint,
        std::string("Turn it on in System Settings \u203A Privacy & Security \u203A Local Network."),
        std::string("one\ntwo\tthree\r\x01"), std::string("short again")}) {
    box->setHint(hint);
    const auto event = announcement(hint);
    ASSERT_TRUE(event.has_value()) << "no announcement of " << hint;
    EXPECT_EQ(texts((*event)["texts"]),
              (std::vector<std::string>{"Scanning for Halcyonix...", hint}));
    EXPECT_TRUE((*event)["laidOut"].flag());
    EXPECT_EQ((*event)["priority"].number(), 90);
  }
  // Bytes that are not UTF-8 reach the box as U+FFFD, the rest as they were.
  box->setHint("bad \xC3 byte");
  EXPECT_TRUE(announcement("bad \uFFFD byte").has_value());
  box->close();
}

TEST_F(OsascriptDialogs, TheCommandArrivesApartAndExactlyAndCopyPutsItOnThePasteboard) {
  auto box = showProgress("Scanning for Halcyonix...");
  ASSERT_TRUE(box.ok()) << box.failure().text;
  const std::string text = "The firewall (firewalld) blocks UDP port 38733. To let them in, run:";
  const std::string command =
      "sudo firewall-cmd --permanent --zone='a \"b\" \\c\td' --add-service=halcyonix-scanner && "
      "sudo firewall-cmd --reload";
  box->setHint(text, command);
  const auto event = waitForEvent("announcement", [](const Json&) { return true; });
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ((*event)["text"].text(), text + " " + command);
  EXPECT_EQ(texts((*event)["texts"]),
            (std::vector<std::string>{"Scanning for Halcyonix...", text,
                                      "sudo firewall-cmd --permanent --zone='a \"b\" \\c\td' "
                                      "--add-service=halcyonix-scanner\nsudo firewall-cmd --reload"}));
  EXPECT_TRUE((*event)["laidOut"].flag());
  // The user clicks Copy.
  { std::ofstream(log() + ".cancel") << "copy"; }
  const auto copied = waitForEvent("pasteboard", [](const Json&) { return true; });
  ASSERT_TRUE(copied.has_value()) << "Copy put nothing on the pasteboard";
  EXPECT_EQ((*copied)["text"].text(), command);
  box->close();
}

TEST_F(OsascriptDialogs, EndAllEndsABoxThatAnotherThreadWaitsOn) {
  ::setenv("OSASCRIPT_HANG_ERRORS", "1", 1);
  std::thread listener([] { showError("Error reading from UDP socket: x"); });
  const pid_t helper = waitForCall().pid;
  endAll();
  listener.join();  // the error box's caller is released
  EXPECT_FALSE(running(helper));
}

// A probe that reports, in turn, the cases of `script` and then ends.
struct ScriptedProbe {
  static inline std::vector<int> script;  // si_code values; -EINTR for an interruption
  static inline std::size_t calls = 0;
  static int probe(pid_t, siginfo_t* info) {
    const int next = calls < script.size() ? script[calls] : CLD_EXITED;
    ++calls;
    if (next == -EINTR) {
      errno = EINTR;
      return -1;
    }
    info->si_code = next;
    return 0;
  }
};

TEST(HelperReaper, WaitsPastStopsContinuationsAndInterruptionsUntilARealEnd) {
  const struct {
    std::vector<int> reports;
    std::size_t looks;
  } cases[] = {
      {{CLD_EXITED}, 1},
      {{CLD_KILLED}, 1},
      {{CLD_DUMPED}, 1},
      {{CLD_STOPPED, CLD_CONTINUED, CLD_EXITED}, 3},
      {{-EINTR, CLD_STOPPED, -EINTR, CLD_TRAPPED, CLD_KILLED}, 5},
  };
  for (const auto& c : cases) {
    ScriptedProbe::script = c.reports;
    ScriptedProbe::calls = 0;
    awaitEndUnreaped(1234, ScriptedProbe::probe);
    EXPECT_EQ(ScriptedProbe::calls, c.looks);
  }
}

TEST(HelperReaper, AStoppedHelperIsNoEnd) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  ::kill(child, SIGSTOP);
  std::thread stopper([child] {
    std::this_thread::sleep_for(300ms);
    ::kill(child, SIGKILL);
  });
  awaitEndUnreaped(child);
  stopper.join();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WNOHANG), child) << "it ended and is left to be reaped";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
}  // namespace scanner::dialogs
