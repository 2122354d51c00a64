/*
 * Shared helpers for the end-to-end drivers. Each check printed through Check adds to one failure
 * count, and Finish turns that count into the driver's exit code, so every check must come before
 * Finish. The waits poll a condition until a deadline. The window helpers read another process's
 * windows, with top-level windows listed in the order EnumWindows gives them. The process helpers
 * run a command to its end or inside a job, and the remaining helpers find or end the
 * MetaStock-titled frame, convert Unix paths and set registry values.
 */
#include "e2e/support/e2e_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <utility>

#include "common/utf16.h"

namespace ml::e2e {

namespace {
// Kept for the whole run; only Check raises it and only Finish and Failures read it.
int failures = 0;
} // namespace

bool Check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
  return ok;
}

int Failures() { return failures; }

// Two failed checks, for example, print "FAILED: 2 failure(s)" and make the driver exit with 1.
int Finish() {
  if (failures == 0) {
    std::printf("PASSED\n");
    return 0;
  }
  std::printf("FAILED: %d failure(s)\n", failures);
  return 1;
}

// Tries done every pollMilliseconds and once more at the deadline, so a condition met just then
// still counts: 3000 and 100 give up to 31 tries. With zero milliseconds done is still called
// once. Only the sleeps are counted, so slow calls of done stretch the wait.
bool WaitFor(const std::function<bool()>& done, int milliseconds, int pollMilliseconds) {
  for (int waited = 0; waited < milliseconds; waited += pollMilliseconds) {
    if (done()) return true;
    ::Sleep(static_cast<DWORD>(pollMilliseconds));
  }
  return done();
}

// SendMessageTimeout rather than GetWindowText: a window of another process that hangs must not
// hang the driver with it.
std::wstring WindowText(HWND wnd) {
  wchar_t buf[1024] = {};
  DWORD_PTR length = 0;
  // A hung window or a timeout yields the same empty text as a window without text; length is the
  // number of characters copied.
  if (::SendMessageTimeoutW(wnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                            5000, &length) == 0) {
    return L"";
  }
  return std::wstring(buf, length);
}

std::wstring ClassOf(HWND wnd) {
  wchar_t buf[256] = {};
  ::GetClassNameW(wnd, buf, 256);
  return buf;
}

DWORD ProcessOf(HWND wnd) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(wnd, &pid);
  return pid;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> all;
  ::EnumWindows(
      [](HWND wnd, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(wnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

HWND FindTopLevel(const std::function<bool(HWND)>& match) {
  for (HWND wnd : TopLevelWindows()) {
    if (match(wnd)) return wnd;
  }
  return nullptr;
}

std::wstring WinePath(const std::string& unixPath) {
  std::wstring path = Widen(unixPath);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  // Wine's Z: drive is the Unix root, so "/tmp/a" becomes "Z:\tmp\a".
  return L"Z:" + path;
}

std::wstring RegistryText(HKEY root, const std::wstring& key, const std::wstring& value) {
  wchar_t buf[1024] = {};
  // bytes is the buffer's size going in; a value longer than the buffer fails and reads as
  // "<missing>", as an absent one does.
  DWORD bytes = sizeof buf;
  if (::RegGetValueW(root, key.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr, buf, &bytes) !=
      ERROR_SUCCESS) {
    return L"<missing>";
  }
  return buf;
}

int RunToEnd(const std::wstring& commandLine, DWORD timeoutMilliseconds) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring cmd = commandLine; // CreateProcessW may write into it
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
    return -1;
  }
  // Owning both handles closes them on every return, including the timeout.
  const win::KernelHandle process(pi.hProcess), thread(pi.hThread);
  // -2 means the wait timed out and the process is left running; -1 means it never started.
  if (::WaitForSingleObject(process.get(), timeoutMilliseconds) != WAIT_OBJECT_0) return -2;
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  return static_cast<int>(code);
}

// Started suspended and resumed only once it is in the job, so that nothing it starts can escape
// the job.
JobProcess StartInJob(const std::wstring& commandLine, const std::wstring& folder, int showWindow) {
  JobProcess p;
  // The job's limit ends every process in it once the job's last handle is closed.
  p.job.reset(::CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(p.job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (showWindow != -1) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(showWindow);
  }
  PROCESS_INFORMATION pi{};
  std::wstring cmd = commandLine;
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        folder.c_str(), &si, &pi)) {
    // Here the result holds a job but no process and a zero pid.
    return p;
  }
  p.process.reset(pi.hProcess);
  p.thread.reset(pi.hThread);
  p.pid = pi.dwProcessId;
  ::AssignProcessToJobObject(p.job.get(), p.process.get());
  ::ResumeThread(p.thread.get());
  return p;
}

HWND StandInFrame() {
  return FindTopLevel([](HWND wnd) {
    wchar_t title[512] = {};
    ::GetWindowTextW(wnd, title, 512);
    // Owned windows are skipped, so a dialog of MetaStock is never taken for its frame.
    return std::wstring(title).rfind(L"MetaStock", 0) == 0 && ::GetWindow(wnd, GW_OWNER) == nullptr;
  });
}

void EndStandIn() {
  for (HWND frame = StandInFrame(); frame != nullptr; frame = StandInFrame()) {
    const win::KernelHandle process(
        ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ProcessOf(frame)));
    // Returning here keeps a frame that cannot be opened from being found again forever.
    if (!process) return;
    ::TerminateProcess(process.get(), 0);
    ::WaitForSingleObject(process.get(), 5000);
  }
}

void UseDecimalCommaWhenAsked() {
  // Without this variable the user's number format stays untouched.
  if (_wgetenv(L"ML_E2E_DECIMAL_COMMA") == nullptr) return;
  HKEY k = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS) {
    return;
  }
  for (const auto& [name, value] : {std::pair{L"sDecimal", L","}, std::pair{L"sThousand", L"."}}) {
    ::RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
  }
  ::RegCloseKey(k);
  std::printf("numbers with a decimal comma\n");
}

} // namespace ml::e2e
