// A program built for the Windows subsystem has no console, so it receives
// no console control events (Ctrl+C, its console closed). A graphical
// program learns that the session ends from WM_QUERYENDSESSION and
// WM_ENDSESSION at its windows, which are the dialog backend's to answer.

#include "system/end_requests.h"

namespace scanner {

std::optional<Failure> catchEndRequests() { return std::nullopt; }

std::optional<Failure> watchEndRequests(EndRequestHandler) { return std::nullopt; }

}  // namespace scanner
