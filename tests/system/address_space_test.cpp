#include "system/address_space.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include "system/in_child.h"

namespace scanner {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// The limits are set in a child, which the hard limit must let lift them.
class AddressSpaceLimit : public testing::Test {
 protected:
  void SetUp() override {
    rlimit address{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &address), 0);
    if (address.rlim_max != RLIM_INFINITY) GTEST_SKIP() << "the address space has a hard limit";
  }
};

TEST_F(AddressSpaceLimit, IsTheSoftLimitOnTheWholeAddressSpace) {
  EXPECT_EQ(inChild([] {
              const rlimit address{300 * kMiB, RLIM_INFINITY};
              if (::setrlimit(RLIMIT_AS, &address) != 0) return 2;
              return addressSpaceLimit() == 300 * kMiB ? 0 : 1;
            }),
            0);
}

TEST_F(AddressSpaceLimit, IsNothingWithoutALimitWhateverTheLimitOnData) {
  EXPECT_EQ(inChild([] {
              const rlimit address{RLIM_INFINITY, RLIM_INFINITY};
              const rlimit data{64 * kMiB, RLIM_INFINITY};
              if (::setrlimit(RLIMIT_AS, &address) != 0 || ::setrlimit(RLIMIT_DATA, &data) != 0) {
                return 2;
              }
              return addressSpaceLimit().has_value() ? 1 : 0;
            }),
            0);
}

}  // namespace
}  // namespace scanner
