#include "dialogs/osascript/bundle_icon.h"

#include <filesystem>
#include <system_error>

#include "dialogs/application_id.h"

namespace scanner::dialogs {

std::string bundleIconPathFor(const std::string& executable) {
  namespace fs = std::filesystem;
  const fs::path macos = fs::path(executable).parent_path();
  if (macos.filename() != "MacOS") return {};
  // The bundle's Resources hold it under the application's ID
  // (cmake/macos_bundle.cmake puts it there).
  const fs::path icon = macos.parent_path() / "Resources" / (std::string(kApplicationId) + ".icns");
  std::error_code error;
  return fs::is_regular_file(icon, error) ? icon.string() : std::string();
}

}  // namespace scanner::dialogs
