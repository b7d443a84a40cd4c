// The Windows process setup: once it has run, a DLL that lies next to the
// program under a name System32 does not have is not loaded by that name.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "system/process_setup.h"

namespace scanner {
namespace {

std::wstring programFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

TEST(PrepareProcess, LoadsDllsByNameFromSystem32Only) {
  // A loadable module planted next to the program: a copy of the program itself.
  const std::wstring name = L"scanner-planted-test.dll";
  const std::wstring planted = programFolder() + name;
  wchar_t self[MAX_PATH];
  ASSERT_NE(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  ASSERT_TRUE(::CopyFileW(self, planted.c_str(), FALSE));

  prepareProcess();

  const HMODULE byName = ::LoadLibraryW(name.c_str());
  const HMODULE byPath = ::LoadLibraryW(planted.c_str());
  EXPECT_EQ(byName, nullptr) << "a DLL was loaded from the program's folder";
  EXPECT_NE(byPath, nullptr) << "the planted module cannot be loaded at all";
  EXPECT_NE(::LoadLibraryW(L"version.dll"), nullptr) << "System32 is not searched";
  if (byName) ::FreeLibrary(byName);
  if (byPath) ::FreeLibrary(byPath);
  ::DeleteFileW(planted.c_str());
}

}  // namespace
}  // namespace scanner
