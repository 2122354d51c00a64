// End to end under Wine: a fresh replay start against the stand-in charting application
// MSWIN.EXE, with the Win32 charting-application port and the real message-pumping wait. The data
// folder's name holds parentheses, which must reach the Open dialog as typed text. Needs the
// foreground, so it runs alone.
#include <gtest/gtest.h>

#include "desktop/win.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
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

// The Win32 ports over a data folder (root\folder) holding SET, 40 daily bars, with the start
// date at bar 36, for starts against the stand-in.
struct StandInReplay : test::ReplayRig<win::Win32Waiter, win::Win32ChartApp> {
  StandInReplay(PortfolioDb& db, const std::filesystem::path& root,
                const std::string& folder = "Data", int openDialogTimeoutMs = 5000)
      : ReplayRig(db, root / folder, test::ProgramPathRegistry(StandInFolder()),
                  openDialogTimeoutMs) {
    WriteData();
    h.startDate.year = series.Dates[36] / 10000;
    h.startDate.month = series.Dates[36] / 100 % 100;
    h.startDate.day = series.Dates[36] % 100;
    delayList.text = "0";
  }
};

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
  StandInReplay r(db, dir.Path(), "Data (old)", 10000);
  const BarSeries& series = r.series;
  test::Harness& h = r.h;

  StartSimulation(r.c, "Form1");

  EXPECT_TRUE(h.dialogs.boxes.empty()) << h.dialogs.boxes.front().text;
  EXPECT_EQ(h.state.CurrentBar, series.LastIndex());
  EXPECT_TRUE(test::SameBars(
      test::ReadSecurity(r.workDir.string(), "SET", periodicity::kDaily, kNoInterval), series));
  EXPECT_EQ(r.nav.status, "End of data feed... ");
  EXPECT_EQ(r.panel.positions.size(), 4u); // bars 36 to 39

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

// The stand-in started by the test behaves as ML_STANDIN_MODE says, for the length of the test.
class MisbehavingStandIn : public ReplayEndToEnd {
 protected:
  void Mode(const wchar_t* mode) { ::SetEnvironmentVariableW(L"ML_STANDIN_MODE", mode); }
  void TearDown() override {
    ::SetEnvironmentVariableW(L"ML_STANDIN_MODE", nullptr);
    ReplayEndToEnd::TearDown();
  }
};

// The longest time between two ticks of a 50 ms timer while the replay's start ran: how long the
// windows went without answering.
class AnswerWatch {
 public:
  AnswerWatch() {
    self_ = this;
    last_ = ::GetTickCount64();
    timer_ = ::SetTimer(nullptr, 0, 50, &Tick);
  }
  ~AnswerWatch() { ::KillTimer(nullptr, timer_); }
  ULONGLONG LongestGap() {
    Tick(nullptr, 0, 0, 0);
    return longest_;
  }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    const ULONGLONG now = ::GetTickCount64();
    self_->longest_ = std::max(self_->longest_, now - self_->last_);
    self_->last_ = now;
  }
  static inline AnswerWatch* self_ = nullptr;
  UINT_PTR timer_ = 0;
  ULONGLONG last_ = 0, longest_ = 0;
};

// MetaStock ignores File Open: the start waits for the dialog with the windows answering, then
// tells which step failed; no bar is fed and the setup window is ready for the next start.
TEST_F(MisbehavingStandIn, NoOpenDialogIsToldAndTheStartStaysIdle) {
  Mode(L"no-open-dialog");
  StandInReplay r(db, dir.Path());
  AnswerWatch watch;
  StartSimulation(r.c, "Form1");
  EXPECT_LT(watch.LongestGap(), 1500u) << "the windows did not answer meanwhile";
  ASSERT_EQ(r.h.dialogs.boxes.size(), 1u);
  EXPECT_EQ(r.h.dialogs.boxes[0].text,
            std::string(kChartNotOpenedMessage) + "MetaStock did not show its Open dialog.");
  EXPECT_TRUE(r.h.state.StopRequested);
  EXPECT_TRUE(r.nav.play);
  EXPECT_FALSE(r.nav.pause);
  EXPECT_EQ(r.setup.look, "ready");
  EXPECT_TRUE(r.panel.positions.empty()) << "no bar fed";
  EXPECT_NE(r.nav.status, "Ready to rock with [SET] ....");
}

// MetaStock shows its window only after the ten seconds that the start waits: the start says so
// and leaves the working folder alone; once MetaStock shows, the next start opens the chart.
TEST_F(MisbehavingStandIn, LateMetaStockIsToldThenTheNextStartOpensTheChart) {
  Mode(L"late=15000");
  StandInReplay r(db, dir.Path());
  { std::ofstream(r.workDir / "KEEP.DAT") << "kept"; }
  AnswerWatch watch;
  StartSimulation(r.c, "Form1");
  EXPECT_LT(watch.LongestGap(), 1500u) << "the windows did not answer meanwhile";
  ASSERT_EQ(r.h.dialogs.boxes.size(), 1u);
  EXPECT_EQ(r.h.dialogs.boxes[0].text.rfind(
                std::string(kChartNotOpenedMessage) + "MetaStock was started (", 0),
            0u)
      << r.h.dialogs.boxes[0].text;
  EXPECT_TRUE(std::filesystem::exists(r.workDir / "KEEP.DAT"));
  EXPECT_TRUE(r.nav.play);
  EXPECT_FALSE(r.nav.pause);
  EXPECT_TRUE(r.panel.positions.empty());

  ASSERT_TRUE(e2e::WaitFor([] { return e2e::StandInFrame() != nullptr; }, 20000));
  r.h.dialogs.boxes.clear();
  StartSimulation(r.c, "Form1");
  EXPECT_TRUE(r.h.dialogs.boxes.empty());
  EXPECT_EQ(r.h.state.CurrentBar, r.series.LastIndex());
  EXPECT_EQ(r.nav.status, "End of data feed... ");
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
