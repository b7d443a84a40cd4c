#include "dialogs/osascript/bundle_icon.h"

#include <filesystem>
#include <system_error>

namespace scanner::dialogs {

std::string bundleIconPathFor(const std::string& executable) {
  namespace fs = std::filesystem;
  const fs::path macos = fs::path(executable).parent_path();
  if (macos.filename() != "MacOS") return {};
  const fs::path icon = macos.parent_path() / "Resources" / kBundleIconFile;
  std::error_code error;
  return fs::is_regular_file(icon, error) ? icon.string() : std::string();
}

}  // namespace scanner::dialogs
