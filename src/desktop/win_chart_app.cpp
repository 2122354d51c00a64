#include "desktop/win_chart_app.h"

#include "desktop/win.h"

#include <string>
#include <vector>

#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/dialog_keys.h"
#include "replay/keys.h"

namespace ml::win {
namespace {

HWND H(NativeWindow w) { return static_cast<HWND>(w); }

std::wstring TitleOf(HWND wnd) {
  const int length = ::GetWindowTextLengthW(wnd);
  if (length <= 0) return {};
  std::wstring title(static_cast<size_t>(length) + 1, L'\0');
  const int read = ::GetWindowTextW(wnd, title.data(), length + 1);
  title.resize(read > 0 ? static_cast<size_t>(read) : 0);
  return title;
}

struct Search {
  std::wstring title;
  HWND equal = nullptr;
  HWND prefix = nullptr;
};

BOOL CALLBACK MatchTitle(HWND wnd, LPARAM lp) {
  auto& s = *reinterpret_cast<Search*>(lp);
  if (!::IsWindowVisible(wnd)) return TRUE;
  const std::wstring title = TitleOf(wnd);
  if (title == s.title) {
    s.equal = wnd;
    return FALSE;
  }
  if (!s.prefix && title.compare(0, s.title.size(), s.title) == 0) s.prefix = wnd;
  return TRUE;
}

// A window of another thread takes its activation when that thread handles it (Wine tells it by
// a message): once the thread has answered a message sent after it, the foreground is settled.
void AwaitActivation(HWND wnd) {
  if (::GetWindowThreadProcessId(wnd, nullptr) == ::GetCurrentThreadId()) return;
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result);
}

// The process of the window; 0 for none.
DWORD ProcessOf(HWND wnd) {
  DWORD pid = 0;
  if (wnd) ::GetWindowThreadProcessId(wnd, &pid);
  return pid;
}

// Tries of an activation before the input of the front thread is joined, and the pause between.
constexpr int kActivationTries = 5;
constexpr DWORD kActivationPauseMs = 50;
// How long an activation that has not taken the front goes on asking for it.
constexpr ULONGLONG kActivationSettleMs = 1500;

// Lets this thread take in what the window system has told it (under Wine, the focus events of
// its own windows, which move the front when they are handled) without dispatching any input.
void TakeInFocusNews(DWORD milliseconds) {
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
  MSG msg;
  ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

// Windows hands the foreground only to the process that has it (or was given the right); joining
// the input of the thread that owns the foreground lets this process pass it on.
void TakeForeground(HWND wnd) {
  if (::IsIconic(wnd)) ::ShowWindow(wnd, SW_RESTORE);
  // Under Wine a focus event of this program's own windows that is handled after the activation
  // (one of them was brought forward a moment ago) moves the front back or to the desktop: such
  // events are taken in first, and the activation is made again until the front belongs to the
  // window's program (it or one of its dialogs).
  bool inFront = false;
  for (int i = 0; i < kActivationTries && !inFront; ++i) {
    TakeInFocusNews(i == 0 ? 0 : kActivationPauseMs);
    const bool set = ::SetForegroundWindow(wnd) != FALSE;
    AwaitActivation(wnd);
    inFront = set && ProcessOf(::GetForegroundWindow()) == ProcessOf(wnd);
  }
  if (!inFront) {
    const DWORD self = ::GetCurrentThreadId();
    const DWORD front = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
    const bool joined = front != 0 && front != self && ::AttachThreadInput(self, front, TRUE);
    ::BringWindowToTop(wnd);
    ::SetForegroundWindow(wnd);
    ::SetActiveWindow(wnd);
    if (joined) ::AttachThreadInput(self, front, FALSE);
  }
  AwaitActivation(wnd);
  // On a busy machine the focus events of a click on one of this program's windows can come in
  // after every try above and hand the front back: it is asked for again while they settle.
  const ULONGLONG deadline = ::GetTickCount64() + kActivationSettleMs;
  while (ProcessOf(::GetForegroundWindow()) != ProcessOf(wnd) && ::GetTickCount64() < deadline) {
    TakeInFocusNews(kActivationPauseMs);
    ::SetForegroundWindow(wnd);
    AwaitActivation(wnd);
  }
}

WORD VirtualKeyOf(NamedKey key) {
  switch (key) {
    case NamedKey::kEnter:
      return VK_RETURN;
    case NamedKey::kTab:
      return VK_TAB;
    case NamedKey::kSpace:
      return VK_SPACE;
    case NamedKey::kEnd:
      return VK_END;
    case NamedKey::kHome:
      return VK_HOME;
    case NamedKey::kEscape:
      return VK_ESCAPE;
    case NamedKey::kBackspace:
      return VK_BACK;
    case NamedKey::kDelete:
      return VK_DELETE;
    case NamedKey::kInsert:
      return VK_INSERT;
    case NamedKey::kUp:
      return VK_UP;
    case NamedKey::kDown:
      return VK_DOWN;
    case NamedKey::kLeft:
      return VK_LEFT;
    case NamedKey::kRight:
      return VK_RIGHT;
    case NamedKey::kPageUp:
      return VK_PRIOR;
    case NamedKey::kPageDown:
      return VK_NEXT;
    default:
      break;
  }
  const int f = static_cast<int>(key) - static_cast<int>(NamedKey::kF1);
  return static_cast<WORD>(VK_F1 + f);
}

INPUT KeyInput(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  if (vk == VK_END || vk == VK_HOME || vk == VK_DELETE || vk == VK_INSERT || vk == VK_UP ||
      vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_PRIOR || vk == VK_NEXT) {
    in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  }
  return in;
}

INPUT UnicodeInput(wchar_t unit, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wScan = unit;
  in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
  return in;
}

void AddStroke(const KeyStroke& s, std::vector<INPUT>& out) {
  bool shift = s.shift;
  WORD vk = 0;
  if (s.key != NamedKey::kNone) {
    vk = VirtualKeyOf(s.key);
  } else if (s.ch < 0x10000) {
    const SHORT scan = ::VkKeyScanW(static_cast<wchar_t>(s.ch));
    // A character the keyboard cannot type, or only with AltGr, goes in as itself.
    if (scan != -1 && (HIBYTE(scan) & 6) == 0) {
      vk = LOBYTE(scan);
      shift = shift || (HIBYTE(scan) & 1);
    }
  }
  if (vk == 0) {
    std::wstring units;
    if (s.ch >= 0x10000) {
      const char32_t v = s.ch - 0x10000;
      units += static_cast<wchar_t>(0xD800 + (v >> 10));
      units += static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
    } else {
      units += static_cast<wchar_t>(s.ch);
    }
    for (wchar_t u : units) {
      out.push_back(UnicodeInput(u, false));
      out.push_back(UnicodeInput(u, true));
    }
    return;
  }
  if (shift) out.push_back(KeyInput(VK_SHIFT, false));
  if (s.ctrl) out.push_back(KeyInput(VK_CONTROL, false));
  if (s.alt) out.push_back(KeyInput(VK_MENU, false));
  out.push_back(KeyInput(vk, false));
  out.push_back(KeyInput(vk, true));
  if (s.alt) out.push_back(KeyInput(VK_MENU, true));
  if (s.ctrl) out.push_back(KeyInput(VK_CONTROL, true));
  if (shift) out.push_back(KeyInput(VK_SHIFT, true));
}

// Dispatches this thread's pending messages as every message loop of the program does. A quit
// message belongs to the main loop: it is put back and the pumping stops (false), or the program
// would never end (Close Program during a refresh).
bool DispatchPending() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    DispatchInput(msg);
  }
  return true;
}

