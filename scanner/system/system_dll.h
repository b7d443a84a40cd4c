// Functions of Windows DLLs that are not KnownDLLs, looked up at run time
// from System32 alone. A DLL the program imported statically would be
// resolved before the program runs, with the program's own folder searched
// first: a copy of the program in Downloads would load whatever DLL lies
// next to it under that name. Windows only.
#pragma once

#include <windows.h>

namespace scanner {

// The address of `function` in System32's `dll`, or null when the DLL or the
// function is missing. The DLL is loaded with LOAD_LIBRARY_SEARCH_SYSTEM32
// (its own dependencies too) and stays loaded for the process's life, as its
// functions may be called from any thread until the end.
FARPROC systemFunctionAddress(const wchar_t* dll, const char* function);

// The same, as a pointer to `Function`, a function type such as
// decltype(::GetAdaptersAddresses).
template <typename Function>
Function* systemFunction(const wchar_t* dll, const char* function) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(systemFunctionAddress(dll, function)));
}

}  // namespace scanner
