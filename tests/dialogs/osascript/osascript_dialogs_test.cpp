// The osascript dialog backend, run against a stand-in osascript that
// records how it was called and answers as the real command does.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "dialogs/dialogs.h"
#include "dialogs/osascript/osascript_helper.h"
#include "dialogs/yes_guard.h"
#include "system/built_locale.h"

namespace scanner::dialogs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One call of the stand-in, as it recorded it.
struct Call {
  std::string kind;
  std::string language;
  std::string script;
  std::vector<std::string> argv;
  pid_t pid = 0;
  std::string stdinKind;  // "pipe" or "other"
};

// Parses the stand-in's JSON lines; they hold only strings, string lists and a number.
std::vector<Call> parseLog(const std::string& path);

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
    ::unsetenv("OSASCRIPT_ANSWER");
    ::unsetenv("OSASCRIPT_HANG_ERRORS");
    ::unsetenv("OSASCRIPT_PROGRESS");
    ::unsetenv("OSASCRIPT_SHOW_DELAY");
    ::unsetenv("OSASCRIPT_KEYS");
    ::unsetenv("OSASCRIPT_IGNORE_TERM");
    ::unsetenv("OSASCRIPT_DEAF");
    ::unsetenv("OSASCRIPT_PLAYED_OUT");
    ::unsetenv("OSASCRIPT_INACTIVE");
    ::unsetenv("OSASCRIPT_FULL_KEYBOARD_ACCESS");
  }
  void TearDown() override {
    endAll();
    ::setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(dir_);
  }

  std::string log() const { return (dir_ / "calls.jsonl").string(); }
  std::vector<Call> calls() const { return parseLog(log()); }
  Call onlyCall() const {
    auto all = calls();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? Call{} : all.front();
  }
  Call waitForCall() const {
    for (int i = 0; i < 200 && calls().empty(); ++i) std::this_thread::sleep_for(20ms);
    return onlyCall();
  }

  fs::path dir_;
  std::string oldPath_;
};

bool readableWithin(int fd, std::chrono::milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(wait.count())) == 1;
}