// Returns once the thread of the active window has taken the queued keys: its own thread's
// input is dispatched here, as every message loop of the program dispatches it (Tab moves the
// focus); another thread is asked by sent messages, which it answers only between the input
// messages it handles.
void WaitUntilProcessed() {
  const HWND front = ::GetForegroundWindow();
  if (!front) return;
  DWORD pid = 0;
  const DWORD thread = ::GetWindowThreadProcessId(front, &pid);
  if (thread == ::GetCurrentThreadId()) {
    for (int round = 0; round < 3; ++round) {
      if (!DispatchPending()) return;
      ::Sleep(10);
    }
    return;
  }
  if (HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid)) {
    ::WaitForInputIdle(process, 2000);
    ::CloseHandle(process);
  }
  for (int round = 0; round < 3; ++round) {
    DWORD_PTR result = 0;
    const HWND now = ::GetForegroundWindow();
    ::SendMessageTimeoutW(now ? now : front, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result);
    ::Sleep(15);
  }
}

// How long an activation waits at most for a click on one of this program's windows to end.
constexpr ULONGLONG kClickEndMs = 5000;

// A button that loses the focus between its press and its release forgets the press: an
// activation that took the foreground while the user holds the mouse button on one of this
// program's windows (the window has the mouse captured) would lose the click (Pause, an order).
// The activation lets such a click end first; its release and the click's handler run here.
void LetAClickEnd() {
  const ULONGLONG deadline = ::GetTickCount64() + kClickEndMs;
  while (::GetCapture() != nullptr && ::GetTickCount64() < deadline) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    if (!DispatchPending()) return;
  }
}

