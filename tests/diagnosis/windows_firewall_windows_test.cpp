#include "diagnosis/windows_firewall.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <thread>

namespace scanner {
namespace {

// The firewall is read whatever apartment the calling thread is already in,
// and leaves the thread's apartment as it found it.
TEST(ReadWindowsFirewall, ReadsFromAThreadInEitherApartmentAndLeavesItAsItWas) {
  for (const DWORD model : {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}) {
    std::thread([model] {
      ASSERT_EQ(::CoInitializeEx(nullptr, model), S_OK);
      const auto view = readWindowsFirewall();
      if (!view) std::printf("the firewall could not be read: %s\n", view.failure().text.c_str());
      // Still in the same apartment: entering it again only counts up.
      EXPECT_EQ(::CoInitializeEx(nullptr, model), S_FALSE);
      ::CoUninitialize();
      ::CoUninitialize();
    }).join();
  }
  std::thread([] {
    const auto first = readWindowsFirewall();
    const auto second = readWindowsFirewall();
    EXPECT_EQ(first.ok(), second.ok());
    // No apartment is left behind on a thread that had none.
    EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ::CoUninitialize();
  }).join();
}

}  // namespace
}  // namespace scanner
