#include "system/thread_stack.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>

namespace scanner {

std::optional<Failure> ensureThreadStack(std::size_t least) {
  // The limit first, for the main thread and the programs started later
  // (the browser among them), as far as the hard limit allows.
  rlimit limit{};
  if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < least) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY
                         ? static_cast<rlim_t>(least)
                         : std::min(limit.rlim_max, static_cast<rlim_t>(least));
    (void)::setrlimit(RLIMIT_STACK, &limit);  // the threads' default below matters more
  }
#if defined(__GLIBC__)
  pthread_attr_t defaults;
  if (const int error = ::pthread_getattr_default_np(&defaults); error != 0) {
    return Failure{"pthread_getattr_default_np: " + errorText(error)};
  }
  std::size_t size = 0;
  int error = ::pthread_attr_getstacksize(&defaults, &size);
  // The default glibc took from the stack limit as the process started.
  if (error == 0 && size < least) {
    error = ::pthread_attr_setstacksize(&defaults, least);
    if (error == 0) error = ::pthread_setattr_default_np(&defaults);
  }
  ::pthread_attr_destroy(&defaults);
  if (error != 0) return Failure{"pthread_setattr_default_np: " + errorText(error)};
#else
  (void)least;  // a fixed default (macOS: 512 KiB), whatever the limit
#endif
  return std::nullopt;
}

}  // namespace scanner
