// The URL opener as the shell's "open" verb on the URL: the program that is
// registered for http, normally the default browser, started without waiting.

#include "main/url_opener.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "system/failure.h"
#include "system/wide_text.h"

namespace scanner {

OpenerEnd openUrl(const std::string& url) {
  // The shell may call on COM objects; it asks for a single-threaded apartment.
  // An apartment the thread already has is kept.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring wideUrl = widen(url);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // NOASYNC: the hand-over is complete when the call returns, so the program
  // may end right after. FLAG_NO_UI: a failure is ours to report, in our box.
  // No NOCLOSEPROCESS: no handle of the started program comes back to us.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wideUrl.c_str();
  info.nShow = SW_SHOWNORMAL;
  // The browser is to come to the front rather than flash behind: the
  // program, which owns the user's last input (the answer), lets whatever
  // process the shell starts take the foreground. Where it may not, the
  // call fails and the browser opens as Windows decides.
  ::AllowSetForegroundWindow(ASFW_ANY);
  const bool started = ::ShellExecuteExW(&info);
  const DWORD error = ::GetLastError();
  if (SUCCEEDED(com)) ::CoUninitialize();
  // The call reports every failure itself, synchronously: nothing is left
  // to wait for.
  if (!started) {
    return {.kind = OpenerEnd::Kind::NotStarted, .opener = "the shell",
            .reason = errorText(static_cast<int>(error))};
  }
  return {.kind = OpenerEnd::Kind::Running, .opener = "the shell"};
}

}  // namespace scanner
