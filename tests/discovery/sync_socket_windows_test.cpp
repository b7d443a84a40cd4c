// The Windows sync socket's own promises: a close that meets a read, long
// datagrams cut rather than refused, and a port no other program can share.

#include "discovery/sync_socket.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <array>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "discovery/socket_test_support.h"

namespace scanner {
namespace {

using namespace std::chrono_literals;

const Ipv4Address kLoopback{{127, 0, 0, 1}};

SyncSocket openOnLoopback() {
  auto socket = SyncSocket::open(0, kLoopback);
  EXPECT_TRUE(socket.ok()) << socket.failure().text;
  return std::move(socket.value());
}

TEST(WindowsSyncSocket, CloseEndsAReadOnAnotherThread) {
  SyncSocket socket = openOnLoopback();
  auto read = std::async(std::launch::async, [&] {
    std::array<std::byte, 64> buffer;
    return socket.receive(buffer);
  });
  ASSERT_EQ(read.wait_for(200ms), std::future_status::timeout) << "the read must wait";
  socket.close();
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
  const Received received = read.get();
  EXPECT_TRUE(received.closed);
  EXPECT_LT(received.count, 0);

  std::array<std::byte, 64> buffer;
  EXPECT_TRUE(socket.receive(buffer).closed) << "reads after the close fail at once";
}

TEST(WindowsSyncSocket, ALongDatagramIsCutNotRefused) {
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
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), 1024),
            std::string(1024, 'x'));

  // The rest of the long one is gone: the next read is the next datagram.
  const Received next = socket.receive(buffer);
  ASSERT_EQ(next.count, 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), 7), "LN=next");
}

TEST(WindowsSyncSocket, NoOtherSocketCanShareThePort) {
  SyncSocket socket = openOnLoopback();
  const SOCKET other = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(other, INVALID_SOCKET);
  const BOOL reuse = TRUE;
  ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
               sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = ::htons(socket.port());
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  EXPECT_NE(::bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << "a socket that asks to share the port must not get it";
  ::closesocket(other);
}

}  // namespace
}  // namespace scanner
