#include "diagnosis/port_list.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

TEST(PortListCovers, ReadsSinglePortsRangesListsAndWildcards) {
  struct Case {
    const char* list;
    std::uint16_t port;
    bool covers;
  };
  const Case cases[] = {
      {"38733", 38733, true},
      {"38734", 38733, false},
      {"38000-39000", 38733, true},
      {"38733-38733", 38733, true},
      {"38734-39000", 38733, false},
      {"80,443,38733", 38733, true},
      {"80,443", 38733, false},
      {"80, 38000 - 39000 ", 38733, true},
      {"*", 38733, true},
      {"Any", 38733, true},
      {" * ", 1, true},
      {"", 38733, false},
      {"abc", 38733, false},
      {"38733x", 38733, false},
      {"38733-", 38733, false},
      {"-38733", 38733, false},
      {"70000", 38733, false},
      {"38000-70000", 38733, false},
      {",,38733", 38733, true},
      {"0", 0, true},
      {"0-1", 1, true},
      {"65535", 65535, true},
      {"65534-65535", 65535, true},
      {"65536", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(portListCovers(c.list, c.port), c.covers) << '"' << c.list << "\" " << c.port;
  }
}

}  // namespace
}  // namespace scanner
