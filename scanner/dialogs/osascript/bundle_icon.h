// The application bundle's icon, which the macOS boxes show instead of their
// helper's own. One file per way of finding the running executable.
#pragma once

#include <string>

namespace scanner::dialogs {

// The path of the icon of the bundle that the running executable sits in
// (Contents/MacOS/<program> beside Contents/Resources/<icon>), or empty when
// the program runs from no bundle or the icon is missing.
std::string bundleIconPath();

// The same for an executable at `executable`; the shared part of the above.
std::string bundleIconPathFor(const std::string& executable);

}  // namespace scanner::dialogs
