// Prints the osascript backend's fixed scripts as one JSON object, so that
// the stand-in's own tests run exactly what the backend runs.

#include <cstdio>
#include <string>

#include "dialogs/osascript/osascript_scripts.h"

namespace {

std::string json(const char* text) {
  std::string out = "\"";
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += *c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += *c;
    }
  }
  return out + "\"";
}

}  // namespace

int main() {
  using namespace scanner::dialogs::scripts;
  std::printf("{\"error\": %s, \"question\": %s, \"progress\": %s}\n", json(kErrorScript).c_str(),
              json(kQuestionScript).c_str(), json(kProgressScript).c_str());
  return 0;
}
