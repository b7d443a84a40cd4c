#include "discovery/sender.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

struct SenderCase {
  Ipv4Address sender;
  bool accepted;
};

void PrintTo(const SenderCase& c, std::ostream* os) { *os << dottedDecimal(c.sender); }

class Sender : public testing::TestWithParam<SenderCase> {};

TEST_P(Sender, OnlyOrdinaryUnicastAddressesCanSendBroadcasts) {
  EXPECT_EQ(canSendBroadcasts(GetParam().sender), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sender,
    testing::Values(
        // "This network": an unconfigured host's source, the wildcard.
        SenderCase{{{0, 0, 0, 0}}, false}, SenderCase{{{0, 0, 0, 1}}, false},
        SenderCase{{{0, 255, 255, 255}}, false},
        // Multicast.
        SenderCase{{{224, 0, 0, 0}}, false}, SenderCase{{{224, 0, 0, 251}}, false},
        SenderCase{{{239, 255, 255, 255}}, false},
        // Reserved, and the limited broadcast at its end.
        SenderCase{{{240, 0, 0, 0}}, false}, SenderCase{{{254, 1, 2, 3}}, false},
        SenderCase{{{255, 255, 255, 255}}, false},
        // Ordinary senders at the edges of the blocks, loopback and private ones.
        SenderCase{{{1, 0, 0, 0}}, true}, SenderCase{{{10, 213, 7, 2}}, true},
        SenderCase{{{127, 0, 0, 1}}, true}, SenderCase{{{127, 255, 255, 254}}, true},
        SenderCase{{{169, 254, 1, 1}}, true}, SenderCase{{{192, 168, 1, 20}}, true},
        SenderCase{{{223, 255, 255, 255}}, true}),
    [](const auto& info) {
      std::string name = dottedDecimal(info.param.sender);
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

}  // namespace
}  // namespace scanner
