// The Windows system pieces: the message table's texts, UTF-8 and UTF-16,
// the ready signal as an event, and waiting on two events at once.

#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "system/failure.h"
#include "system/ready_signal.h"
#include "system/wait.h"
#include "system/wide_text.h"

namespace scanner {
namespace {

using namespace std::chrono_literals;

TEST(ErrorText, IsTheSystemsMessageWithoutTheLineBreak) {
  const std::string text = errorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
  EXPECT_EQ(text, narrow(widen(text)));
}

TEST(ErrorText, IsWordsForTheSocketErrorsTheProgramCanMeet) {
  for (const int err : {WSAEADDRINUSE, WSAEACCES, WSAEADDRNOTAVAIL, WSAENETDOWN, WSAENETUNREACH}) {
    const std::string text = errorText(err);
    EXPECT_FALSE(text.empty()) << err;
    EXPECT_EQ(text.find(std::to_string(err)), std::string::npos) << err << ": " << text;
  }
}

TEST(ErrorText, NamesTheNumberTheSystemHasNoTextFor) {
  EXPECT_EQ(errorText(44813807), "error 44813807");
}

TEST(WideText, ReplacesEveryInvalidByteAndKeepsTheRest) {
  EXPECT_EQ(widen("Lab \xE2\x82\xAC 3"), L"Lab \u20AC 3");
  EXPECT_EQ(widen("a\xFF" "b"), L"a\uFFFDb");
  EXPECT_EQ(narrow(L"Lab \u20AC \U0001F600"), "Lab \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(widen(""), L"");
}

TEST(ReadySignal, IsAnEventThatIsSetExactlyWhileRaised) {
  auto signal = ReadySignal::create();
  ASSERT_TRUE(signal.ok()) << signal.failure().text;
  const HANDLE event = reinterpret_cast<HANDLE>(signal->waitable().native);
  EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  signal->raise();
  signal->raise();
  EXPECT_EQ(::WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(::WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "waiting does not lower it";
  signal->lower();
  EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  DWORD flags = 0;
  ASSERT_TRUE(::GetHandleInformation(event, &flags));
  EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << "programs we start must not inherit it";
}

TEST(WaitForEither, NamesTheSourceThatWasSignalled) {
  auto first = ReadySignal::create();
  auto second = ReadySignal::create();
  ASSERT_TRUE(first.ok() && second.ok());
  std::thread raiser([&] {
    std::this_thread::sleep_for(50ms);
    second->raise();
  });
  const auto woken = waitForEither(first->waitable(), second->waitable());
  raiser.join();
  ASSERT_TRUE(woken.ok()) << woken.failure().text;
  EXPECT_EQ(woken.value(), Ready::Second);
  first->raise();
  EXPECT_EQ(waitForEither(first->waitable(), second->waitable()).value(), Ready::First);
}

TEST(WaitForEither, FailsWithTheSystemsTextOnAHandleThatIsNone) {
  const auto woken = waitForEither(Waitable{0}, Waitable{0});
  ASSERT_FALSE(woken.ok());
  EXPECT_EQ(woken.failure().text.rfind("WaitForMultipleObjects: ", 0), 0u) << woken.failure().text;
}

}  // namespace
}  // namespace scanner
