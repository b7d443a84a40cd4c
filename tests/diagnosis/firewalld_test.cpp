#include "diagnosis/firewalld.h"

#include <gtest/gtest.h>

namespace scanner {
namespace {

FirewalldZone zone(const char* name, const char* target, std::vector<std::string> services,
                   std::vector<std::string> ports) {
  return {name, target, std::move(services), std::move(ports)};
}

TEST(FirewalldLetsSyncIn, TakesTheServiceThePortARangeOrAnAcceptingZone) {
  const auto publicZone = zone("public", "default", {"ssh", "dhcpv6-client"}, {});
  struct Case {
    const char* name;
    FirewalldView view;
    bool lets;
  };
  const Case cases[] = {
      {"no zones", {}, false},
      {"the default zone only, as installed", {{publicZone}}, false},
      {"the scanner's service", {{zone("home", "default", {"halcyonix-scanner"}, {})}}, true},
      {"the port", {{zone("home", "default", {}, {"38733/udp"})}}, true},
      {"a range holding the port", {{zone("home", "default", {}, {"38000-39000/udp"})}}, true},
      {"the port for TCP only", {{zone("home", "default", {}, {"38733/tcp"})}}, false},
      {"another port", {{zone("home", "default", {}, {"38734/udp", "5353/udp"})}}, false},
      {"a zone that accepts everything", {{zone("trusted", "ACCEPT", {}, {})}}, true},
      {"a zone that drops everything", {{zone("drop", "DROP", {}, {})}}, false},
      {"one of two active zones lets it in",
       {{publicZone, zone("home", "default", {"halcyonix-scanner"}, {})}}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firewalldLetsSyncIn(c.view), c.lets) << c.name;
  }
}

}  // namespace
}  // namespace scanner
