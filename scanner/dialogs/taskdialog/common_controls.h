// The Task Dialog function from the Common Controls, version 6, looked up at
// run time so that the program still starts without it and says why.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "system/failure.h"

namespace scanner::dialogs {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// TaskDialogIndirect, or why it is not there. Looked up once; free-threaded.
Expected<TaskDialogIndirectFunction> taskDialogIndirect();

// `result` as Windows writes it, "0x80070057", after the system's message
// for it where there is one: "The parameter is incorrect. (0x80070057)".
std::string hresultText(HRESULT result);

}  // namespace scanner::dialogs
