// The sender of a datagram read as an IPv4 address, the same on every system.

#include "discovery/sync_socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "socket_api.h"  // the platform's: scanner/discovery/posix or windows

namespace scanner {
namespace {

struct SenderCase {
  const char* what;
  int family;
  std::size_t length;
  const char* expected;  // the address, or the failure's text
};

TEST(SenderAddress, ReadsIpv4SendersAndNamesWhatElseCame) {
  const std::string ipv6Text = "address of family " + std::to_string(AF_INET6);
  const std::string ipv4Text = "address of family " + std::to_string(AF_INET);
  const SenderCase cases[] = {
      {"no sender", AF_INET, 0, "<nil>"},
      {"an IPv4 sender", AF_INET, sizeof(sockaddr_in), "192.168.1.20"},
      {"an IPv6 sender", AF_INET6, sizeof(sockaddr_in6), ipv6Text.c_str()},
      {"an IPv4 family cut short", AF_INET, sizeof(sockaddr_in) - 1, ipv4Text.c_str()},
  };
  for (const SenderCase& c : cases) {
    sockaddr_storage storage{};
    sockaddr_in address{};
    address.sin_family = static_cast<decltype(address.sin_family)>(c.family);
    const unsigned char bytes[] = {192, 168, 1, 20};
    std::memcpy(&address.sin_addr, bytes, sizeof bytes);
    std::memcpy(&storage, &address, sizeof address);

    const auto sender = senderAddress(storage, c.length);
    const std::string got = sender ? dottedDecimal(sender.value()) : sender.failure().text;
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace scanner
