#include "discovery/listener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// A read of the script: what it returns, and the datagram it puts in the buffer.
struct ScriptedRead {
  Received received;
  std::string payload;
};

Received failedRead(bool interrupted) {
  Received received;
  received.count = -1;
  received.interrupted = interrupted;
  return received;
}

ScriptedRead datagram(std::string payload, Expected<Ipv4Address> sender) {
  Received received;
  received.count = static_cast<long>(payload.size());
  received.sender = std::move(sender);
  return {std::move(received), std::move(payload)};
}

// The listener run on a thread against `script`, one read after another;
// once the script is done, every further read says the socket is closed.
struct ScriptedListener {
  explicit ScriptedListener(std::vector<ScriptedRead> script) : script_(std::move(script)) {
    auto created = Handover::create();
    EXPECT_TRUE(created.ok());
    handover = std::move(created.value());
    thread = std::thread([this] {
      listen(
          [this](std::span<std::byte> buffer) {
            readTimes.push_back(std::chrono::steady_clock::now());
            if (next_ == script_.size()) {
              Received closed;
              closed.closed = true;
              return closed;
            }
            const ScriptedRead& read = script_[next_++];
            std::memcpy(buffer.data(), read.payload.data(), read.payload.size());
            return read.received;
          },
          *handover, [this](const std::string& text) { errorBoxes.push_back(text); },
          [this] { ++heard; });
    });
  }
  ~ScriptedListener() {
    if (thread.joinable()) thread.join();
  }

  std::unique_ptr<Handover> handover;
  std::thread thread;
  // Read by the test once the thread has handed over or ended.
  std::vector<std::chrono::steady_clock::time_point> readTimes;
  std::vector<std::string> errorBoxes;
  int heard = 0;

 private:
  std::vector<ScriptedRead> script_;
  std::size_t next_ = 0;
};

TEST(ListenerReads, PassFailedInterruptedAndEmptyReadsSilentlyPausingOnlyAfterFailures) {
  ScriptedListener listener({{failedRead(false), ""},
                             {failedRead(true), ""},
                             datagram("", kLoopback),
                             {failedRead(false), ""},
                             datagram("LN=late", Ipv4Address{{127, 0, 0, 5}})});
  const syncMessage found = listener.handover->take();
  listener.thread.join();
  EXPECT_EQ(found.licenseName, "late");
  EXPECT_EQ(found.address, (Ipv4Address{{127, 0, 0, 5}}));
  EXPECT_TRUE(listener.errorBoxes.empty());
  EXPECT_EQ(listener.heard, 2) << "the empty datagram and the discovery";
  ASSERT_EQ(listener.readTimes.size(), 5u);
  // A read that failed (not by a signal) is followed by a pause, so that a
  // socket failing every read cannot keep a core busy.
  for (const std::size_t failed : {0u, 3u}) {
    EXPECT_GE(listener.readTimes[failed + 1] - listener.readTimes[failed], 15ms) << failed;
  }
}

TEST(ListenerReads, GoOnAtOnceAfterInterruptedReadsAndEmptyDatagrams) {
  // Fifty of each: a pause of even a few milliseconds after either would add
  // up to far more than the bound, which a loaded machine stays well within.
  std::vector<ScriptedRead> script;
  for (int i = 0; i < 50; ++i) {
    script.push_back({failedRead(true), ""});
    script.push_back(datagram("", kLoopback));
  }
  script.push_back(datagram("LN=late", kLoopback));
  ScriptedListener listener(std::move(script));
  const syncMessage found = listener.handover->take();
  listener.thread.join();
  EXPECT_EQ(found.licenseName, "late");
  ASSERT_EQ(listener.readTimes.size(), 101u);
  EXPECT_LT(listener.readTimes.back() - listener.readTimes.front(), 250ms);
}

TEST(ListenerReads, ReportASenderThatIsNoIpv4AddressAndEndWhenTheSocketCloses) {
  ScriptedListener listener({datagram("LN=odd", Failure{"[::1]:38733"}),
                             datagram("LN=nowhere", Ipv4Address{{0, 0, 0, 0}})});
  listener.thread.join();  // ends with the closed socket, nothing handed over
  EXPECT_EQ(listener.errorBoxes,
            std::vector<std::string>{"Failed to get remote IP of sync message from [::1]:38733"});
  EXPECT_EQ(listener.heard, 2);
  EXPECT_EQ(listener.readTimes.size(), 3u);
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

}  // namespace
}  // namespace scanner
