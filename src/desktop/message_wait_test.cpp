/*
 * Tests the message-pumping wait against real windows and the real message queue: the timing of
 * Delay and Wait, dispatch of messages posted before or during a wait, timer sharing between a
 * wait and one nested in a handler, the timer name, and the posting again of a quit. Tests that
 * wait derive from WaitTest, so that parallel processes of this executable take turns instead of
 * sharing timers by name. ClickTarget is a hidden popup whose private message counts clicks and
 * runs a callback, giving a handler that runs inside the wait.
 */
#include "desktop/message_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "common/conversions.h"
#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "desktop/message_wait_test_support.h"
#include "desktop/tab_test_support.h"
#include "desktop/window.h"

namespace ml::win {
namespace {

using test::WaitTest;

// A hidden window whose "click" message runs a handler.
class ClickTarget : public Window {
 public:
  // A private application message, so that no other message sent to the window is counted.
  static constexpr UINT kClick = WM_APP + 7;
  using Window::Window;
  std::function<void()> onClick;
  int clicks = 0;

 protected:
  // Any other message goes to the base window's handling.
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == kClick) {
      ++clicks;
      if (onClick) onClick();
      return 0;
    }
    return Window::HandleMessage(msg, wp, lp);
  }
};

TEST_F(WaitTest, DelayOfZeroWaitsOneSecondAndWritesItBack) {
  int16_t ms = 0;
  auto t0 = std::chrono::steady_clock::now();
  Delay(ms);
  EXPECT_EQ(ms, 1000);
  // Only a lower bound, with 50 ms of slack for timer resolution.
  EXPECT_GE(MillisecondsSince(t0), 950);
}

TEST_F(WaitTest, ClickDuringDelayIsHandledBeforeDelayReturns) {
  FakeDialogs dialogs;
  ClickTarget target(dialogs);
  ASSERT_TRUE(target.Create(0, L"target", WS_POPUP, 0, 0, 10, 10));
  auto t0 = std::chrono::steady_clock::now();
  long long clickedAt = -1;
  // Records when the handler ran; a time below took shows it ran inside Delay and not after it.
  target.onClick = [&] { clickedAt = MillisecondsSince(t0); };
  HWND wnd = target.hwnd();
  // Posting from another thread after 150 ms puts the click in the queue while Delay is already
  // sleeping.
  std::thread clicker([wnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ::PostMessageW(wnd, ClickTarget::kClick, 0, 0);
  });
  int16_t ms = 500;
  Delay(ms);
  const long long took = MillisecondsSince(t0);
  clicker.join();
  EXPECT_EQ(ms, 500);
  EXPECT_EQ(target.clicks, 1);
  EXPECT_GE(clickedAt, 100);
  EXPECT_LT(clickedAt, took);
  EXPECT_GE(took, 450);
  // A loose upper bound: the wait must end after the click instead of hanging.
  EXPECT_LT(took, 5000);
}

TEST_F(WaitTest, NestedWaitInTheSameSecondSharesTheTimer) {
  FakeDialogs dialogs;
  ClickTarget target(dialogs);
  ASSERT_TRUE(target.Create(0, L"target", WS_POPUP, 0, 0, 10, 10));
  // Both waits start within milliseconds; should they straddle a change of second, try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    clsWaitableTimer outer;
    std::wstring innerName;
    bool innerShared = false;
    // The inner wait runs inside the outer wait's dispatch, starting within milliseconds, so both
    // usually get the same name.
    target.onClick = [&] {
      clsWaitableTimer inner;
      inner.Wait(50);
      innerName = inner.TimerName();
      innerShared = inner.OpenedExistingTimer();
    };
    ::PostMessageW(target.hwnd(), ClickTarget::kClick, 0, 0);
    outer.Wait(300);
    ASSERT_FALSE(innerName.empty());
    // Different names mean the two starts fell in different seconds; the sharing expectations hold
    // only for equal names.
    if (innerName != outer.TimerName()) continue;
    // The outer wait created the timer and the inner wait opened it.
    EXPECT_FALSE(outer.OpenedExistingTimer());
    EXPECT_TRUE(innerShared);
    // The name starts with the test executable's name, checked as a prefix at position 0.
    EXPECT_EQ(outer.TimerName().rfind(L"desktop_utilities_testTimer", 0), 0u);
    return;
  }
  FAIL() << "the two waits never started in the same second";
}

// The controls that this thread gives the focus to, in order (a CBT hook of the thread).
TEST_F(WaitTest, TabInTheQueueMovesTheFocusWhileTheWaitPumps) {
  test::TabTestWindow window;
  window.FocusFirstBox();
  ::PostMessageW(window.boxes[0], WM_KEYDOWN, VK_TAB, 1);
  // A zero wait only pumps the queued WM_KEYDOWN, which is expected to move the focus to the
  // second box.
  clsWaitableTimer().Wait(0);
  EXPECT_TRUE(window.GotFocus(1));
  EXPECT_EQ(window.Text(0), L""); // the Tab was not typed into the box
}

TEST(TimerNameTest, ExecutableNameTimerMinuteSecond) {
  SYSTEMTIME t{};
  t.wHour = 14;
  t.wMinute = 5;
  t.wSecond = 9;
  // The hour plays no part in the name.
  EXPECT_EQ(TimerNameAt(t), L"desktop_utilities_testTimer0509");
}

TEST_F(WaitTest, ZeroOrNegativeWaitOnlyDispatchesPendingMessages) {
  FakeDialogs dialogs;
  ClickTarget target(dialogs);
  ASSERT_TRUE(target.Create(0, L"target", WS_POPUP, 0, 0, 10, 10));
  // -32768 is the smallest int16_t value.
  for (int32_t ms : {0, -1, -32768}) {
    ::PostMessageW(target.hwnd(), ClickTarget::kClick, 0, 0);
    auto t0 = std::chrono::steady_clock::now();
    clsWaitableTimer().Wait(ms);
    // Each call must return well under 200 ms, as no time is waited.
    EXPECT_LT(MillisecondsSince(t0), 200) << ms;
  }
  // Each of the three posted clicks was dispatched by its own wait.
  EXPECT_EQ(target.clicks, 3);
}

TEST_F(WaitTest, QuitEndsTheWaitAndReachesTheMessageLoop) {
  ::PostQuitMessage(3);
  auto t0 = std::chrono::steady_clock::now();
  clsWaitableTimer().Wait(2000);
  // Ends long before the 2000 ms asked for.
  EXPECT_LT(MillisecondsSince(t0), 1000);
  MSG msg;
  // The quit is back in the queue with its code 3.
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WaitTest, WaiterPortWaitsThroughDelay) {
  Win32Waiter waiter;
  int16_t ms = 30;
  auto t0 = std::chrono::steady_clock::now();
  waiter.Delay(ms);
  // Allows 5 ms of slack under the 30 asked for.
  EXPECT_GE(MillisecondsSince(t0), 25);
  EXPECT_EQ(ms, 30);
}

} // namespace
} // namespace ml::win
