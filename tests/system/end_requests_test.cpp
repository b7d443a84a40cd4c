#include "system/end_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "system/in_child.h"

namespace scanner {
namespace {

constexpr int kEndedOnRequest = 7;

class EndRequests : public testing::TestWithParam<int> {};

TEST_P(EndRequests, RunTheHandlerInsteadOfEndingTheProcessBySignal) {
  const int request = GetParam();
  const int status = waitStatusOfChild([request] {
    if (catchEndRequests() || watchEndRequests([] { std::_Exit(kEndedOnRequest); })) return 2;
    // A thread started later catches it too, so that it cannot end the
    // process there by the default action.
    std::thread later([] { std::this_thread::sleep_for(std::chrono::seconds(30)); });
    later.detach();
    ::kill(::getpid(), request);  // to the process, as kill(1) sends it
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 3;  // the request never arrived
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kEndedOnRequest);
}

TEST_P(EndRequests, ARequestCaughtBeforeTheWatchStartsIsNotLost) {
  const int request = GetParam();
  const int status = waitStatusOfChild([request] {
    if (catchEndRequests()) return 2;
    ::kill(::getpid(), request);
    if (watchEndRequests([] { std::_Exit(kEndedOnRequest); })) return 2;
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 3;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kEndedOnRequest);
}

TEST_P(EndRequests, AreBlockedInNoThreadNorInWhatAThreadStarts) {
  const int request = GetParam();
  const int status = waitStatusOfChild([request] {
    if (catchEndRequests() || watchEndRequests([] { std::_Exit(kEndedOnRequest); })) return 2;
    int blocked = 0;
    std::thread later([request, &blocked] {
      sigset_t mask;
      ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      blocked = sigismember(&mask, request);
    });
    later.join();
    sigset_t mask;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return blocked || sigismember(&mask, request) ? 4 : 0;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "blocked in a thread";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndRequests, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                           switch (info.param) {
                             case SIGTERM: return "SIGTERM";
                             case SIGINT: return "SIGINT";
                             default: return "SIGHUP";
                           }
                         });

}  // namespace
}  // namespace scanner
