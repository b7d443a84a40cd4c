#include "system/wait.h"

#include <cerrno>
#include <poll.h>

namespace scanner {

Expected<Ready> waitForEither(Waitable first, Waitable second) {
  pollfd sources[2] = {{static_cast<int>(first.native), POLLIN, 0},
                       {static_cast<int>(second.native), POLLIN, 0}};
  for (;;) {
    if (::poll(sources, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return Failure{"poll: " + errorText(errno)};
    }
    if (sources[0].revents != 0) return Ready::First;
    if (sources[1].revents != 0) return Ready::Second;
  }
}

}  // namespace scanner
