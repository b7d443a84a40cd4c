// The Common Controls, version 6 (the program's manifest asks for it): the
// progress bar's class registered, and HRESULTs written for the user.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "system/failure.h"

namespace scanner::dialogs {

// Registers the progress bar's class (InitCommonControlsEx); the failure
// when it cannot. Free-threaded; done once.
std::optional<Failure> initCommonControls();

// `result` as Windows writes it, "0x80070057", after the system's message
// for it where there is one: "The parameter is incorrect. (0x80070057)".
std::string hresultText(HRESULT result);

}  // namespace scanner::dialogs