bool running(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

const std::vector<std::string> kHostileTexts = {
    "plain",
    "quote \" backslash \\ \" & do shell script \"touch /tmp/owned\" & \"",
    "line one\nline two\r\n-- end run\non run argv",
    "');$.system('id');//",
    "\u202Eevil \U0001F600 \xC3\xA9",
};

TEST_F(OsascriptDialogs, ErrorBoxPassesItsTextAsAnArgumentToAFixedScript) {
  std::string firstScript;
  for (const std::string& text : kHostileTexts) {
    fs::remove(log());
    showError(text);
    const Call call = onlyCall();
    EXPECT_EQ(call.kind, "error");
    EXPECT_EQ(call.argv, (std::vector<std::string>{text, ""})) << "no bundle, so no icon";
    if (firstScript.empty()) firstScript = call.script;
    EXPECT_EQ(call.script, firstScript) << "the script never varies";
  }
}

TEST_F(OsascriptDialogs, QuestionPassesItsTextsAsArgumentsInOrder) {
  ::setenv("OSASCRIPT_ANSWER", "ok", 1);
  std::string firstScript;
  for (const std::string& text : kHostileTexts) {
    fs::remove(log());
    EXPECT_TRUE(ask({"Halcyonix found", "before ", text, " after", "Yes", "No"}));
    const Call call = onlyCall();
    EXPECT_EQ(call.kind, "question");
    EXPECT_EQ(call.argv, (std::vector<std::string>{"Halcyonix found", "before ", text, " after",
                                                   "Yes", "No", "", "500", kYesHeldDescription}));
    if (firstScript.empty()) firstScript = call.script;
    EXPECT_EQ(call.script, firstScript) << "the script never varies";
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
  EXPECT_TRUE(ask({"Halcyonix found", "text", "", "", "Yes", "No"}));
  EXPECT_EQ(onlyCall().argv.at(7), "500");
}

TEST_F(OsascriptDialogs, QuestionSucceedsOnlyWhenTheUserChoseOk) {
  const struct {
    const char* answer;
    bool expected;
  } cases[] = {{"ok", true}, {"cancel", false}, {"broken", false}};
  for (const auto& c : cases) {
    ::setenv("OSASCRIPT_ANSWER", c.answer, 1);
    EXPECT_EQ(ask({"Halcyonix found", "text", "", "", "Yes", "No"}), c.expected) << c.answer;
  }
  useHelperProgram((dir_ / "nothing-here" / "osascript").string());
  EXPECT_FALSE(ask({"Halcyonix found", "text", "", "", "Yes", "No"})) << "a helper that cannot start";
}

TEST_F(OsascriptDialogs, ProgressBoxEndsByItselfWhenCancelled) {
  auto box = showProgress("Scanning for Halcyonix...");
  ASSERT_TRUE(box.ok()) << box.failure().text;
  const Call call = waitForCall();
  EXPECT_EQ(call.kind, "progress");
  EXPECT_EQ(call.language, "JavaScript");
  EXPECT_EQ(call.argv, std::vector<std::string>{"Scanning for Halcyonix..."});

  EXPECT_FALSE(readableWithin(static_cast<int>(box->endEvent().native), 200ms)) << "it never closes on its own";
  std::ofstream(log() + ".cancel").put('x');
  EXPECT_TRUE(readableWithin(static_cast<int>(box->endEvent().native), 5000ms));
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
      // SIGTERM ignored: the end of its input still ends it, at once.
      {true, "\"event\":\"exit\",\"status\":0}", 0ms, 900ms},
      // Wedged: neither ends it; it is killed after the grace.
      {false, "\"event\":\"shown\"", 1000ms, 4000ms},
  };
  for (const auto& c : cases) {
    fs::remove(log());
    fs::remove(log() + ".events");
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
    std::ifstream events(log() + ".events");
    std::string line, last;
    while (std::getline(events, line)) last = line;
    EXPECT_NE(last.find(c.lastEvent), std::string::npos) << last;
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

TEST_F(OsascriptDialogs, TheProgressPanelStaysInReachAndKeepsItsDelegate) {
  auto box = showProgress("Scanning for Halcyonix...");
  ASSERT_TRUE(box.ok()) << box.failure().text;
  const std::string script = waitForCall().script;
  for (const char* setting : {"panel.hidesOnDeactivate = false;", "panel.floatingPanel = true;",
                              "var delegate = $.ScannerProgressDelegate.alloc.init;",
                              "panel.delegate = delegate;"}) {
    EXPECT_NE(script.find(setting), std::string::npos) << setting;
  }
  EXPECT_EQ(script.find("panel.delegate = $."), std::string::npos) << "a delegate nobody keeps";
}

TEST_F(OsascriptDialogs, EveryHelperWatchesAnInputThatOnlyTheScannerHolds) {
  ::setenv("OSASCRIPT_ANSWER", "ok", 1);
  showError("Error opening browser: x");
  ask({"Halcyonix found", "text", "", "", "Yes", "No"});
  auto box = showProgress("Scanning for Halcyonix...");
  ASSERT_TRUE(box.ok()) << box.failure().text;
  const auto all = calls();
  ASSERT_EQ(all.size(), 3u);
  for (const Call& call : all) {
    EXPECT_EQ(call.stdinKind, "pipe") << call.kind;
    EXPECT_NE(call.script.find("fileHandleWithStandardInput"), std::string::npos) << call.kind;
    EXPECT_NE(call.script.find("endWithTheScanner("), std::string::npos) << call.kind;
  }
  EXPECT_TRUE(running(all.back().pid)) << "the progress helper's input stays open while it runs";
}

// The stand-in's record of the announcement of `hint`, once it has come.
std::string announcementOf(const std::string& events, const std::string& hint) {
  const std::string wanted = "\"event\":\"announcement\",\"text\":\"" + hint + "\"";
  for (int i = 0; i < 500; ++i) {
    std::ifstream file(events);
    std::string line;
    while (std::getline(file, line)) {
      if (line.find(wanted) != std::string::npos) return line;
    }
    std::this_thread::sleep_for(20ms);
  }
  return "no announcement of " + hint;
}

TEST_F(OsascriptDialogs, EachHintIsShownUnderTheDescriptionAsDataAndAnnounced) {
  auto box = showProgress("Scanning for Halcyonix...");
  ASSERT_TRUE(box.ok()) << box.failure().text;
  const std::string script = waitForCall().script;
  const std::string longHint(300, 'w');
  for (const std::string& hint :
       {std::string("');$.system('id');//"), longHint,
        std::string("Turn it on in System Settings \u203A Privacy & Security \u203A Local Network."),
        std::string("short again")}) {
    box->setHint(hint);
    const std::string event = announcementOf(log() + ".events", hint);
    EXPECT_NE(event.find("\"texts\":[\"Scanning for Halcyonix...\",\"" + hint + "\"]"),
              std::string::npos) << event;
    EXPECT_NE(event.find("\"laidOut\":true"), std::string::npos) << event;
    EXPECT_NE(event.find("\"priority\":90"), std::string::npos) << event;
  }
  // Two lines in one: the box shows one line, never a line break of the text's.
  box->setHint("one\ntwo");
  EXPECT_NE(announcementOf(log() + ".events", "one two"), "no announcement of one two");
  EXPECT_EQ(calls().front().script, script) << "the hints changed no script";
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

// A reader for the stand-in's flat JSON objects, whose text is UTF-8 as is.
std::string parseString(const std::string& s, std::size_t& i) {
  std::string out;
  ++i;  // opening quote
  while (s[i] != '"') {
    if (s[i] != '\\') {
      out += s[i++];
      continue;
    }
    const char e = s[i + 1];
    i += 2;
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u':  // only control characters are escaped so
        out += static_cast<char>(std::stoul(s.substr(i, 4), nullptr, 16));
        i += 4;
        break;
      default: out += e;
    }
  }
  ++i;  // closing quote
  return out;
}

std::vector<Call> parseLog(const std::string& path) {
  std::vector<Call> calls;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    Call call;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] != '"') {
        ++i;
        continue;
      }
      const std::string key = parseString(line, i);
      i = line.find_first_not_of(": ", i);
      if (key == "argv") {
        ++i;  // [
        while (line[i] != ']') {
          if (line[i] == '"') {
            call.argv.push_back(parseString(line, i));
          } else {
            ++i;
          }
        }
        ++i;
      } else if (key == "pid") {
        call.pid = static_cast<pid_t>(std::stol(line.substr(i)));
        i = line.find_first_of(",}", i);
      } else {
        const std::string value = parseString(line, i);
        if (key == "kind") call.kind = value;
        if (key == "language") call.language = value;
        if (key == "script") call.script = value;
        if (key == "stdin") call.stdinKind = value;
      }
    }
    calls.push_back(call);
  }
  return calls;
}

}  // namespace
}  // namespace scanner::dialogs
