#include "desktop/win_chart_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/ports_test_support.h"
#include "desktop/window.h"

namespace ml::win {
namespace {

std::vector<HWND>* g_focused = nullptr;
LRESULT CALLBACK RecordFocus(int code, WPARAM wp, LPARAM lp) {
  HWND to = reinterpret_cast<HWND>(wp);
  if (code == HCBT_SETFOCUS && to != nullptr && ::GetAncestor(to, GA_ROOT) != to && g_focused) {
    g_focused->push_back(to);
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

// Keys sent while a window of the program itself is in the front (the charting application did
// not come forward) are taken by the program, as its own message loops take them: Tab moves the
// focus to the next text box and types nothing.
TEST(Win32ChartAppTest, TabSentToAWindowOfTheProgramMovesItsFocus) {
  FakeDialogs dialogs;
  Window window(dialogs);
  ASSERT_TRUE(window.Create(0, L"keys", WS_POPUP | WS_VISIBLE, 0, 0, 200, 80));
  HWND boxes[2] = {};
  for (int i = 0; i < 2; ++i) {
    boxes[i] = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10,
                                 10 + 30 * i, 100, 20, window.hwnd(), nullptr, nullptr, nullptr);
  }
  std::vector<HWND> focused;
  g_focused = &focused;
  HHOOK hook = ::SetWindowsHookExW(WH_CBT, &RecordFocus, nullptr, ::GetCurrentThreadId());
  // Window tests share one desktop: another test's window may take the front while the key is
  // on its way, and the key then goes there. Such a try tells nothing and is made again.
  bool told = false;
  for (int attempt = 0; attempt < 10 && !told; ++attempt) {
    ::SetForegroundWindow(window.hwnd());
    ::SetFocus(boxes[0]);
    focused.clear();
    if (::GetForegroundWindow() != window.hwnd()) continue;
    Win32ChartApp().SendKeys("{TAB}");
    told = ::GetForegroundWindow() == window.hwnd();
  }
  ::UnhookWindowsHookEx(hook);
  g_focused = nullptr;
  if (!told) GTEST_SKIP() << "another program kept the front";
  EXPECT_NE(std::find(focused.begin(), focused.end(), boxes[1]), focused.end());
  wchar_t typed[8] = {};
  ::GetWindowTextW(boxes[0], typed, 8);
  EXPECT_STREQ(typed, L""); // the Tab was not typed into the box
}

} // namespace
} // namespace ml::win
