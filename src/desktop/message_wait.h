#pragma once
// The message-pumping wait. A wait sleeps in the kernel on a named waitable timer together with
// the thread's message queue and dispatches every message that arrives, so any handler of any
// window (a click on Pause, Next, Close & Return) runs inside it. Nothing guards against such
// re-entry.
#include <cstdint>
#include <string>

#include "common/ports.h"
#include "desktop/handles.h"
#include "desktop/win.h"

namespace ml::win {

// One wait at a time per instance; the instance may be reused for further waits (the slides use
// one for all their steps).
class clsWaitableTimer {
 public:
  clsWaitableTimer() = default;
  ~clsWaitableTimer() = default; // closes a handle that an interrupted wait left behind
  clsWaitableTimer(const clsWaitableTimer&) = delete;
  clsWaitableTimer& operator=(const clsWaitableTimer&) = delete;

  // Returns after MilliSeconds, having dispatched the messages that arrived meanwhile. The timer
  // is named after the executable and the minute and second of the start (TimerNameAt), so two
  // waits started in the same second share one timer: the later one re-arms it with its own time
  // and does not arm it with the initial 100 ns first. A time of 0 or less only dispatches what
  // is pending. When no timer can be had, the same time is waited with a plain message-pumping
  // wait. A quit message ends the wait at once and is posted again for the message loop.
  // A RuntimeError from inside comes out with "[clsWaitableTimer.Wait]" before its description.
  void Wait(int32_t MilliSeconds);

  // The timer name of the last wait, and whether that wait opened a timer that existed already.
  const std::wstring& TimerName() const { return name_; }
  bool OpenedExistingTimer() const { return openedExisting_; }

 private:
  void Run(int32_t milliseconds);

  KernelHandle timer_;
  std::wstring name_;
  bool openedExisting_ = false;
};

// The name of a timer started at localTime: the executable's file name without its extension,
// "Timer", then the two-digit minute and second (MarketloomTimer0509 at 14:05:09).
std::wstring TimerNameAt(const SYSTEMTIME& localTime);

// Waits milliseconds through a new clsWaitableTimer; a 0 becomes 1,000, written back.
void Delay(int16_t& milliseconds);

// The Waiter port over Delay.
class Win32Waiter : public Waiter {
 public:
  void Delay(int16_t& milliseconds) override { win::Delay(milliseconds); }
};

} // namespace ml::win
