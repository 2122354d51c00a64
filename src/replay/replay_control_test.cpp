#include "replay/replay_control.h"

#include <gtest/gtest.h>

#include "replay/chart_automation.h"
#include "replay/replay_test_support.h"

namespace ml {
namespace {

using Strings = std::vector<std::string>;

class ReplayControlTest : public test::ReplayTest {
 protected:
  // Counts the waits of BarDelay (the refresh waits 500 ms).
  int BarWaits() {
    return static_cast<int>(
        std::count(waiter.delays.begin(), waiter.delays.end(), h.state.BarDelay));
  }
  void ExpectWorkingCopyAtCurrentBar() {
    EXPECT_TRUE(test::SameBars(WorkingCopy(), test::Slice(series, 0, h.state.CurrentBar)))
        << "current bar " << h.state.CurrentBar;
  }
};

TEST_F(ReplayControlTest, DelayTextBecomesMilliseconds) {
  struct Case {
    const char* text;
    std::string shownText;
    int16_t firstWait;
    int16_t barDelay;
  };
  const Case cases[] = {
      {"", "3", 3000, 3000},      {"0", "0", 1000, 1000},     {"2.5", "2.5", 2000, 2000},
      {"3.5", "3.5", 4000, 4000}, {"32", "32", 32000, 32000},
  };
  for (const Case& k : cases) {
    PausedAt(series.LastIndex() - 1);
    waiter.delays.clear();
    delayList.text = k.text;
    StartSimulation(c, "Form2");
    EXPECT_EQ(delayList.text, k.shownText);
    ASSERT_EQ(waiter.delays.size(), 2u) << k.text; // the refresh's 500 ms, then one bar wait
    EXPECT_EQ(waiter.delays[1], k.firstWait) << k.text;
    EXPECT_EQ(h.state.BarDelay, k.barDelay) << k.text;
    EXPECT_TRUE(h.dialogs.boxes.empty()) << k.text;
  }
}

TEST_F(ReplayControlTest, DelayItCannotHoldIsToldAndLeavesTheWindowsIdle) {
  for (const char* text : {"33", "abc", "-1"}) {
    PausedAt(10);
    h.dialogs.boxes.clear();
    delayList.text = text;
    delayList.enabled = false;
    StartSimulation(c, "Form2");
    ASSERT_EQ(h.dialogs.boxes.size(), 1u) << text;
    EXPECT_EQ(h.dialogs.boxes[0].text, kBadDelayMessage);
    EXPECT_TRUE(h.state.StopRequested);
    EXPECT_TRUE(nav.play);
    EXPECT_FALSE(nav.pause);
    EXPECT_EQ(setup.look, "idle");
    EXPECT_TRUE(delayList.enabled);
    EXPECT_EQ(h.state.CurrentBar, 10);
  }
}

TEST_F(ReplayControlTest, EmptySymbolIsToldAndChangesNoButtonButTheTableIsEmptied) {
  Insert(test::Trade{});
  setup.symbol = "";
  h.state.StopRequested = false;
  StartSimulation(c, "Form1");
  ASSERT_EQ(h.dialogs.boxes.size(), 1u);
  EXPECT_EQ(h.dialogs.boxes[0].text, "Plase specificy Symbol to simulate!");
  EXPECT_EQ(h.dialogs.boxes[0].style, mb::kOkOnly | mb::kInformation);
  EXPECT_EQ(h.dialogs.boxes[0].title, "Marketloom");
  EXPECT_TRUE(h.state.StopRequested);
  EXPECT_TRUE(nav.play && nav.pause);
  EXPECT_EQ(setup.look, "design");
  EXPECT_TRUE(app.log.empty());
  EXPECT_EQ(Count(kTradeTable), 0);
}

TEST_F(ReplayControlTest, PlayAfterPauseEmptiesTheTableAgainWhenTicked) {
  for (bool ticked : {true, false}) {
    PausedAt(series.LastIndex());
    Insert(test::Trade{});
    const int before = Count(kTradeTable);
    setup.ticked = ticked;
    book.Portfolio = book.Equity = 5000;
    const PositionBook kept = book;
    StartSimulation(c, "Form2");
    EXPECT_EQ(Count(kTradeTable), ticked ? 0 : before);
    EXPECT_EQ(book, kept);
  }
}

TEST_F(ReplayControlTest, ContinuedStartFeedsToTheEnd) {
  PausedAt(30);
  StartSimulation(c, "Form2");
  EXPECT_EQ(h.state.CurrentBar, series.LastIndex());
  ExpectWorkingCopyAtCurrentBar();
  EXPECT_FALSE(h.state.StopRequested);
  EXPECT_TRUE(nav.play);
  EXPECT_FALSE(nav.pause);
  EXPECT_EQ(nav.status, "End of data feed... ");
  EXPECT_EQ(setup.look, "running");
  EXPECT_EQ(BarWaits(), series.LastIndex() - 30);
  EXPECT_EQ(panel.positions.size(), static_cast<size_t>(series.LastIndex() - 30));
  // A continued start rebuilds nothing: no charts closed, no Open dialog.
  EXPECT_EQ(app.Lines("keys "), Strings(series.LastIndex() - 30, "%VR"));
  const Strings& s = nav.statuses;
  EXPECT_EQ(Strings(s.begin(), s.begin() + 5),
            (Strings{"Begin ... ", "Activate Program ...", "Mode [Continues]... ", "GetWindow... ",
                     "Begin of data feed ... "}));
}

// The working copy then lacks bar 0 too: the feed begins with it, so the chart shows every bar.
TEST_F(ReplayControlTest, FreshStartWithAnEmptyWorkingCopyFeedsFromBarZero) {
  h.startDate.year = 2004; // before the first bar
  delayList.text = "0";
  StartSimulation(c, "Form1");
  EXPECT_EQ(h.state.LastBar, series.LastIndex());
  EXPECT_EQ(h.state.CurrentBar, series.LastIndex());
  EXPECT_EQ(h.state.StartDateText, std::to_string(series.Dates[0]));
  EXPECT_EQ(h.state.StartTimeText, "0");
  ExpectWorkingCopyAtCurrentBar();
  EXPECT_EQ(nav.status, "End of data feed... ");
  // Bars 0 to the last were fed, each shown once.
  EXPECT_EQ(panel.positions.size(), static_cast<size_t>(series.LastIndex() + 1));
  const Strings keys = app.Lines("keys ");
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys[0], "%Fe");
  EXPECT_EQ(keys[1], "%FO");
  EXPECT_NE(std::find(nav.statuses.begin(), nav.statuses.end(), "Mode [Date]... "),
            nav.statuses.end());
  EXPECT_NE(std::find(nav.statuses.begin(), nav.statuses.end(), "Init Data... "),
            nav.statuses.end());
}

TEST_F(ReplayControlTest, FreshStartMidwayStartsAfterTheLastBarBeforeTheStartDate) {
  h.startDate.year = series.Dates[20] / 10000;
  h.startDate.month = series.Dates[20] / 100 % 100;
  h.startDate.day = series.Dates[20] % 100;
  int fed = 0;
  waiter.onDelay = [&](int16_t ms) {
    if (ms == h.state.BarDelay && ++fed == 1) StopSimulation(c);
  };
  StartSimulation(c, "Form1");
  EXPECT_EQ(h.state.StartDateText, std::to_string(series.Dates[19]));
  EXPECT_EQ(h.state.CurrentBar, 21); // bar 20, then one more after the Pause
  ExpectWorkingCopyAtCurrentBar();
}

TEST_F(ReplayControlTest, FreshStartWithoutAWorkingCopyFeedsNothing) {
  h.state.Symbol = "NOPE";
  setup.symbol = "NOPE";
  StartSimulation(c, "Form1");
  EXPECT_EQ(h.state.CurrentBar, 0);
  EXPECT_EQ(h.state.LastBar, 0);
  EXPECT_TRUE(panel.positions.empty());
  EXPECT_TRUE(nav.play);
  EXPECT_FALSE(nav.pause);
  EXPECT_EQ(nav.status, "End of data feed... ");
}

TEST_F(ReplayControlTest, PauseDuringTheWaitShowsExactlyOneMoreBar) {
  PausedAt(10);
  int waits = 0;
  waiter.onDelay = [&](int16_t ms) {
    if (ms == h.state.BarDelay && ++waits == 2) StopSimulation(c);
  };
  StartSimulation(c, "Form2");
  EXPECT_EQ(h.state.CurrentBar, 13);
  ExpectWorkingCopyAtCurrentBar();
  EXPECT_EQ(nav.status, BarStatusText(c));
  EXPECT_TRUE(h.state.StopRequested);
  EXPECT_TRUE(nav.play);
  EXPECT_FALSE(nav.pause);
  EXPECT_EQ(setup.look, "idle");
}

TEST_F(ReplayControlTest, PauseInTheWaitAfterTheLastBarEndsAsTheDataEnds) {
  PausedAt(series.LastIndex() - 1);
  waiter.onDelay = [&](int16_t ms) {
    if (ms == h.state.BarDelay) StopSimulation(c);
  };
  StartSimulation(c, "Form2");
  EXPECT_EQ(h.state.CurrentBar, series.LastIndex());
  EXPECT_EQ(nav.status, "End of data feed... ");
}

TEST_F(ReplayControlTest, NextAtTheLastBarAppendsNothingAndShowsItAgain) {
  PausedAt(series.LastIndex());
  GotoNextDate(c);
  EXPECT_EQ(h.state.CurrentBar, series.LastIndex());
  ExpectWorkingCopyAtCurrentBar();
  EXPECT_EQ(nav.statuses.front(), "Goto Next Date Plase wait ...");
  EXPECT_EQ(nav.status, BarStatusText(c));
  EXPECT_EQ(app.Lines("keys "), Strings{"%VR"});
}

TEST_F(ReplayControlTest, StepsMoveTheWorkingCopyWithTheirTexts) {
  struct Case {
    void (*step)(ReplayContext&);
    const char* text;
    int32_t after;
  };
  const Case cases[] = {
      {&GotoNextDate, "Goto Next Date Plase wait ...", 16},
      {&FastForward, "Fast Forward 30 Dates Plase wait ...", 39},
      {&GotoPreviousDate, "Goto Previous  Date Plase wait ...", 14},
      {&FastRewind, "Fast Rewind 30  Dates Plase wait ...", 0},
  };
  for (const Case& k : cases) {
    PausedAt(15);
    nav.statuses.clear();
    k.step(c);
    EXPECT_EQ(nav.statuses.front(), k.text);
    EXPECT_EQ(h.state.CurrentBar, k.after) << k.text;
    ExpectWorkingCopyAtCurrentBar();
    EXPECT_TRUE(h.state.StopRequested) << "steps leave the flag alone";
  }
}

// Whatever is clicked during a wait of the running feed, the working copy keeps holding the bars
// 0 to the current bar.
TEST_F(ReplayControlTest, ClicksDuringTheFeedKeepTheWorkingCopyAtTheCurrentBar) {
  struct Case {
    const char* name;
    std::function<void(ReplayContext&)> click;
  };
  const Case cases[] = {
      {"Next", [](ReplayContext& x) { GotoNextDate(x); }},
      {"Last", [](ReplayContext& x) { FastForward(x); }},
      {"Previous", [](ReplayContext& x) { GotoPreviousDate(x); }},
      {"First", [](ReplayContext& x) { FastRewind(x); }},
      {"Pause and Play",
       [](ReplayContext& x) {
         StopSimulation(x);
         StartSimulation(x, "Form2");
       }},
      {"Start", [](ReplayContext& x) { StartSimulation(x, "Form1"); }},
  };
  for (const Case& k : cases) {
    PausedAt(5);
    h.startDate.year = 2004;
    int waits = 0;
    bool clicked = false;
    waiter.onDelay = [&](int16_t ms) {
      if (ms != h.state.BarDelay || clicked || ++waits != 2) return;
      clicked = true;
      k.click(c);
    };
    StartSimulation(c, "Form2");
    waiter.onDelay = nullptr;
    SCOPED_TRACE(k.name);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(h.state.CurrentBar, series.LastIndex()) << k.name;
    ExpectWorkingCopyAtCurrentBar();
    EXPECT_EQ(nav.status, "End of data feed... ") << k.name;
  }
}

TEST_F(ReplayControlTest, MetaStockGoneAtPlayIsToldAndLeavesTheWindowsIdle) {
  PausedAt(10);
  app.windows.clear();
  StartSimulation(c, "Form2");
  ASSERT_EQ(h.dialogs.boxes.size(), 1u);
  EXPECT_EQ(h.dialogs.boxes[0].text, kChartAppMissingMessage);
  EXPECT_TRUE(h.state.StopRequested);
  EXPECT_TRUE(nav.play);
  EXPECT_FALSE(nav.pause);
  EXPECT_EQ(h.state.CurrentBar, 10);
  ExpectWorkingCopyAtCurrentBar();
}

TEST_F(ReplayControlTest, FreshStartWhoseChartCannotBeOpenedIsToldAndStaysIdle) {
  PausedAt(10);
  h.state.StopRequested = false;
  app.onKeys = nullptr; // MetaStock shows no Open dialog
  StartSimulation(c, "Form1");
  ASSERT_EQ(h.dialogs.boxes.size(), 1u);
  EXPECT_EQ(h.dialogs.boxes[0].text,
            std::string(kChartNotOpenedMessage) + "MetaStock did not show its Open dialog.");
  EXPECT_TRUE(h.state.StopRequested);
  EXPECT_TRUE(nav.play);
  EXPECT_FALSE(nav.pause);
  EXPECT_EQ(setup.look, "idle");
  EXPECT_TRUE(delayList.enabled);
  EXPECT_TRUE(panel.positions.empty()) << "no bar fed";
  EXPECT_EQ(h.state.CurrentBar, 10);
  EXPECT_EQ(std::find(nav.statuses.begin(), nav.statuses.end(), "Init Data... "),
            nav.statuses.end());
}

// A start made during the older loop's refresh feeds to the end; the rest of the older refresh
// and loop then write nothing: not the status line, not the panel, not a key.
TEST_F(ReplayControlTest, OlderLoopWritesNothingOnceANewerStartTookTheFeedOver) {
  for (int16_t wait : {int16_t{500}, int16_t{10}}) {
    SCOPED_TRACE(wait);
    PausedAt(series.LastIndex() - 5);
    nav.chartCount = "2";
    app.log.clear();
    size_t statuses = 0, positions = 0, log = 0;
    bool started = false;
    waiter.onDelay = [&](int16_t ms) {
      if (ms != wait || started) return;
      started = true;
      StartSimulation(c, "Form2");
      statuses = nav.statuses.size();
      positions = panel.positions.size();
      log = app.log.size();
    };
    StartSimulation(c, "Form2");
    waiter.onDelay = nullptr;
    ASSERT_TRUE(started);
    EXPECT_EQ(nav.status, "End of data feed... ");
    EXPECT_EQ(nav.statuses.size(), statuses);
    EXPECT_EQ(panel.positions.size(), positions);
    EXPECT_EQ(app.log.size(), log);
    EXPECT_TRUE(nav.chartCountEnabled);
    EXPECT_EQ(h.state.CurrentBar, series.LastIndex());
    ExpectWorkingCopyAtCurrentBar();
  }
}

TEST_F(ReplayControlTest, MetaStockClosedDuringTheFeedStopsItWithThePlayMessage) {
  PausedAt(10);
  waiter.onDelay = [&](int16_t ms) {
    if (ms == h.state.BarDelay) app.windows.clear();
  };
  StartSimulation(c, "Form2");
  ASSERT_EQ(h.dialogs.boxes.size(), 1u);
  EXPECT_EQ(h.dialogs.boxes[0].text, kChartAppMissingMessage);
  EXPECT_TRUE(h.state.StopRequested);
  EXPECT_TRUE(nav.play);
  EXPECT_FALSE(nav.pause);
  EXPECT_EQ(setup.look, "idle");
  EXPECT_EQ(h.state.CurrentBar, 12); // the bar whose refresh found MetaStock gone
  ExpectWorkingCopyAtCurrentBar();
  EXPECT_EQ(BarWaits(), 1);
}

// Close & Return during the feed's wait (or its refresh): the loop appends no further bar.
TEST_F(ReplayControlTest, StopNowEndsTheFeedWithoutAnotherBar) {
  for (int16_t wait : {int16_t{3000}, int16_t{500}}) {
    SCOPED_TRACE(wait);
    PausedAt(10);
    size_t statuses = 0;
    waiter.onDelay = [&](int16_t ms) {
      if (ms != wait || statuses != 0) return;
      StopSimulationNow(c);
      statuses = nav.statuses.size();
    };
    StartSimulation(c, "Form2");
    waiter.onDelay = nullptr;
    EXPECT_EQ(h.state.CurrentBar, 11);
    ExpectWorkingCopyAtCurrentBar();
    EXPECT_EQ(nav.statuses.size(), statuses);
    EXPECT_TRUE(h.state.StopRequested);
    EXPECT_TRUE(nav.play);
    EXPECT_FALSE(nav.pause);
    EXPECT_EQ(setup.look, "idle");
  }
}

// Pause and Play clicked while a start still prepares its feed (the waits for MetaStock), or
// while the replay tells why it stops: the Play starts nothing.
TEST_F(ReplayControlTest, NoStartInsideOneThatPreparesOrTells) {
  struct Case {
    const char* name;
    const char* caller;
    bool metaStockGone;
  };
  for (const Case& k :
       {Case{"during the preparing", "Form1", false}, Case{"during the message", "Form2", true}}) {
    SCOPED_TRACE(k.name);
    PausedAt(10);
    h.dialogs.boxes.clear();
    if (k.metaStockGone) app.windows.clear();
    uint32_t runs = 0;
    size_t statuses = 0;
    bool clicked = false;
    auto click = [&] {
      if (clicked) return;
      clicked = true;
      StopSimulation(c);
      runs = h.state.FeedRun;
      statuses = nav.statuses.size();
      StartSimulation(c, "Form2");
      EXPECT_EQ(h.state.FeedRun, runs);
      EXPECT_EQ(nav.statuses.size(), statuses);
    };
    waiter.onDelay = [&](int16_t ms) {
      if (ms == 1000) click();
    };
    h.dialogs.onShow = click;
    StartSimulation(c, k.caller);
    waiter.onDelay = nullptr;
    h.dialogs.onShow = nullptr;
    EXPECT_TRUE(clicked);
    EXPECT_EQ(h.dialogs.boxes.size(), k.metaStockGone ? 1u : 0u);
    EXPECT_FALSE(h.state.Preparing);
    app.windows.clear();
    app.Add({"MetaStock"});
  }
}

// Every action that activates MetaStock ends with the panels put back above it.
TEST_F(ReplayControlTest, PanelsAreRaisedAfterEveryActionThatBringsMetaStockForward) {
  struct Case {
    const char* name;
    int32_t pausedAt;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"Play at the data end", 39, [this] { StartSimulation(c, "Form2"); }},
      {"Play to the data end", 37, [this] { StartSimulation(c, "Form2"); }},
      {"Start", 0, [this] { StartSimulation(c, "Form1"); }},
      {"Pause", 10, [this] { StopSimulation(c); }},
      {"Next", 10, [this] { GotoNextDate(c); }},
      {"Previous", 10, [this] { GotoPreviousDate(c); }},
      {"First", 10, [this] { FastRewind(c); }},
      {"Last", 10, [this] { FastForward(c); }},
      {"MetaStock gone at Play", 10,
       [this] {
         app.windows.clear();
         StartSimulation(c, "Form2");
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PausedAt(k.pausedAt);
    app.log.clear();
    k.act();
    ASSERT_FALSE(app.log.empty());
    EXPECT_EQ(app.log.back(), "raise panels");
    // And after each activation of MetaStock by the start or a refresh.
    for (size_t i = 0; i < app.log.size(); ++i) {
      if (app.log[i] != "activate MetaStock") continue;
      const auto raise = std::find(app.log.begin() + i, app.log.end(), "raise panels");
      EXPECT_NE(raise, app.log.end()) << i;
    }
    app.windows.clear();
    app.Add({"MetaStock"});
  }
}

TEST_F(ReplayControlTest, BarTheWorkingCopyCannotTakeStopsTheFeedAndTellsTheUser) {
  PausedAt(10);
  waiter.onDelay = [&](int16_t ms) {
    if (ms == h.state.BarDelay) std::filesystem::remove_all(workDir);
  };
  StartSimulation(c, "Form2");
  ASSERT_EQ(h.dialogs.boxes.size(), 1u);
  EXPECT_EQ(h.dialogs.boxes[0].text.rfind(kFeedStoppedMessage, 0), 0u) << h.dialogs.boxes[0].text;
  EXPECT_EQ(h.state.CurrentBar, 11);
  EXPECT_TRUE(h.state.StopRequested);
  EXPECT_TRUE(nav.play);
  EXPECT_FALSE(nav.pause);
}

TEST_F(ReplayControlTest, FeedStopsAtOnceWhenTheProgramEnds) {
  PausedAt(10);
  bool ending = false;
  c.ending = [&] { return ending; };
  waiter.onDelay = [&](int16_t ms) {
    if (ms == h.state.BarDelay) ending = true; // Close Program clicked during the wait
  };
  StartSimulation(c, "Form2");
  EXPECT_EQ(h.state.CurrentBar, 11);
  ExpectWorkingCopyAtCurrentBar();
  EXPECT_NE(nav.status, "End of data feed... ");
}

TEST_F(ReplayControlTest, PauseShowsPlayAndFreesTheSetupWindow) {
  h.state.StopRequested = false;
  nav.ShowRunningButtons();
  StopSimulation(c);
  EXPECT_TRUE(h.state.StopRequested);
  EXPECT_TRUE(nav.play);
  EXPECT_FALSE(nav.pause);
  EXPECT_EQ(setup.look, "idle");
  EXPECT_TRUE(delayList.enabled);
}

} // namespace
} // namespace ml
