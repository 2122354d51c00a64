/*
 * Waits a given time on the calling thread while dispatching its window messages, so handlers of
 * any window run during the wait. Run creates or opens a manual-reset waitable timer named by
 * TimerNameAt and arms it relative to now. It then sleeps in MsgWaitForMultipleObjects on the
 * timer and the message queue, pumping after every wake; PumpUntil is the tick-count fallback when
 * no timer gets armed or the wait fails. A WM_QUIT found by PumpMessages ends the wait and is
 * posted again with its code at the end of Run.
 */
#include "desktop/message_wait.h"

#include <algorithm>
#include <cwchar>

#include "common/runtime_error.h"
#include "desktop/dialog_keys.h"

namespace ml::win {

namespace {

// Dispatches every pending message. A quit message is not dispatched: false, with its code.
bool PumpMessages(int& quitCode) {
  MSG msg;
  // PM_REMOVE takes each message out of the queue, so the loop ends once the queue is empty;
  // WM_QUIT is taken out here too, which is why Run posts it again.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quitCode = static_cast<int>(msg.wParam);
      return false;
    }
    DispatchInput(msg);
  }
  return true;
}

// Waits until deadline (GetTickCount64) while dispatching messages; false when a quit arrived.
bool PumpUntil(ULONGLONG deadline, int& quitCode) {
  // The remaining time is computed again on each pass, so a wake for a message does not restart
  // the full wait.
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    // At or past the deadline, one last pump dispatches what arrived meanwhile.
    if (now >= deadline) return PumpMessages(quitCode);
    // Wakes on timeout or on any input in the queue; the timeout fits a DWORD, being at most the
    // int32 milliseconds given to Run.
    const DWORD r = ::MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                                static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    if (!PumpMessages(quitCode)) return false;
    // After a failed wait, a 1 ms sleep keeps the loop from spinning.
    if (r == WAIT_FAILED) ::Sleep(1);
  }
}

} // namespace

std::wstring TimerNameAt(const SYSTEMTIME& localTime) {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  // GetModuleFileNameW gives the buffer size when it truncates; min keeps the length within the
  // buffer either way.
  std::wstring exe(path, std::min<DWORD>(n, MAX_PATH));
  const size_t slash = exe.find_last_of(L"\\/");
  if (slash != std::wstring::npos) exe.erase(0, slash + 1);
  const size_t dot = exe.rfind(L'.');
  if (dot != std::wstring::npos) exe.erase(dot);
  wchar_t stamp[8] = {};
  // Each field is taken modulo 100 so that the two %02u groups always give four digits, e.g.
  // minute 5 and second 9 give 0509.
  std::swprintf(stamp, 8, L"%02u%02u", static_cast<unsigned>(localTime.wMinute) % 100u,
                static_cast<unsigned>(localTime.wSecond) % 100u);
  return exe + L"Timer" + stamp;
}

void clsWaitableTimer::Wait(int32_t MilliSeconds) {
  try {
    Run(MilliSeconds);
  } catch (const RuntimeError& e) {
    throw RuntimeError(e.Number(), "[clsWaitableTimer.Wait]" + e.Description());
  }
}

void clsWaitableTimer::Run(int32_t milliseconds) {
  int quitCode = 0;
  bool quit = false;
  // Zero or negative: only the messages already queued are dispatched, and no timer is made.
  if (milliseconds <= 0) {
    quit = !PumpMessages(quitCode);
  } else {
    // The deadline is fixed before the timer is made, so the fallback waits only what is left of
    // the requested time.
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    name_ = TimerNameAt(now);
    ::SetLastError(ERROR_SUCCESS);
    timer_.reset(::CreateWaitableTimerW(nullptr, TRUE, name_.c_str()));
    // The last error was cleared just before, so ERROR_ALREADY_EXISTS here means a timer of this
    // name already existed, e.g. one made by a wait in the same minute and second.
    openedExisting_ = timer_ && ::GetLastError() == ERROR_ALREADY_EXISTS;
    bool armed = false;
    if (timer_) {
      LARGE_INTEGER due;
      if (!openedExisting_) {
        // A fresh timer is first armed for 100 ns (negative means relative, in 100 ns units); a
        // timer that existed already skips this and is only re-armed below.
        due.QuadPart = -1;
        ::SetWaitableTimer(timer_.get(), &due, 0, nullptr, nullptr, FALSE);
      }
      // Relative due time in 100 ns units: 300 ms gives -3,000,000.
      due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10000;
      armed = ::SetWaitableTimer(timer_.get(), &due, 0, nullptr, nullptr, FALSE) != 0;
    }
    if (armed) {
      for (;;) {
        HANDLE h = timer_.get();
        // Sleeps until the timer is signalled or input arrives; messages are pumped after every
        // wake, whatever the cause.
        const DWORD r = ::MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, QS_ALLINPUT);
        if (!PumpMessages(quitCode)) {
          quit = true;
          break;
        }
        // The timer was signalled: the time is up.
        if (r == WAIT_OBJECT_0) break;
        if (r == WAIT_FAILED) {
          // A failed wait falls back to pumping until the same deadline.
          quit = !PumpUntil(deadline, quitCode);
          break;
        }
      }
    } else {
      quit = !PumpUntil(deadline, quitCode);
    }
    // The handle is closed at the end of each timed wait, so the next wait starts with a new one.
    timer_.reset();
  }
  // Posts again the WM_QUIT that PumpMessages removed, for the outer message loop.
  if (quit) ::PostQuitMessage(quitCode);
}

void Delay(int16_t& milliseconds) {
  clsWaitableTimer timer;
  // The caller's variable receives the 1000 that replaced the 0.
  if (milliseconds == 0) milliseconds = 1000;
  timer.Wait(milliseconds);
}

} // namespace ml::win
