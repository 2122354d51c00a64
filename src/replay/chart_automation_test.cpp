/*
 * Tests of the MetaStock automation against the ReplayTest fixture's fakes. app keeps a log of
 * activations, keys, shells, maximisations and refused keys, and Lines(prefix) returns the
 * matching entries without the prefix. nav keeps every status text and the chart-count states,
 * waiter records each delay and can run a hook on it, and panel keeps the position texts. Each
 * test arranges windows or hooks, calls OpenChart, RefreshCharts or a helper, and compares what
 * was recorded in order. Tests that loop over cases clear these records first, because one fixture
 * serves all of a test's cases.
 */
#include "replay/chart_automation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "replay/replay_test_support.h"

namespace ml {
namespace {

using Strings = std::vector<std::string>;

// Binary mode writes the text byte for byte; the temporary stream is closed at the end of the
// statement, so the file is complete before the next line looks at it.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

class AutomationTest : public test::ReplayTest {};

// The twelve keys typed into the Open dialog after the folder text; the fifth is the fixture's
// symbol. With %Fe, %FO and the folder they make the 15 keys the other tests count, so the symbol
// is key 7 of the whole typing.
const Strings kOpenDialogKeys = {"{SPACE}", "{SPACE}", "{SPACE}", "{ENTER}", "SET", "{SPACE}",
                                 "{SPACE}", "{SPACE}", "{END}",   "{TAB}",   "S",   "{ENTER}"};

TEST_F(AutomationTest, OpenChartWithMetaStockRunningClosesChartsCopiesAndOpensTheSymbol) {
  std::filesystem::create_directories(dataDir / "MSSmart");
  Write(dataDir / "MSSmart" / "layout.smt", "smart");
  Write(workDir / "OLD.DAT", "old");

  EXPECT_EQ(OpenChart(c), "");

  // MetaStock is already running, so the log has no shell line. Alt+F e and Alt+F O come before
  // the folder, and one more activation follows the dialog keys.
  Strings expected = {"activate MetaStock",        "maximize MetaStock", "activate MetaStock",
                      "activate MetaStock",        "keys %Fe",           "keys %FO",
                      "keys " + h.state.WorkFolder};
  for (const std::string& k : kOpenDialogKeys) expected.push_back("keys " + k);
  expected.push_back("activate MetaStock");
  EXPECT_EQ(app.log, expected);
  EXPECT_EQ(nav.statuses,
            (Strings{kLoadingText, "", kLoadingText, "", kLoadingText, "GetWindow... ",
                     "Wait for  close all chart  ....", "Copy MASTER ... ", "Copy MSSmart ... ",
                     "Open data for [SET] ....", "Ready to rock with [SET] ...."}));
  // Five one-second waits and no 100 ms poll: the fixture's key hook shows the Open dialog at
  // once.
  EXPECT_EQ(waiter.delays, (std::vector<int16_t>{1000, 1000, 1000, 1000, 1000}));
  // The working folder was emptied and holds the index files and the Smart Charts folder.
  EXPECT_FALSE(std::filesystem::exists(workDir / "OLD.DAT"));
  EXPECT_TRUE(std::filesystem::exists(workDir / "MSSmart" / "layout.smt"));
  // Every data-folder file whose name holds MASTER must reach the working folder; EXPECT_GT keeps
  // the loop from passing with nothing to check.
  int indexFiles = 0;
  for (const auto& e : std::filesystem::directory_iterator(dataDir)) {
    const std::string name = e.path().filename().string();
    if (name.find("MASTER") == std::string::npos) continue;
    ++indexFiles;
    EXPECT_TRUE(std::filesystem::exists(workDir / name)) << name;
  }
  EXPECT_GT(indexFiles, 0);
}

TEST_F(AutomationTest, OpenChartStartsMetaStockWhenItIsNotRunning) {
  struct Case {
    std::string programPath;
    std::string shell; // "" for nothing started
    std::string status;
  };
  // Each case sets the program folder that the fake registry returns, and the shell hook adds a
  // MetaStock window as if the program had started. A folder without a trailing backslash gets one
  // before MSWIN.EXE, and one with it is not doubled. The shell line quotes the program and the
  // status line does not. An empty folder starts nothing.
  const Case cases[] = {
      {"C:\\Program Files\\Equis\\MetaStock",
       "\"C:\\Program Files\\Equis\\MetaStock\\MSWIN.EXE\" /l /e",
       "Loading ... C:\\Program Files\\Equis\\MetaStock\\MSWIN.EXE /l /e"},
      {"D:\\MS\\", "\"D:\\MS\\MSWIN.EXE\" /l /e", "Loading ... D:\\MS\\MSWIN.EXE /l /e"},
      {"", "", ""},
  };
  for (const Case& k : cases) {
    app.windows.clear();
    app.log.clear();
    nav.statuses.clear();
    waiter.delays.clear();
    registry = test::ProgramPathRegistry(k.programPath);
    app.onShell = [this](const std::string&) { app.Add({"MetaStock"}); };

    const std::string failure = OpenChart(c);

    const Strings shells = app.Lines("shell ");
    if (k.shell.empty()) {
      EXPECT_TRUE(shells.empty());
      EXPECT_EQ(app.Lines("keys ").size(), 0u) << "no window to type into";
      // Only the four blink waits: there is no ten-second wait, since nothing was started.
      EXPECT_EQ(waiter.delays.size(), 4u);
      EXPECT_EQ(failure, std::string(kChartNotOpenedMessage) +
                             "MetaStock is not running and its program folder is not known.");
      continue;
    }
    EXPECT_EQ(failure, "");
    EXPECT_EQ(shells, Strings{k.shell});
    EXPECT_NE(std::find(nav.statuses.begin(), nav.statuses.end(), k.status), nav.statuses.end());
    EXPECT_NE(
        std::find(nav.statuses.begin(), nav.statuses.end(), "Wait  for  [Meta Stock] ready ...."),
        nav.statuses.end());
    // Delay 4 is the first one after the four blink waits: the ten seconds given to the started
    // MetaStock.
    EXPECT_EQ(waiter.delays[4], 10000);
    // %Fe, %FO, the folder and the twelve dialog keys.
    EXPECT_EQ(app.Lines("keys ").size(), 15u);
  }
}

// The folder is relative, so that the index files the opening copies land in the test's own
// temporary folder on both systems.
TEST_F(AutomationTest, FolderAndSymbolAreTypedLiterally) {
  // The working folder is relative, so it resolves inside the test's temporary folder; the old
  // current folder is put back for the later tests.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  h.state.WorkFolder = "Data (old)\\{x}+%^~[1]\\Simulate\\";
  h.state.Symbol = "A+B";
  OpenChart(c);
  std::filesystem::current_path(before);
  const Strings keys = app.Lines("keys ");
  ASSERT_EQ(keys.size(), 15u);
  // Key 2 is the folder: "(old)" becomes "{(}old{)}" and "{x}" becomes "{{}x{}}", while the
  // backslashes and letters stay as they are.
  EXPECT_EQ(keys[2], "Data {(}old{)}\\{{}x{}}{+}{%}{^}{~}{[}1{]}\\Simulate\\");
  // Key 7 is the symbol: a bare + would hold Shift on B instead of typing a plus.
  EXPECT_EQ(keys[7], "A{+}B");
}

// Each failing step of the opening is named; without MetaStock in front nothing is typed and the
// working folder keeps what MetaStock may still be charting.
TEST_F(AutomationTest, OpenChartTellsWhichStepFailed) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string step;
    size_t keys; // how many were typed
    bool folderEmptied;
  };
  // With no window (the first two cases), nothing is typed and OLD.DAT stays. With a dialog that
  // shows on Alt+F O and never closes, all 15 keys are typed before the timeout. With no key hook,
  // no dialog shows, so only %Fe and %FO are typed, after the folder was already emptied.
  const Case cases[] = {
      {"MetaStock cannot be started",
       [this] {
         app.windows.clear();
         app.shellFails = true;
       },
       "MetaStock could not be started (C:\\Program Files\\Equis\\MetaStock\\MSWIN.EXE /l /e): "
       "File not found.",
       0, false},
      {"MetaStock shows no window", [this] { app.windows.clear(); },
       "MetaStock was started (C:\\Program Files\\Equis\\MetaStock\\MSWIN.EXE /l /e) but "
       "showed no window within 10 seconds.",
       0, false},
      {"the Open dialog stays open",
       [this] {
         app.onKeys = [this](const std::string& keys) {
           // The dialog is owned by the front window, the MetaStock window added at 232, since
           // arrange runs after it.
           if (keys == "%FO") app.Add({"Open", "#32770", true, &app.windows.front()});
         };
       },
       "MetaStock did not open SET from the working folder (its Open dialog stayed open).", 15,
       true},
      {"no Open dialog", [this] { app.onKeys = nullptr; },
       "MetaStock did not show its Open dialog.", 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    app.windows.clear();
    app.Add({"MetaStock"});
    app.shellFails = false;
    app.log.clear();
    nav.statuses.clear();
    waiter.delays.clear();
    waiter.onDelay = nullptr;
    // Rewritten in every case, so each case starts with a file for the emptying to remove.
    Write(workDir / "OLD.DAT", "old");
    k.arrange();
    EXPECT_EQ(OpenChart(c), kChartNotOpenedMessage + k.step);
    EXPECT_EQ(app.Lines("keys ").size(), k.keys);
    EXPECT_EQ(std::filesystem::exists(workDir / "OLD.DAT"), !k.folderEmptied);
    // No failing case reaches the final "Ready to rock" status.
    EXPECT_EQ(std::find(nav.statuses.begin(), nav.statuses.end(), "Ready to rock with [SET] ...."),
              nav.statuses.end());
  }
}

// A window of this program takes the front in the middle of the Open dialog's typing (after the
// folder text): the next key brings MetaStock forward again and the typing goes on in MetaStock;
// when MetaStock cannot be brought back, nothing more is typed and the opening is told as failed.
// Either way no key reaches the program's window.
TEST_F(AutomationTest, KeysGoOnlyToMetaStockWhenAnotherWindowTakesTheFront) {
  const std::string program = "Marketloom1.0 build 20071018";
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "MetaStock cannot be brought back" : "MetaStock brought back");
    app.windows.clear();
    app.Add({"MetaStock"});
    FakeChartApp::Win own{program, "ThunderRT6FormDC"};
    own.process = 0;
    app.Add(own);
    app.log.clear();
    app.typedInto.clear();
    nav.statuses.clear();
    app.frontLocked = false;
    test::PlayOpenDialog(app);
    // played holds the fixture's dialog hook, taken before the replacement, so calling it does not
    // recurse. Once the folder text is typed, the program's window becomes active and, when
    // locked, MetaStock cannot be made active again.
    app.onKeys = [this, program, locked, played = app.onKeys](const std::string& keys) {
      played(keys);
      if (keys != h.state.WorkFolder) return;
      app.active = program;
      app.frontLocked = locked;
    };

