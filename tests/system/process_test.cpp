#include "system/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "system/unique_fd.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder with a script that records its arguments and descriptors, put on PATH.
class RunForAtMost : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("process-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    writeScript("recorder",
                "#!/bin/sh\n"
                "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.args\"\n"
                "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                "echo \"$streams\" > \"$0.streams\"\n"
                "sleep 1; echo done > \"$0.finished\"\n");
    oldPath_ = std::getenv("PATH");
    ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(dir_);
  }

  void writeScript(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    fs::permissions(dir_ / name, fs::perms::owner_all);
  }
  std::string readWhenThere(const std::string& name) {
    for (int i = 0; i < 100 && !fs::exists(dir_ / name); ++i) std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(50ms);  // let the writer finish the line
    std::stringstream text;
    text << std::ifstream(dir_ / name).rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::string oldPath_;
};

TEST_F(RunForAtMost, RunsTheCommandFromPathWithExactlyItsArgumentsAndReturnsAtTheBound) {
  const auto start = std::chrono::steady_clock::now();
  const auto ran = runForAtMost({"recorder", "http://192.168.1.20", "a b; $(x)"}, 200ms);
  ASSERT_TRUE(ran.ok()) << ran.failure().text;
  EXPECT_TRUE(ran->running);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms) << "it must not wait past the bound";

  EXPECT_EQ(readWhenThere("recorder.args"), "[http://192.168.1.20][a b; $(x)]");
  EXPECT_EQ(readWhenThere("recorder.streams"), "/dev/null\n/dev/null\n/dev/null\n");
  EXPECT_FALSE(fs::exists(dir_ / "recorder.finished"));
}

TEST_F(RunForAtMost, ReportsACommandThatCannotBeStarted) {
  writeScript("not-executable", "#!/bin/sh\n");
  fs::permissions(dir_ / "not-executable", fs::perms::owner_read | fs::perms::owner_write);

  const auto missing = runForAtMost({"no-such-opener-here", "http://10.0.0.7"}, 1s);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.failure().text, "exec: \"no-such-opener-here\": No such file or directory");

  const auto refused = runForAtMost({"not-executable", "http://10.0.0.7"}, 1s);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().text, "exec: \"not-executable\": Permission denied");
}

TEST_F(RunForAtMost, TellsHowTheCommandEndedWithinTheBound) {
  struct Case {
    const char* script;
    std::chrono::milliseconds bound;
    ProcessEnd expected;
  };
  for (const Case& c : {
           Case{"exit 0", 5s, {}},
           Case{"exit 3", 5s, {.number = 3}},
           Case{"kill -TERM $$", 5s, {.signalled = true, .number = SIGTERM}},
           Case{"kill -KILL $$", 5s, {.signalled = true, .number = SIGKILL}},
           Case{"sleep 3", 100ms, {.running = true}},
       }) {
    writeScript("ender", std::string("#!/bin/sh\n") + c.script + "\n");
    const auto ran = runForAtMost({"ender"}, c.bound);
    ASSERT_TRUE(ran.ok()) << c.script << ": " << ran.failure().text;
    EXPECT_EQ(ran->running, c.expected.running) << c.script;
    EXPECT_EQ(ran->signalled, c.expected.signalled) << c.script;
    EXPECT_EQ(ran->number, c.expected.number) << c.script;
  }
}

TEST_F(RunForAtMost, PassesTheEnvironmentWithItsChangesAndNothingElseChanged) {
  writeScript("env-recorder", "#!/bin/sh\nenv > \"$0.env.tmp\" && mv \"$0.env.tmp\" \"$0.env\"\n");
  ::setenv("SCANNER_TEST_KEPT", "as it was", 1);
  ::setenv("SCANNER_TEST_REPLACED", "old", 1);
  const auto environmentOf = [](const std::string& listing) {
    std::vector<std::string> lines;
    std::stringstream stream(listing);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };

  ASSERT_TRUE(runForAtMost({"env-recorder"}, 5s).ok());
  const auto unchanged = environmentOf(readWhenThere("env-recorder.env"));
  fs::remove(dir_ / "env-recorder.env");
  ASSERT_TRUE(
      runForAtMost({"env-recorder"}, 5s, {"SCANNER_TEST_ADDED=a=b c", "SCANNER_TEST_REPLACED=new"})
          .ok());
  const auto changed = environmentOf(readWhenThere("env-recorder.env"));
  ::unsetenv("SCANNER_TEST_KEPT");
  ::unsetenv("SCANNER_TEST_REPLACED");

  auto expected = unchanged;
  std::erase(expected, "SCANNER_TEST_REPLACED=old");
  expected.push_back("SCANNER_TEST_ADDED=a=b c");
  expected.push_back("SCANNER_TEST_REPLACED=new");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(changed, expected);
  EXPECT_NE(std::find(unchanged.begin(), unchanged.end(), "SCANNER_TEST_KEPT=as it was"),
            unchanged.end());
}

TEST_F(RunForAtMost, SpawnGivesTheProgramTheStreamsItIsGiven) {
  writeScript("echoer", "#!/bin/sh\nread line; echo \"out:$line\"; echo \"err:$line\" >&2\n");
  auto input = openPipe(false);
  auto output = openPipe(false);
  auto errors = openPipe(false);
  ASSERT_TRUE(input && output && errors);
  const auto pid = spawnProcess({"echoer"}, {.standardInput = input->readEnd.get(),
                                             .standardOutput = output->writeEnd.get(),
                                             .standardError = errors->writeEnd.get()});
  ASSERT_TRUE(pid.ok()) << pid.failure().text;
  input->readEnd.reset();
  output->writeEnd.reset();
  errors->writeEnd.reset();
  ASSERT_EQ(::write(input->writeEnd.get(), "hi\n", 3), 3);
  input->writeEnd.reset();
  const auto readAll = [](const UniqueFd& fd) {
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  };
  EXPECT_EQ(readAll(output->readEnd), "out:hi\n");
  EXPECT_EQ(readAll(errors->readEnd), "err:hi\n");
  int status = 0;
  ASSERT_EQ(::waitpid(pid.value(), &status, 0), pid.value());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace scanner
