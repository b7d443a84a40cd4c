#include "dialogs/osascript/bundle_icon.h"

#include <cstdint>
#include <cstdlib>
#include <mach-o/dyld.h>
#include <memory>
#include <vector>

namespace scanner::dialogs {

std::string bundleIconPath() {
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);  // only asks for the size
  std::vector<char> path(size + 1, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.data(), nullptr),
                                                             &std::free);
  return resolved ? bundleIconPathFor(resolved.get()) : std::string();
}

}  // namespace scanner::dialogs
