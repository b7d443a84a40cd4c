#include "discovery/listener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "discovery/socket_test_support.h"

namespace scanner {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

const Ipv4Address kLoopback{{127, 0, 0, 1}};

// Sends one datagram from `from` (any loopback address) to `port` on 127.0.0.1.
void sendFrom(Ipv4Address from, std::uint16_t port, const std::string& payload) {
  auto sender = SyncSocket::open(0, from);
  ASSERT_TRUE(sender.ok()) << sender.failure().text;
  const auto sent = sendDatagram(sender.value(), port, payload);
  ASSERT_FALSE(sent) << sent->text;
}

// A listener on its own loopback socket, run on a thread as the scan flow runs it.
class Listener : public testing::Test {
 protected:
  void SetUp() override {
    auto socket = SyncSocket::open(0, kLoopback);
    ASSERT_TRUE(socket.ok()) << socket.failure().text;
    socket_.emplace(std::move(socket.value()));
    auto handover = Handover::create();
    ASSERT_TRUE(handover.ok());
    handover_ = std::move(handover.value());
  }
  void TearDown() override {
    if (thread_.joinable()) thread_.join();
  }

  void start() {
    thread_ = std::thread([this] {
      listen(*socket_, *handover_, [this](const std::string&) { ++errorBoxes_; });
    });
  }
  void send(const std::string& payload, Ipv4Address from = kLoopback) {
    sendFrom(from, socket_->port(), payload);
  }
  syncMessage takeDiscovery() {
    syncMessage message = handover_->take();
    thread_.join();
    return message;
  }

  std::optional<SyncSocket> socket_;
  std::unique_ptr<Handover> handover_;
  std::thread thread_;
  std::atomic<int> errorBoxes_ = 0;
};

TEST_F(Listener, HandsOverTheFirstNonEmptyDatagramAndReadsNoFurther) {
  start();
  send("");
  send("", Ipv4Address{{127, 0, 0, 9}});
  send("LN=first\n", Ipv4Address{{127, 0, 0, 5}});
  send("LN=second\n", Ipv4Address{{127, 0, 0, 6}});

  const syncMessage found = takeDiscovery();
  EXPECT_EQ(found.licenseName, "first");
  EXPECT_EQ(found.address, loopbackSource(Ipv4Address{{127, 0, 0, 5}}));
  EXPECT_EQ(errorBoxes_, 0);

  // The listener has ended; the second instance's datagram was never read.
  std::array<std::byte, 64> buffer;
  const Received left = socket_->receive(buffer);
  ASSERT_GT(left.count, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), left.count), "LN=second\n");
}

TEST_F(Listener, TakesTheAddressFromTheSenderNotFromThePayload) {
  start();
  send("IP=10.9.8.7\nLN=Lab 3\nADDR=192.168.1.20", Ipv4Address{{127, 0, 0, 5}});
  const syncMessage found = takeDiscovery();
  EXPECT_EQ(found.address, loopbackSource(Ipv4Address{{127, 0, 0, 5}}));
  EXPECT_EQ(found.licenseName, "Lab 3");
}

TEST_F(Listener, AnyNonEmptyPayloadIsADiscovery) {
  start();
  send("hello");
  EXPECT_EQ(takeDiscovery().licenseName, "<unknown>");
}

struct LongDatagram {
  const char* what;
  std::size_t nameStartsAt;  // byte offset of "LN=" in a 1500-byte datagram
  std::string expectedName;
};

void PrintTo(const LongDatagram& c, std::ostream* os) { *os << c.what; }

class ListenerCutsLongDatagrams : public Listener,
                                  public testing::WithParamInterface<LongDatagram> {};

TEST_P(ListenerCutsLongDatagrams, ParsesOnlyTheFirst1024Bytes) {
  const LongDatagram& c = GetParam();
  std::string payload(c.nameStartsAt - 1, 'p');
  payload += "\nLN=";
  payload += std::string(1500 - payload.size(), 'n');
  ASSERT_EQ(payload.size(), 1500u);

  start();
  send(payload);
  EXPECT_EQ(takeDiscovery().licenseName, c.expectedName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListenerCutsLongDatagrams,
    testing::Values(LongDatagram{"name_after_the_cut", 1100, "<unknown>"},
                    LongDatagram{"name_across_the_cut", 1000, std::string(1024 - 1003, 'n')},
                    LongDatagram{"key_cut_in_half", 1023, "<unknown>"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Listener, PassesOverFailedReadsSilently) {
  // Reads that time out fail without data, again and again, until a datagram comes.
  if (!makeReadsTimeOut(*socket_)) GTEST_SKIP() << "reads here wait without time limit";
  start();
  std::this_thread::sleep_for(200ms);
  send("LN=late");
  EXPECT_EQ(takeDiscovery().licenseName, "late");
  EXPECT_EQ(errorBoxes_, 0);
}

TEST_F(Listener, EndsWhenTheSocketIsClosedUnderItsRead) {
  start();
  std::this_thread::sleep_for(50ms);  // the listener is now waiting in its read
  socket_->close();                   // the scan flow's end of the run
  thread_.join();                     // returns: the read saw the close
  EXPECT_EQ(socket_->native(), -1);
  std::array<std::byte, 8> buffer;
  EXPECT_TRUE(socket_->receive(buffer).closed);
  socket_->close();  // a second close changes nothing
  EXPECT_EQ(errorBoxes_, 0);
}

TEST(SyncSocket, SecondOpenOfAHeldPortFailsWithTheSystemsText) {
  auto first = SyncSocket::open(0, kLoopback);
  ASSERT_TRUE(first.ok());
  auto second = SyncSocket::open(first->port());
  ASSERT_FALSE(second.ok());
  EXPECT_NE(second.failure().text.find(addressInUseText()), std::string::npos)
      << second.failure().text;
}

TEST(SyncSocket, IsNotInheritedByProgramsWeStart) {
  auto socket = SyncSocket::open(0, kLoopback);
  ASSERT_TRUE(socket.ok());
  EXPECT_FALSE(isInheritable(socket.value()));
}

}  // namespace
}  // namespace scanner
