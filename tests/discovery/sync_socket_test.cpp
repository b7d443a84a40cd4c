// The sync socket's promises on every system: a close that meets reads on
// other threads, long datagrams cut rather than refused, moves that hand the
// socket on, one holder per port, and nothing inherited by programs we start.

#include "discovery/sync_socket.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "discovery/socket_test_support.h"

namespace scanner {
namespace {

using namespace std::chrono_literals;

const Ipv4Address kLoopback{{127, 0, 0, 1}};

SyncSocket openOnLoopback(std::uint16_t port = 0) {
  auto socket = SyncSocket::open(port, kLoopback);
  EXPECT_TRUE(socket.ok()) << socket.failure().text;
  return std::move(socket.value());
}

std::string text(const std::array<std::byte, 1024>& buffer, long count) {
  return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(count));
}

TEST(SyncSocket, CloseEndsEveryReadOnOtherThreads) {
  SyncSocket socket = openOnLoopback();
  std::vector<std::future<Received>> reads;
  for (int i = 0; i < 2; ++i) {
    reads.push_back(std::async(std::launch::async, [&] {
      std::array<std::byte, 64> buffer;
      return socket.receive(buffer);
    }));
  }
  for (auto& read : reads) {
    ASSERT_EQ(read.wait_for(200ms), std::future_status::timeout) << "the reads must wait";
  }
  socket.close();
  for (auto& read : reads) {
    ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
    const Received received = read.get();
    EXPECT_TRUE(received.closed);
    EXPECT_LT(received.count, 0);
  }
  EXPECT_EQ(socket.native(), -1);
  std::array<std::byte, 64> buffer;
  EXPECT_TRUE(socket.receive(buffer).closed) << "reads after the close fail at once";
}

TEST(SyncSocket, ALongDatagramIsCutNotRefused) {
  SyncSocket socket = openOnLoopback();
  auto sender = SyncSocket::open(0, Ipv4Address{{127, 0, 0, 7}});
  ASSERT_TRUE(sender.ok());
  ASSERT_FALSE(sendDatagram(sender.value(), socket.port(), std::string(1500, 'x')));
  ASSERT_FALSE(sendDatagram(sender.value(), socket.port(), "LN=next"));

  std::array<std::byte, 1024> buffer;
  const Received cut = socket.receive(buffer);
  EXPECT_EQ(cut.count, 1024);
  ASSERT_TRUE(cut.sender.ok()) << cut.sender.failure().text;
  EXPECT_EQ(cut.sender.value(), loopbackSource(Ipv4Address{{127, 0, 0, 7}}));
  EXPECT_EQ(text(buffer, 1024), std::string(1024, 'x'));

  // The rest of the long one is gone: the next read is the next datagram.
  const Received next = socket.receive(buffer);
  ASSERT_EQ(next.count, 7);
  EXPECT_EQ(text(buffer, 7), "LN=next");
}

TEST(SyncSocket, AMoveHandsTheSocketOnAndAnAssignmentClosesTheOneReplaced) {
  SyncSocket first = openOnLoopback();
  const std::uint16_t port = first.port();
  SyncSocket moved(std::move(first));
  std::array<std::byte, 1024> buffer;
  EXPECT_TRUE(first.receive(buffer).closed) << "the socket moved from holds nothing";
  EXPECT_EQ(first.native(), -1);
  first.close();  // and closing it changes nothing

  SyncSocket replaced = openOnLoopback();
  const std::uint16_t replacedPort = replaced.port();
  replaced = std::move(moved);
  EXPECT_EQ(replaced.port(), port);
  auto sender = SyncSocket::open(0, kLoopback);
  ASSERT_TRUE(sender.ok());
  ASSERT_FALSE(sendDatagram(sender.value(), port, "LN=moved"));
  const Received received = replaced.receive(buffer);
  ASSERT_EQ(received.count, 8);
  EXPECT_EQ(text(buffer, 8), "LN=moved");

  // The socket assigned over was closed: its port is free again.
  EXPECT_TRUE(SyncSocket::open(replacedPort, kLoopback).ok());
}

TEST(SyncSocket, SecondOpenOfAHeldPortFailsWithTheSystemsText) {
  SyncSocket first = openOnLoopback();
  auto second = SyncSocket::open(first.port());
  ASSERT_FALSE(second.ok());
  EXPECT_NE(second.failure().text.find(addressInUseText()), std::string::npos)
      << second.failure().text;
}

TEST(SyncSocket, IsNotInheritedByProgramsWeStart) {
  EXPECT_FALSE(isInheritable(openOnLoopback()));
}

}  // namespace
}  // namespace scanner
