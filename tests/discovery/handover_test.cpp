#include "discovery/handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace scanner {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<Handover> newHandover() {
  auto handover = Handover::create();
  EXPECT_TRUE(handover.ok());
  return std::move(handover.value());
}

const syncMessage kLab3{Ipv4Address{{192, 168, 1, 20}}, "Lab 3"};

TEST(Handover, PutBlocksUntilTheRecordIsTaken) {
  auto handover = newHandover();
  std::atomic<bool> putReturned = false;
  std::thread putter([&] {
    handover->put(kLab3);
    putReturned = true;
  });

  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(putReturned) << "a rendezvous has no room to leave the record in";

  const syncMessage taken = handover->take();
  putter.join();
  EXPECT_TRUE(putReturned);
  EXPECT_EQ(taken.address, kLab3.address);
  EXPECT_EQ(taken.licenseName, "Lab 3");
}

TEST(Handover, TakeBlocksUntilARecordIsPut) {
  auto handover = newHandover();
  std::atomic<bool> taken = false;
  std::thread taker([&] {
    EXPECT_EQ(handover->take().licenseName, "Lab 3");
    taken = true;
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(taken);
  handover->put(kLab3);
  taker.join();
  EXPECT_TRUE(taken);
}

class WaitForEither : public testing::Test {
 protected:
  void SetUp() override {
    auto signal = ReadySignal::create();
    ASSERT_TRUE(signal.ok());
    other_ = std::make_unique<ReadySignal>(std::move(signal.value()));
  }
  void fireOther() { other_->raise(); }
  Waitable other() const { return other_->waitable(); }

  std::unique_ptr<Handover> handover_ = newHandover();
  std::unique_ptr<ReadySignal> other_;
};

TEST_F(WaitForEither, WakesForARecordPutWhileWaiting) {
  std::thread putter([&] {
    std::this_thread::sleep_for(50ms);
    handover_->put(kLab3);
  });
  const auto woken = waitForEither(*handover_, other());
  ASSERT_TRUE(woken.ok());
  EXPECT_EQ(woken.value(), Woken::Record);
  EXPECT_EQ(handover_->take().licenseName, "Lab 3");
  putter.join();
}

TEST_F(WaitForEither, WakesForTheOtherEventWhileNoRecordComes) {
  std::thread firer([&] {
    std::this_thread::sleep_for(50ms);
    fireOther();
  });
  const auto woken = waitForEither(*handover_, other());
  firer.join();
  ASSERT_TRUE(woken.ok());
  EXPECT_EQ(woken.value(), Woken::Other);
}

TEST_F(WaitForEither, FindsARecordPutBeforeTheWaitBegan) {
  std::thread putter([&] { handover_->put(kLab3); });
  std::this_thread::sleep_for(50ms);  // the record now waits in the hand-over
  const auto woken = waitForEither(*handover_, other());
  ASSERT_TRUE(woken.ok());
  EXPECT_EQ(woken.value(), Woken::Record);
  EXPECT_EQ(handover_->take().licenseName, "Lab 3");
  putter.join();
}

TEST_F(WaitForEither, ReadinessEndsOnceTheRecordIsTaken) {
  std::thread putter([&] { handover_->put(kLab3); });
  ASSERT_EQ(waitForEither(*handover_, other()).value(), Woken::Record);
  handover_->take();
  putter.join();
  fireOther();
  EXPECT_EQ(waitForEither(*handover_, other()).value(), Woken::Other);
}

}  // namespace
}  // namespace scanner
