#include "dialogs/osascript/bundle_icon.h"

#include <filesystem>
#include <system_error>

namespace scanner::dialogs {

std::string bundleIconPath() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : bundleIconPathFor(executable.string());
}

}  // namespace scanner::dialogs
