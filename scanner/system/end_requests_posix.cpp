#include "system/end_requests.h"

#include <pthread.h>
#include <signal.h>

#include <string>

#include "system/detached_thread.h"

namespace scanner {

std::optional<Failure> watchEndRequests(EndRequestHandler onRequest) {
  sigset_t requests;
  sigemptyset(&requests);
  for (const int request : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&requests, request);
  // Threads inherit the mask of the thread that starts them, so blocked here,
  // before any thread exists, they stay pending until sigwait takes them.
  // Programs we start get an empty mask back (spawnProcess).
  if (const int error = ::pthread_sigmask(SIG_BLOCK, &requests, nullptr); error != 0) {
    return Failure{"requests to end cannot be held back: " + errorText(error)};
  }
  auto failure = startDetachedThread("end-requests", [requests, onRequest] {
    int request = 0;
    while (::sigwait(&requests, &request) != 0) {
    }
    onRequest();
  });
  if (failure) failure->text = "no thread to wait for requests to end: " + failure->text;
  return failure;
}

}  // namespace scanner
