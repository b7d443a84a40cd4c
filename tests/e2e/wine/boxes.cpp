// The end-to-end tests' eyes and hands on Windows: lists the scanner's boxes
// with the texts of their controls as JSON, and presses their buttons and keys
// the way a user would. A console program, run next to the scanner.
//
//   boxes list                    every visible dialog (class #32770) titled TITLE
//   boxes serve                   answers each line "list" on its input as list
//                                 does, each answer ended by a line "."; one
//                                 Wine start for a module's many looks
//   boxes click HWND TEXT         presses the button labelled TEXT
//   boxes key HWND KEY            brings HWND to the front and types KEY: return,
//                                 escape, tab, space, up, down, left, right, a
//                                 letter; "alt+" before it with Alt held
//   boxes latereturn TEXT MS      waits for a box showing TEXT to come to the
//                                 front, says "in front", and MS ms later types
//                                 Return without asking the box anything
//   boxes close HWND              the title bar's close button
//   boxes front SECONDS           another program's window, in front for SECONDS
//   boxes race TEXT               waits for a box showing TEXT and types Return
//                                 into it the moment it appears
//   boxes typein TEXT KEYS GAP    waits for a box showing TEXT and, the moment
//                                 it appears, types KEYS ('|' is Return), one
//                                 each GAP ms; then says, as JSON, whether
//                                 "Yes" was enabled before each key, and when
//                                 it became enabled after the last
//   boxes holdin TEXT MS          waits for a box showing TEXT and holds Return
//                                 down in it for MS ms, repeating as a held
//                                 key does; then says the same
//   boxes mouse HWND TEXT         a pointer click on the button labelled TEXT

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kTitle = L"Halcyonix Scanner";

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                        nullptr, nullptr);
  return out;
}