// The window that activation by title brings forward; nullptr for none.
HWND WindowTitled(const std::string& title) {
  if (title.empty()) return nullptr;
  Search s{Widen(title)};
  ::EnumWindows(&MatchTitle, reinterpret_cast<LPARAM>(&s));
  return s.equal ? s.equal : s.prefix;
}

} // namespace

void Win32ChartApp::AppActivate(const std::string& title) {
  HWND target = WindowTitled(title);
  if (!target) err::ThrowInvalidProcedureCall();
  // A window that shows a modal dialog is disabled and would take no key: the dialog comes
  // forward in its place, as when the user switches to that program.
  const HWND popup = ::GetLastActivePopup(target);
  if (popup && popup != target && ::IsWindowVisible(popup) && ::IsWindowEnabled(popup)) {
    target = popup;
  }
  LetAClickEnd();
  TakeForeground(target);
}

bool Win32ChartApp::ForegroundIsOf(const std::string& title) {
  const DWORD app = ProcessOf(WindowTitled(title));
  return app != 0 && app == ProcessOf(::GetForegroundWindow());
}

void Win32ChartApp::Shell(const std::string& commandLine) {
  std::wstring line = Widen(commandLine);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  if (line.empty()) err::ThrowFileNotFound();
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
    // The system's reason goes with the error, for the message that names the command.
    const DWORD code = ::GetLastError();
    wchar_t* text = nullptr;
    ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = text ? Narrow(text) : std::string();
    if (text) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
      reason.pop_back();
    }
    throw RuntimeError(53, "File not found (" + (reason.empty() ? "" : reason + ", ") +
                               "system error " + std::to_string(code) + ")");
  }
  ::AllowSetForegroundWindow(pi.dwProcessId);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}

void Win32ChartApp::SendKeys(const std::string& keys) { SendKeysChecked(keys, {}); }

bool Win32ChartApp::SendKeysChecked(const std::string& keys,
                                    const std::function<bool()>& beforeKey) {
  std::vector<INPUT> inputs;
  for (const KeyStroke& s : ParseKeys(keys)) AddStroke(s, inputs);
  // One chord at a time, each waited for, so that a menu opened by Alt+letter is there before
  // the letter that picks its entry arrives.
  size_t begin = 0;
  while (begin < inputs.size()) {
    size_t end = begin;
    int held = 0;
    do {
      const bool up = (inputs[end].ki.dwFlags & KEYEVENTF_KEYUP) != 0;
      held += up ? -1 : 1;
      ++end;
    } while (end < inputs.size() && held > 0);
    if (beforeKey && !beforeKey()) return false;
    ::SendInput(static_cast<UINT>(end - begin), &inputs[begin], sizeof(INPUT));
    WaitUntilProcessed();
    begin = end;
  }
  return true;
}

std::vector<NativeWindow> Win32ChartApp::TopLevelWindows() {
  std::vector<NativeWindow> all;
  for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    all.push_back(w);
  }
  return all;
}

std::string Win32ChartApp::WindowTitle(NativeWindow window) { return Narrow(TitleOf(H(window))); }

bool Win32ChartApp::IsWindowVisible(NativeWindow window) {
  return ::IsWindowVisible(H(window)) != FALSE;
}

NativeWindow Win32ChartApp::WindowOwner(NativeWindow window) {
  return ::GetWindow(H(window), GW_OWNER);
}

NativeWindow Win32ChartApp::FindTopWindow(const std::string& className, const std::string& title) {
  return ::FindWindowW(Widen(className).c_str(), Widen(title).c_str());
}

bool Win32ChartApp::Maximize(NativeWindow window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  if (!::GetWindowPlacement(H(window), &placement)) return false;
  placement.showCmd = SW_SHOWMAXIMIZED;
  if (::SetWindowPlacement(H(window), &placement)) return true;
  // Wine refuses the placement of another process's window; showing it maximised asks that
  // process to do the same.
  return ::ShowWindowAsync(H(window), SW_SHOWMAXIMIZED) != FALSE;
}

} // namespace ml::win
