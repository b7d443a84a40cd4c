// A locale that a test builds for itself with localedef, in a folder of its
// own that LOCPATH points to, so that it needs no locale installed.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

namespace scanner::test_support {

// Builds `name` from the locale source `source` in `charset`
// (e.g. "de_DE", "ISO-8859-1", "de_DE.ISO-8859-1") and makes it the
// process's locale; ready() tells whether it could. The destructor puts the
// C locale back and removes the folder.
class BuiltLocale {
 public:
  BuiltLocale(const std::string& source, const std::string& charset, const std::string& name) {
    char folder[] = "/tmp/scanner-locale-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    const std::string build = "localedef -i " + source + " -f " + charset + " " + folder_ + "/" +
                              name + " >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) return;
    ::setenv("LOCPATH", folder_.c_str(), 1);
    ::unsetenv("LANGUAGE");
    ready_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
  }
  ~BuiltLocale() {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    if (!folder_.empty()) std::system(("rm -rf " + folder_).c_str());
  }
  BuiltLocale(const BuiltLocale&) = delete;
  BuiltLocale& operator=(const BuiltLocale&) = delete;

  bool ready() const { return ready_; }

 private:
  std::string folder_;
  bool ready_ = false;
};

}  // namespace scanner::test_support
