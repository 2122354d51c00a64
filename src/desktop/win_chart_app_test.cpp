#include "desktop/win_chart_app.h"

#include <gtest/gtest.h>

#include "desktop/tab_test_support.h"

namespace ml::win {
namespace {

// Keys sent while a window of the program itself is in the front (the charting application did
// not come forward) are taken by the program, as its own message loops take them: Tab moves the
// focus to the next text box and types nothing.
// Needs the foreground: on a desktop of its own.
TEST(Win32ChartAppInFrontTest, TabSentToAWindowOfTheProgramMovesItsFocus) {
  test::TabTestWindow window;
  ASSERT_NE(window.hwnd(), nullptr);
  ::SetForegroundWindow(window.hwnd());
  window.FocusFirstBox();
  ASSERT_EQ(::GetForegroundWindow(), window.hwnd());
  Win32ChartApp().SendKeys("{TAB}");
  EXPECT_TRUE(window.GotFocus(1));
  EXPECT_EQ(window.Text(0), L""); // the Tab was not typed into the box
}

} // namespace
} // namespace ml::win
