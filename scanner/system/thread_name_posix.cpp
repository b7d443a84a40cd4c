#include "system/thread_name.h"

#include <pthread.h>

namespace scanner {

void nameThisThread(const char* name) {
#if defined(__APPLE__)
  pthread_setname_np(name);
#elif defined(__linux__) || defined(__GLIBC__)
  pthread_setname_np(pthread_self(), name);
#else
  (void)name;
#endif
}

}  // namespace scanner