    const std::string failure = OpenChart(c);

    // typedInto names the window each key reached; none may be the program's.
    EXPECT_EQ(std::count(app.typedInto.begin(), app.typedInto.end(), program), 0);
    const Strings keys = app.Lines("keys ");
    if (locked) {
      EXPECT_EQ(failure, std::string(kChartNotOpenedMessage) + kChartLostFrontStep);
      // Locked: only three keys are typed. The next one, {SPACE}, is logged as refused and the
      // rest never come.
      EXPECT_EQ(keys, (Strings{"%Fe", "%FO", h.state.WorkFolder}));
      EXPECT_EQ(app.Lines("refused "), Strings{"{SPACE}"});
      EXPECT_EQ(
          std::find(nav.statuses.begin(), nav.statuses.end(), "Ready to rock with [SET] ...."),
          nav.statuses.end());
    } else {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(keys.size(), 15u);
      EXPECT_EQ(app.active, "MetaStock");
      // Brought back right before the key that found the program's window in front.
      const auto space = std::find(app.log.begin(), app.log.end(), "keys {SPACE}");
      ASSERT_NE(space, app.log.end());
      // Unlocked: an activation of MetaStock sits right before the first {SPACE}.
      EXPECT_EQ(*(space - 1), "activate MetaStock");
    }
  }
}

