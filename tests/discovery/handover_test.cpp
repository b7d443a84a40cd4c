#include "discovery/handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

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
    auto pipe = openPipe(/*nonBlocking=*/false);
    ASSERT_TRUE(pipe.ok());
    other_ = std::move(pipe.value());
  }
  void fireOther() { ASSERT_EQ(::write(other_.writeEnd.get(), "x", 1), 1); }

  std::unique_ptr<Handover> handover_ = newHandover();
  Pipe other_;
};

TEST_F(WaitForEither, WakesForARecordPutWhileWaiting) {
  std::thread putter([&] {
    std::this_thread::sleep_for(50ms);
    handover_->put(kLab3);
  });
  const auto woken = waitForEither(*handover_, other_.readEnd.get());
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
  const auto woken = waitForEither(*handover_, other_.readEnd.get());
  firer.join();
  ASSERT_TRUE(woken.ok());
  EXPECT_EQ(woken.value(), Woken::Other);
}

TEST_F(WaitForEither, FindsARecordPutBeforeTheWaitBegan) {
  std::thread putter([&] { handover_->put(kLab3); });
  std::this_thread::sleep_for(50ms);  // the record now waits in the hand-over
  const auto woken = waitForEither(*handover_, other_.readEnd.get());
  ASSERT_TRUE(woken.ok());
  EXPECT_EQ(woken.value(), Woken::Record);
  EXPECT_EQ(handover_->take().licenseName, "Lab 3");
  putter.join();
}

TEST_F(WaitForEither, ReadinessEndsOnceTheRecordIsTaken) {
  std::thread putter([&] { handover_->put(kLab3); });
  ASSERT_EQ(waitForEither(*handover_, other_.readEnd.get()).value(), Woken::Record);
  handover_->take();
  putter.join();
  fireOther();
  EXPECT_EQ(waitForEither(*handover_, other_.readEnd.get()).value(), Woken::Other);
}

}  // namespace
}  // namespace scanner
