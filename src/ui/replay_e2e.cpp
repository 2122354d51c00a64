// End to end under Wine: a fresh replay start against the stand-in charting application
// MSWIN.EXE, with the Win32 charting-application port and the real message-pumping wait. The data
// folder's name holds parentheses, which must reach the Open dialog as typed text. Needs the
// foreground, so it runs alone.
#include <gtest/gtest.h>

#include "desktop/win.h"

#include <cstdio>
#include <string>

#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/message_wait.h"
#include "desktop/win_chart_app.h"
#include "e2e/support/e2e_test_support.h"
#include "replay/chart_automation.h"
#include "replay/keys.h"
#include "replay/replay_control.h"
#include "replay/replay_test_support.h"

namespace ml {
namespace {

// The stand-in's folder as Wine shows the build tree.
std::string StandInFolder() { return Narrow(e2e::WinePath(ML_MSWIN_DIR)); }

BOOL CALLBACK CollectChild(HWND wnd, LPARAM lp) {
  wchar_t title[512] = {};
  ::GetWindowTextW(wnd, title, 512);
  reinterpret_cast<std::vector<std::string>*>(lp)->push_back(Narrow(title));
  return TRUE;
}

// Ends the stand-in started by the test, or left by an earlier run in this prefix, around each
// test.
class ReplayEndToEnd : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    e2e::EndStandIn();
  }
  void TearDown() override { e2e::EndStandIn(); }
};

TEST_F(ReplayEndToEnd, FreshStartOpensTheSymbolInTheStandInAndFeedsToTheEnd) {
  const std::filesystem::path dataDir = dir.Path() / "Data (old)";
  const std::filesystem::path workDir = dataDir / "Simulate";
  const BarSeries series = test::DailySeries(40);
  test::WriteFolder(dataDir, {{"SET", periodicity::kDaily, kNoInterval, series}});
  std::filesystem::create_directories(workDir);

  test::Harness h;
  h.state.DataFolder = dataDir.string();
  h.state.WorkFolder = workDir.string();
  h.state.Symbol = "SET";
  h.startDate.year = series.Dates[36] / 10000;
  h.startDate.month = series.Dates[36] / 100 % 100;
  h.startDate.day = series.Dates[36] % 100;
  PositionBook book;
  FakeLocale locale;
  win::Win32Waiter waiter;
  win::Win32ChartApp app;
  FakeRegistry registry = test::ProgramPathRegistry(StandInFolder());
  test::FakeNavigation nav;
  test::FakeSetupWindow setup;
  test::FakeDelayList delayList;
  delayList.text = "0";
  test::FakeTradingPanel panel;
  ReplayContext c{h.data,
                  book,
                  db,
                  locale,
                  waiter,
                  app,
                  [&]() -> RegistryAccess& { return registry; },
                  setup,
                  nav,
                  delayList,
                  panel,
                  nullptr,
                  nullptr,
                  10000,
                  {},
                  nullptr};

  StartSimulation(c, "Form1");

  EXPECT_TRUE(h.dialogs.boxes.empty()) << h.dialogs.boxes.front().text;
  EXPECT_EQ(h.state.CurrentBar, series.LastIndex());
  EXPECT_TRUE(test::SameBars(
      test::ReadSecurity(workDir.string(), "SET", periodicity::kDaily, kNoInterval), series));
  EXPECT_EQ(nav.status, "End of data feed... ");
  EXPECT_EQ(panel.positions.size(), 4u); // bars 36 to 39

  HWND frame = e2e::StandInFrame();
  ASSERT_NE(frame, nullptr) << "MSWIN.EXE was not started";
  EXPECT_TRUE(::IsZoomed(frame));
  std::vector<std::string> titles;
  ::EnumChildWindows(frame, &CollectChild, reinterpret_cast<LPARAM>(&titles));
  // The chart opened from the working folder, typed with its parentheses, and was redrawn after
  // the last bar.
  bool chart = false;
  for (const std::string& t : titles) {
    if (t.rfind("SET (", 0) != 0) continue;
    chart = true;
    EXPECT_NE(t.find("Data (old)\\Simulate"), std::string::npos) << t;
    EXPECT_NE(t.find("Last: "), std::string::npos) << t;
    std::printf("chart: %s\n", t.c_str());
  }
  EXPECT_TRUE(chart) << "no chart window of SET";
}

// The keystroke port typing into a window of this process: activation by the beginning of a
// title, outside text typed literally after escaping, a missing title refused with error 5.
TEST(ChartAppKeys, EscapedTextArrivesLiterally) {
  HWND frame = ::CreateWindowExW(0, L"STATIC", L"Marketloom keys test", WS_OVERLAPPEDWINDOW, 100,
                                 100, 400, 120, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 380,
                                24, frame, nullptr, nullptr, nullptr);
  ::ShowWindow(frame, SW_SHOW);
  win::Win32ChartApp app;
  app.AppActivate("Marketloom keys");
  ::SetFocus(edit);
  const std::string text = "C:\\Data (old)\\{x}+%^~[1] Symbol";
  app.SendKeys(EscapeKeys(text));
  wchar_t typed[256] = {};
  ::GetWindowTextW(edit, typed, 256);
  EXPECT_EQ(Narrow(typed), text);
  EXPECT_EQ(app.FindTopWindow("Static", "Marketloom keys test"), frame);
  EXPECT_EQ(app.WindowTitle(frame), "Marketloom keys test");
  EXPECT_TRUE(app.IsWindowVisible(frame));
  EXPECT_EQ(app.WindowOwner(frame), nullptr);
  try {
    app.AppActivate("No window has this title");
    ADD_FAILURE() << "activated a missing window";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 5);
  }
  ::DestroyWindow(frame);
}

} // namespace
} // namespace ml
