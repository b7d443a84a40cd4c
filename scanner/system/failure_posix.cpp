#include "system/failure.h"

#include <cstring>

namespace scanner {

std::string errorText(int err) {
  // strerror is not thread-safe; the GNU and XSI strerror_r differ in shape.
  char buffer[256] = {};
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return ::strerror_r(err, buffer, sizeof buffer);
#else
  if (::strerror_r(err, buffer, sizeof buffer) != 0) return "error " + std::to_string(err);
  return buffer;
#endif
}

}  // namespace scanner
