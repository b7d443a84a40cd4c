#include "system/end_requests.h"

#include <pthread.h>
#include <signal.h>

#include <exception>
#include <string>
#include <thread>

#include "system/thread_name.h"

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
  try {
    std::thread([requests, onRequest] {
      nameThisThread("end-requests");
      int request = 0;
      while (::sigwait(&requests, &request) != 0) {
      }
      onRequest();
    }).detach();
  } catch (const std::exception& error) {  // no thread to be had: std::system_error
    return Failure{std::string("no thread to wait for requests to end: ") + error.what()};
  }
  return std::nullopt;
}

}  // namespace scanner
