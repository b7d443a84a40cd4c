// Names the calling thread, so that tools such as top and the benchmark can
// tell the program's threads apart. Names longer than 15 bytes are cut.
#pragma once

#include <pthread.h>

namespace scanner {

inline void nameThisThread(const char* name) {
#if defined(__APPLE__)
  pthread_setname_np(name);
#elif defined(__linux__) || defined(__GLIBC__)
  pthread_setname_np(pthread_self(), name);
#else
  (void)name;
#endif
}

}  // namespace scanner
