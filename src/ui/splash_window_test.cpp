// The splash window under Wine: its region, its unload timer and its double-click.
#include "ui/splash_window.h"

#include "desktop/win.h"

#include <gtest/gtest.h>

#include <chrono>

#include "common/ports_test_support.h"
#include "ui/program.h"

namespace ml {
namespace {

// Each test builds its own Program from fakes; the registry accessor throws, so any splash path
// that touches the registry fails the test.
class SplashTest : public ::testing::Test {
 protected:
  FakeLocale locale_;
  FakeDialogs dialogs_;
  FakeSettingsStore settings_;
  FakeWaiter waiter_;
  FakeChartApp chartApp_;
  Program program_{Platform{locale_, dialogs_, settings_, waiter_, chartApp_,
                            []() -> RegistryAccess& { throw std::runtime_error("no registry"); }}};
};

// The window's region in window coordinates: whether a point lies inside it.
bool InRegion(HWND wnd, int x, int y) {
  // An empty region to receive a copy of the window's region; GetWindowRgn returns ERROR when the
  // window has none, which counts every point as outside.
  HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
  const int kind = ::GetWindowRgn(wnd, rgn);
  const bool inside = kind != ERROR && ::PtInRegion(rgn, x, y);
  ::DeleteObject(rgn);
  return inside;
}

TEST_F(SplashTest, LoadCutsTheWindowToThePictureAndArmsTheUnloadTimer) {
  // The flag is true only after Form_Load has run, so Get must carry the window through its load
  // step.
  frmSplash& s = program_.forms.Get<frmSplash>();
  EXPECT_TRUE(s.tmrUnloadEnabled());
  // Nothing in the window ever sets the progress timer.
  EXPECT_FALSE(s.tmrProgressEnabled());
  EXPECT_EQ(s.lblTickerTape.Text(), "");
  wchar_t caption[16] = {};
  ::GetWindowTextW(s.hwnd(), caption, 16);
  EXPECT_STREQ(caption, L"Form1");
  EXPECT_EQ(::GetWindowLongW(s.hwnd(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
  // Inside the card, outside its rounded corners and beside the tab at the bottom.
  EXPECT_TRUE(InRegion(s.hwnd(), 260, 150));
  EXPECT_TRUE(InRegion(s.hwnd(), 260, 320));
  EXPECT_FALSE(InRegion(s.hwnd(), 1, 1));
  EXPECT_FALSE(InRegion(s.hwnd(), 519, 325));
  EXPECT_FALSE(InRegion(s.hwnd(), 60, 320));
}

TEST_F(SplashTest, DoubleClickUnloadsAtOnceAndALaterLoadBuildsAFreshWindow) {
  frmSplash& s = program_.forms.Get<frmSplash>();
  HWND first = s.hwnd();
  ::SendMessageW(first, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 100));
  EXPECT_EQ(program_.forms.IfLoaded<frmSplash>(), nullptr);
  EXPECT_FALSE(::IsWindow(first));
  program_.forms.CollectGarbage();

  // The second window must apply its region and arm its timer again, not inherit them from the
  // destroyed one.
  frmSplash& again = program_.forms.Get<frmSplash>();
  EXPECT_TRUE(InRegion(again.hwnd(), 260, 150));
  EXPECT_FALSE(InRegion(again.hwnd(), 1, 1));
  EXPECT_TRUE(again.tmrUnloadEnabled());
}

TEST_F(SplashTest, ClosesItselfAboutFiveSecondsAfterItsLoadStep) {
  const auto start = std::chrono::steady_clock::now();
  program_.forms.Get<frmSplash>().Show();
  MSG msg;
  // WM_TIMER arrives only through a message loop, so the test pumps messages itself; the 8-second
  // cap stops a hang if the timer never fires.
  while (program_.forms.IfLoaded<frmSplash>() != nullptr &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::DispatchMessageW(&msg);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(program_.forms.IfLoaded<frmSplash>(), nullptr);
  // The 5,000 ms timer, less 100 ms slack for timer granularity.
  EXPECT_GE(elapsed, std::chrono::milliseconds(4900));
  EXPECT_LT(elapsed, std::chrono::milliseconds(7000));
}

} // namespace
} // namespace ml
