#include "discovery/sync_message.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

TEST(DottedDecimal, WritesFourDecimalsWithoutLeadingZerosOrPort) {
  EXPECT_EQ(dottedDecimal(Ipv4Address{{192, 168, 1, 20}}), "192.168.1.20");
  EXPECT_EQ(dottedDecimal(Ipv4Address{{10, 0, 0, 7}}), "10.0.0.7");
  EXPECT_EQ(dottedDecimal(Ipv4Address{{0, 0, 0, 0}}), "0.0.0.0");
  EXPECT_EQ(dottedDecimal(Ipv4Address{{255, 255, 255, 255}}), "255.255.255.255");
}

}  // namespace
}  // namespace scanner
