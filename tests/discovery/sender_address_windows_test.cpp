#include "discovery/sync_socket.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace scanner {
namespace {

TEST(SenderAddress, RefusesWhatIsNoIpv4Address) {
  sockaddr_storage none{};
  EXPECT_EQ(senderAddress(none, 0).failure().text, "<nil>");
  sockaddr_storage ipv6Address{};
  ipv6Address.ss_family = AF_INET6;
  EXPECT_FALSE(senderAddress(ipv6Address, sizeof(sockaddr_in6)).ok());
}

TEST(SenderAddress, ReadsAnIpv4Sender) {
  sockaddr_storage storage{};
  auto& address = reinterpret_cast<sockaddr_in&>(storage);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ::htonl(0xC0A80114);  // 192.168.1.20
  const auto sender = senderAddress(storage, sizeof(sockaddr_in));
  ASSERT_TRUE(sender.ok());
  EXPECT_EQ(dottedDecimal(sender.value()), "192.168.1.20");
}

}  // namespace
}  // namespace scanner
