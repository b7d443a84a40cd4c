// Requests from outside to end the program: on POSIX the signals by which a
// terminal, a session or a service manager asks a program to end (SIGTERM,
// SIGINT, SIGHUP).
#pragma once

#include <optional>

#include "system/failure.h"

namespace scanner {

// What runs on the first request to end; it ends the process and never returns.
using EndRequestHandler = void (*)();

// main's first act: from then on a request is caught by a handler on
// whatever thread it reaches and noted, never blocked in any thread, so that
// no program the scanner or its libraries start inherits it blocked. Opens
// no descriptor. Returns why the handler could not be installed. On Windows
// it does nothing: a program without a console receives no console control
// events, and a session's end reaches its windows as messages.
std::optional<Failure> catchEndRequests();

// Called once the standard streams are in place (prepareProcess): starts a
// thread of its own that runs `onRequest` on the first request caught since
// catchEndRequests(), one that came before this call included. A request
// then never ends the process by signal, at whatever stage it comes.
// Returns why that thread could not be started. On Windows it does nothing.
std::optional<Failure> watchEndRequests(EndRequestHandler onRequest);

}  // namespace scanner