// The Open dialog is waited for with the message-pumping wait, so the windows keep answering.
TEST_F(AutomationTest, TheWaitForTheOpenDialogLetsWindowMessagesRun) {
  // The timeout is raised so that the five 100 ms polls stay well inside it.
  c.openDialogTimeoutMs = 30000;
  // The dialog shows only after five polls, not on Alt+F O.
  test::PlayOpenDialog(app);
  // Alt+F O no longer shows the dialog; the other keys still play, so the dialog can close after
  // the typing.
  app.onKeys = [played = app.onKeys](const std::string& keys) {
    if (keys != "%FO") played(keys);
  };
  int polls = 0;
  waiter.onDelay = [&](int16_t ms) {
    if (ms == 100 && ++polls == 5) app.Add({"Open", "#32770", true, &app.windows.front()});
  };
  EXPECT_EQ(OpenChart(c), "");
  // Exactly five: polling stops once the dialog is there.
  EXPECT_EQ(polls, 5);
  EXPECT_EQ(app.Lines("keys ").size(), 15u);
  EXPECT_EQ(nav.status, "Ready to rock with [SET] ....");
}

TEST_F(AutomationTest, RefreshRedrawsAsManyChartsAsTheCountSays) {
  struct Case {
    const char* count;
    Strings keys;
    std::vector<int16_t> waits;
  };
  // "1" redraws once with no Ctrl+Tab. "3" gives three redraws, each followed by Ctrl+Tab. "2.5"
  // gives two, and "0", "-2" and "two" each give a single redraw.
  const Case cases[] = {
      {"1", {"%VR"}, {500}},
      {"3", {"%VR", "^{TAB}", "%VR", "^{TAB}", "%VR", "^{TAB}"}, {500, 10, 500, 10, 500, 10}},
      {"2.5", {"%VR", "^{TAB}", "%VR", "^{TAB}"}, {500, 10, 500, 10}},
      {"0", {"%VR"}, {500}},
      {"-2", {"%VR"}, {500}},
      {"two", {"%VR"}, {500}},
  };
  h.bars = series;
  h.state.CurrentBar = 3;
  for (const Case& k : cases) {
    app.log.clear();
    waiter.delays.clear();
    nav.chartCountStates.clear();
    nav.chartCount = k.count;
    RefreshCharts(c);
    EXPECT_EQ(app.Lines("keys "), k.keys) << k.count;
    EXPECT_EQ(waiter.delays, k.waits) << k.count;
    // The chart count is disabled for each refresh and enabled again at its end.
    EXPECT_EQ(nav.chartCountStates, (std::vector<bool>{false, true})) << k.count;
    EXPECT_EQ(app.log.back(), "raise panels") << k.count;
    // Each refresh ends by activating the program's window and then raising the panels.
    EXPECT_EQ(app.log[app.log.size() - 2], "activate Marketloom1.0 build 20071018") << k.count;
  }
  // Each refresh writes one position text, empty here.
  EXPECT_EQ(panel.positions, Strings(std::size(cases), ""));
}

