#include "desktop/win_chart_app.h"

#include <gtest/gtest.h>

#include "desktop/tab_test_support.h"

namespace ml::win {
namespace {

// Keys sent while a window of the program itself is in the front (the charting application did
// not come forward) are taken by the program, as its own message loops take them: Tab moves the
// focus to the next text box and types nothing.
TEST(Win32ChartAppTest, TabSentToAWindowOfTheProgramMovesItsFocus) {
  test::TabTestWindow window;
  ASSERT_NE(window.hwnd(), nullptr);
  // Window tests share one desktop: another test's window may take the front while the key is
  // on its way, and the key then goes there. Such a try tells nothing and is made again.
  bool told = false;
  for (int attempt = 0; attempt < 10 && !told; ++attempt) {
    ::SetForegroundWindow(window.hwnd());
    window.FocusFirstBox();
    if (::GetForegroundWindow() != window.hwnd()) continue;
    Win32ChartApp().SendKeys("{TAB}");
    told = ::GetForegroundWindow() == window.hwnd();
  }
  if (!told) GTEST_SKIP() << "another program kept the front";
  EXPECT_TRUE(window.GotFocus(1));
  EXPECT_EQ(window.Text(0), L""); // the Tab was not typed into the box
}

} // namespace
} // namespace ml::win
