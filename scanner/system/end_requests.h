// Requests from outside to end the program: on POSIX the signals by which a
// terminal, a session or a service manager asks a program to end (SIGTERM,
// SIGINT, SIGHUP).
#pragma once

#include <optional>

#include "system/failure.h"

namespace scanner {

// What runs on the first request to end; it ends the process and never returns.
using EndRequestHandler = void (*)();

// Called in main before any other thread is started: holds the requests back
// from the calling thread, and so from every thread started after it, and
// starts a thread of its own that waits for the first request and then runs
// `onRequest` there. A request then never ends the process by signal, at
// whatever stage it comes. Returns why that thread could not be started. On
// Windows it does nothing: a program without a console receives no console
// control events, and a session's end reaches its windows as messages.
std::optional<Failure> watchEndRequests(EndRequestHandler onRequest);

}  // namespace scanner