// `text` as a JSON string; bytes above ASCII pass as UTF-8.
std::string quoted(const std::wstring& text) {
  std::string out = "\"";
  for (const char c : utf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::wstring windowText(HWND window) {
  // WM_GETTEXT reaches into other processes' controls, unlike GetWindowText.
  const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got = ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::wstring className(HWND window) {
  wchar_t name[256];
  const int length = ::GetClassNameW(window, name, 256);
  return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string rect(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  char text[96];
  std::snprintf(text, sizeof text, "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right - r.left,
                r.bottom - r.top);
  return text;
}

// The DPI `window` is shown at. Wine tells the DPI of another process's
// window as 96 whatever its monitor's: there, the system's DPI (LogPixels),
// which is every monitor's under Wine.
UINT dpiOf(HWND window) { return std::max(::GetDpiForWindow(window), ::GetDpiForSystem()); }

// The size `control`'s text takes, wrapped at the control's width as a
// static text control wraps it: [width, height], in the system's message
// font at the control's DPI, the font the scanner's boxes draw their
// messages in (the control's own belongs to the scanner's process and cannot
// be read from here).
std::string textSize(HWND control) {
  RECT client{};
  ::GetClientRect(control, &client);
  const std::wstring text = windowText(control);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpiOf(control));
  const HDC dc = ::GetDC(nullptr);
  const HFONT font = ::CreateFontIndirectW(&metrics.lfMessageFont);
  const HGDIOBJ previous = ::SelectObject(dc, font);
  RECT bounds{0, 0, client.right, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  ::SelectObject(dc, previous);
  ::DeleteObject(font);
  ::ReleaseDC(nullptr, dc);
  char size[48];
  std::snprintf(size, sizeof size, "[%ld, %ld]", bounds.right, bounds.bottom);
  return size;
}

// A button's label as it is shown and read out: its access key's marker
// "&" dropped, a doubled one shown as one.
std::wstring shownLabel(const std::wstring& text) {
  std::wstring shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The control with the keyboard focus on `box`'s thread, if any.
HWND focusOf(HWND box) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(box, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

std::vector<HWND> children(HWND parent) {
  std::vector<HWND> found;
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<HWND> boxes() {
  std::vector<HWND> found;
  ::EnumWindows(
      [](HWND window, LPARAM list) {
        if (::IsWindowVisible(window) && className(window) == L"#32770" && windowText(window) == kTitle) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void write(const std::string& text) {
  DWORD written;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

int list() {
  std::string out = "[";
  bool firstBox = true;
  for (HWND box : boxes()) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(box, &pid);
    // DM_GETDEFID: the default push button's id in the low word, with
    // DC_HASDEFID in the high word.
    const LRESULT defId = ::SendMessageW(box, DM_GETDEFID, 0, 0);
    const HWND focus = focusOf(box);
    out += firstBox ? "\n" : ",\n";
    firstBox = false;
    out += "{\"hwnd\": " + std::to_string(reinterpret_cast<std::uintptr_t>(box)) +
           ", \"pid\": " + std::to_string(pid) + ", \"title\": " + quoted(windowText(box)) +
           ", \"class\": " + quoted(className(box)) + ", \"rect\": " + rect(box) +
           ", \"foreground\": " + (::GetForegroundWindow() == box ? "true" : "false") +
           ", \"dpi\": " + std::to_string(dpiOf(box)) + ", \"default_id\": " +
           std::to_string(HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : 0) +
           ", \"controls\": [";
    bool firstControl = true;
    for (HWND control : children(box)) {
      out += firstControl ? "" : ", ";
      firstControl = false;
      const LONG style = ::GetWindowLongW(control, GWL_STYLE);
      const bool isButton = className(control) == L"Button";
      out += "{\"class\": " + quoted(className(control)) + ", \"text\": " +
             quoted(isButton ? shownLabel(windowText(control)) : windowText(control)) + ", \"id\": " +
             std::to_string(::GetDlgCtrlID(control)) + ", \"visible\": " +
             (::IsWindowVisible(control) ? "true" : "false") + ", \"enabled\": " +
             (::IsWindowEnabled(control) ? "true" : "false") + ", \"focused\": " +
             (focus == control ? "true" : "false") + ", \"default\": " +
             ((style & 0x0F) == BS_DEFPUSHBUTTON ? "true" : "false") + ", \"rect\": " +
             rect(control) + ", \"text_size\": " + textSize(control) + "}";
    }
    out += "]}";
  }
  write(out + "\n]\n");
  return 0;
}

int serve() {
  char line[16];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    if (std::string(line) != "list\n") return 2;
    list();
    write(".\n");
  }
  return 0;
}

HWND parseWindow(const wchar_t* text) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(_wcstoui64(text, nullptr, 10)));
}

HWND button(HWND box, const std::wstring& label) {
  for (HWND control : children(box)) {
    if (className(control) == L"Button" && shownLabel(windowText(control)) == label) return control;
  }
  std::fprintf(stderr, "no button %s\n", utf8(label).c_str());
  return nullptr;
}

int click(HWND box, const std::wstring& label) {
  const HWND target = button(box, label);
  return target != nullptr && ::PostMessageW(target, BM_CLICK, 0, 0) ? 0 : 1;
}

int key(HWND box, const std::wstring& name) {
  const bool alt = name.starts_with(L"alt+");
  const std::wstring plain = alt ? name.substr(4) : name;
  const WORD code = plain == L"return" ? VK_RETURN : plain == L"escape" ? VK_ESCAPE
                    : plain == L"tab"  ? VK_TAB    : plain == L"space"  ? VK_SPACE
                    : plain == L"up"   ? VK_UP     : plain == L"down"   ? VK_DOWN
                    : plain == L"left" ? VK_LEFT   : plain == L"right"  ? VK_RIGHT
                    : plain.size() == 1 && plain[0] >= L'a' && plain[0] <= L'z'
                        ? static_cast<WORD>(plain[0] - L'a' + 'A')
                        : 0;
  if (code == 0) return 2;
  ::SetForegroundWindow(box);
  for (int i = 0; i < 100 && ::GetForegroundWindow() != box; ++i) ::Sleep(20);
  std::vector<INPUT> input;
  const auto stroke = [&](WORD virtualKey, bool up) {
    INPUT one{};
    one.type = INPUT_KEYBOARD;
    one.ki.wVk = virtualKey;
    one.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    input.push_back(one);
  };
  if (alt) stroke(VK_MENU, false);
  stroke(code, false);
  stroke(code, true);
  if (alt) stroke(VK_MENU, true);
  const auto count = static_cast<UINT>(input.size());
  return ::SendInput(count, input.data(), sizeof(INPUT)) == count ? 0 : 1;
}

// Another program's window: shown, made the foreground window, and kept for
// `seconds` while its messages are served.
int front(int seconds) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"AnotherProgram";
  ::RegisterClassW(&windowClass);
  const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"Another program",
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                        nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return 1;
  ::SetForegroundWindow(window);
  const DWORD end = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  write("in front\n");
  while (::GetTickCount() < end) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(10);
  }
  return 0;
}

bool shows(HWND box, const std::wstring& text) {
  for (HWND control : children(box)) {
    if (windowText(control).find(text) != std::wstring::npos) return true;
  }
  return false;
}

// The first box showing `text`, as soon as it is seen; null after 30 s.
HWND awaitBox(const std::wstring& text) {
  for (int i = 0; i < 15000; ++i) {
    for (HWND box : boxes()) {
      if (shows(box, text)) return box;
    }
    ::Sleep(2);
  }
  return nullptr;
}

bool sendKey(WORD code, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = code;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return ::SendInput(1, &input, sizeof(INPUT)) == 1;
}

bool yesEnabled(HWND box) {
  for (HWND control : children(box)) {
    if (className(control) == L"Button" && ::GetDlgCtrlID(control) == IDOK) {
      return ::IsWindowEnabled(control);
    }
  }
  return false;
}

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// After the last key at `last`: how long until "Yes" is enabled (-1 if not
// within 5 s), with the samples, as JSON.
int report(HWND box, const std::string& samples, Clock::time_point last) {
  long long readyAfter = -1;
  while (msSince(last) < 5000 && ::IsWindow(box)) {
    if (yesEnabled(box)) {
      readyAfter = msSince(last);
      break;
    }
    ::Sleep(2);
  }
  write("{\"yes_enabled_before_keys\": [" + samples + "], \"ready_after_last_key_ms\": " +
        std::to_string(readyAfter) + "}\n");
  return 0;
}

// A keystroke already on its way when a box appears: Return, typed into the
// first box that shows `text` as soon as it is seen.
int race(const std::wstring& text) {
  write("watching\n");
  const HWND box = awaitBox(text);
  if (box == nullptr) return 1;
  ::SetForegroundWindow(box);
  return sendKey(VK_RETURN, false) && sendKey(VK_RETURN, true) ? 0 : 1;
}

// A Return made `ms` after a box showing `text` came to the front, while
// the test stops the box's process: says "watching", then "in front" as the box is, then
// types Return without touching the box (a stopped process answers no
// request), and says "typed".
int lateReturn(const std::wstring& text, int ms) {
  write("watching\n");
  const HWND box = awaitBox(text);
  if (box == nullptr) return 1;
  for (int i = 0; i < 15000 && ::GetForegroundWindow() != box; ++i) ::Sleep(2);
  if (::GetForegroundWindow() != box) return 1;
  write("in front\n");
  ::Sleep(static_cast<DWORD>(ms));
  if (!sendKey(VK_RETURN, false) || !sendKey(VK_RETURN, true)) return 1;
  write("typed\n");
  return 0;
}

// A user typing when a box appears: KEYS typed into it from the moment it is
// seen, one each `gap` ms.
int typeIn(const std::wstring& text, const std::wstring& keys, int gap) {
  write("watching\n");
  const HWND box = awaitBox(text);
  if (box == nullptr) return 1;
  ::SetForegroundWindow(box);
  std::string samples;
  Clock::time_point last = Clock::now();
  for (const wchar_t key : keys) {
    samples += std::string(samples.empty() ? "" : ", ") + (yesEnabled(box) ? "true" : "false");
    const WORD code = key == L'|' ? VK_RETURN : LOBYTE(::VkKeyScanW(key));
    if (!sendKey(code, false) || !sendKey(code, true)) return 1;
    last = Clock::now();
    ::Sleep(static_cast<DWORD>(gap));
  }
  return report(box, samples, last);
}

// Return pressed as a box appears and held down for `ms`: a key down every
// 33 ms, as a keyboard repeats a held key, then its release.
int holdIn(const std::wstring& text, int ms) {
  write("watching\n");
  const HWND box = awaitBox(text);
  if (box == nullptr) return 1;
  ::SetForegroundWindow(box);
  std::string samples;
  const Clock::time_point start = Clock::now();
  while (msSince(start) < ms) {
    samples += std::string(samples.empty() ? "" : ", ") + (yesEnabled(box) ? "true" : "false");
    if (!sendKey(VK_RETURN, false)) return 1;
    ::Sleep(33);
  }
  if (!sendKey(VK_RETURN, true)) return 1;
  return report(box, samples, Clock::now());
}

// A click of the pointer's left button in the middle of the button labelled
// `label`, through the input queue as a user's click goes.
int mouse(HWND box, const std::wstring& label) {
  const HWND target = button(box, label);
  if (target == nullptr) return 1;
  RECT r{};
  ::GetWindowRect(target, &r);
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  // The pointer comes to the button from its top left corner, as a hand
  // moves it there, wherever it was before.
  INPUT input[4] = {};
  for (INPUT& one : input) one.type = INPUT_MOUSE;
  input[0].mi.dx = r.left * 65535 / (width - 1);
  input[0].mi.dy = r.top * 65535 / (height - 1);
  input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  input[1].mi.dx = ((r.left + r.right) / 2) * 65535 / (width - 1);
  input[1].mi.dy = ((r.top + r.bottom) / 2) * 65535 / (height - 1);
  input[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  input[2].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[3].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return ::SendInput(4, input, sizeof(INPUT)) == 4 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Coordinates, DPIs and fonts as the scanner's own (per-monitor aware) boxes see them.
  ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"list") return list();
  if (command == L"serve") return serve();
  if (command == L"click" && argc == 4) return click(parseWindow(argv[2]), argv[3]);
  if (command == L"key" && argc == 4) return key(parseWindow(argv[2]), argv[3]);
  if (command == L"front" && argc == 3) return front(_wtoi(argv[2]));
  if (command == L"race" && argc == 3) return race(argv[2]);
  if (command == L"typein" && argc == 5) return typeIn(argv[2], argv[3], _wtoi(argv[4]));
  if (command == L"latereturn" && argc == 4) return lateReturn(argv[2], _wtoi(argv[3]));
  if (command == L"holdin" && argc == 4) return holdIn(argv[2], _wtoi(argv[3]));
  if (command == L"mouse" && argc == 4) return mouse(parseWindow(argv[2]), argv[3]);
  if (command == L"close" && argc == 3) {
    return ::PostMessageW(parseWindow(argv[2]), WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: boxes list | serve | click HWND TEXT | key HWND KEY | latereturn TEXT MS | close HWND | front SECONDS | race TEXT"
               " | typein TEXT KEYS GAP | holdin TEXT MS | mouse HWND TEXT\n");
  return 2;
}