TEST_F(AutomationTest, RefreshWritesTheBarLineAndMarksToMarket) {
  h.bars = BarSeries{};
  test::AddBar(h.bars, 20050103, 93000, 12.5f);
  test::AddBar(h.bars, 20051107, 0, 12.0f);
  h.state.Symbol = " SET ";
  book.Portfolio = 1000;
  book.Equity = 0;
  struct Case {
    int32_t bar;
    std::string line;
  };
  // " SET " is trimmed to [SET]. The date is month/day/year without leading zeros, the time is
  // hh:mm:ss, and a whole close keeps one decimal ("12.0").
  for (const Case& k : {Case{0, "[SET]  Date: 1/3/2005 09:30:00  Close: 12.5"},
                        Case{1, "[SET]  Date: 11/7/2005 00:00:00  Close: 12.0"}}) {
    h.state.CurrentBar = k.bar;
    RefreshCharts(c);
    EXPECT_EQ(nav.status, k.line);
  }
  // Marking to market took Equity from the 0 it was given to the portfolio's 1000.
  EXPECT_EQ(book.Equity, 1000.0f);
  // No bar at the current index: the status line keeps its text, the rest goes on.
  h.state.CurrentBar = 5;
  RefreshCharts(c);
  EXPECT_EQ(nav.status, "[SET]  Date: 11/7/2005 00:00:00  Close: 12.0");
  // One position text per refresh, the out-of-range one included.
  EXPECT_EQ(panel.positions.size(), 3u);
}

