// The Windows sync socket's own promise: a port that no other program can
// share, not even one that asks to.

#include "discovery/sync_socket.h"

#include <gtest/gtest.h>

#include <winsock2.h>

namespace scanner {
namespace {

const Ipv4Address kLoopback{{127, 0, 0, 1}};

SyncSocket openOnLoopback() {
  auto socket = SyncSocket::open(0, kLoopback);
  EXPECT_TRUE(socket.ok()) << socket.failure().text;
  return std::move(socket.value());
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
