#include "dialogs/bundle_icon.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mach-o/dyld.h>
#include <vector>

namespace scanner::dialogs {

std::string bundleIconPath() {
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);  // only asks for the size
  std::vector<char> path(size + 1, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
  char resolved[PATH_MAX];
  if (::realpath(path.data(), resolved) == nullptr) return {};
  return bundleIconPathFor(resolved);
}

}  // namespace scanner::dialogs