TEST_F(AutomationTest, RefreshTypesNothingWhenMetaStockIsGone) {
  app.windows.clear();
  h.bars = series;
  nav.chartCount = "3";
  RefreshCharts(c);
  EXPECT_TRUE(app.Lines("keys ").empty());
  // With no MetaStock window nothing is typed, yet the chart count is enabled again and the
  // positions are still written.
  EXPECT_TRUE(nav.chartCountEnabled);
  EXPECT_EQ(panel.positions.size(), 1u);
}

TEST_F(AutomationTest, MaximiseTakesVisibleUnownedWindowsNamingMetaStock) {
  app.windows.clear();
  NativeWindow main = app.Add({"MetaStock"});
  app.Add({"C:\\MetaStock Data\\Samples", "CabinetWClass"});
  app.Add({"metastock notes", "Notepad"});
  app.Add({"MetaStock hidden", "X", false});
  app.Add({"MetaStock - Open", "#32770", true, main});
  app.Add({"", "X"});
  MaximizeMetaStock(c);
  // Only the main window and the Explorer window are maximised. The match is case-sensitive
  // ("metastock notes"), and hidden, owned and untitled windows are skipped.
  EXPECT_EQ(app.Lines("maximize "), (Strings{"MetaStock", "C:\\MetaStock Data\\Samples"}));
  EXPECT_EQ(nav.status, "GetWindow... ");
}

TEST_F(AutomationTest, TitleSearchFindsHiddenWindowsInTheFirst255Characters) {
  app.windows.clear();
  // 250 + 9 = 259 characters, and "MetaStock" starts at character 251, past the 255 compared, so
  // the search misses it.
  app.Add({std::string(250, 'x') + "MetaStock"});
  EXPECT_FALSE(FindWindowByTitlePart(c, "MetaStock"));
  EXPECT_EQ(c.search.FoundWindow, nullptr);
  // 246 + 9 = 255 characters, exactly within reach, so this window is found although it is hidden.
  NativeWindow hidden = app.Add({std::string(246, 'x') + "MetaStock", "X", false});
  EXPECT_TRUE(FindWindowByTitlePart(c, "MetaStock"));
  EXPECT_EQ(c.search.FoundWindow, hidden);
  EXPECT_EQ(c.search.TitlePart, "MetaStock");
  // Lowercase finds nothing: the title comparison is case-sensitive.
  EXPECT_FALSE(FindWindowByTitlePart(c, "metastock"));
}

TEST_F(AutomationTest, StatusLineAndBlinking) {
  ShowStatus(c, "");
  EXPECT_EQ(nav.status, kLoadingText);
  ShowStatus(c, "Begin ... ");
  EXPECT_EQ(nav.status, "Begin ... ");
  nav.statuses.clear();
  BlinkLoading(c);
  EXPECT_EQ(nav.statuses, (Strings{kLoadingText, "", kLoadingText, ""}));
  EXPECT_EQ(waiter.delays, (std::vector<int16_t>{1000, 1000, 1000, 1000}));
}

} // namespace
} // namespace ml
