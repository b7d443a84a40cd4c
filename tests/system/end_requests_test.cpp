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
    if (watchEndRequests([] { std::_Exit(kEndedOnRequest); })) return 2;
    // A thread started later holds the request back too, so that it cannot
    // end the process there by the default action.
    std::thread later([] { std::this_thread::sleep_for(std::chrono::seconds(30)); });
    later.detach();
    ::kill(::getpid(), request);  // to the process, as kill(1) sends it
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 3;  // the request never arrived
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kEndedOnRequest);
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
