#pragma once
// For tests that wait through the message-pumping wait (message_wait.h).
#include <gtest/gtest.h>

#include <chrono>

#include "desktop/handles.h"
#include "desktop/win.h"

namespace ml::win::test {

// Waits of one executable share timers by name, and ctest runs every test in a process of its
// own, in parallel: the waiting tests of this program take turns through a named mutex.
class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    turn_.reset(::CreateMutexW(nullptr, FALSE, L"MarketloomDesktopWaitTests"));
    ASSERT_TRUE(turn_);
    const DWORD r = ::WaitForSingleObject(turn_.get(), 60000);
    ASSERT_TRUE(r == WAIT_OBJECT_0 || r == WAIT_ABANDONED);
    owned_ = true;
  }
  void TearDown() override {
    if (owned_) ::ReleaseMutex(turn_.get());
  }
  static long long MillisecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 t0)
        .count();
  }

  KernelHandle turn_;
  bool owned_ = false;
};

} // namespace ml::win::test
