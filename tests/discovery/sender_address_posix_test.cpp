#include "discovery/sync_socket.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

namespace scanner {
namespace {

TEST(SenderAddress, RefusesWhatIsNoIpv4Address) {
  sockaddr_storage none{};
  EXPECT_EQ(senderAddress(none, 0).failure().text, "<nil>");
  sockaddr_storage unixAddress{};
  unixAddress.ss_family = AF_UNIX;
  EXPECT_FALSE(senderAddress(unixAddress, sizeof(sockaddr_in)).ok());
}

}  // namespace
}  // namespace scanner
