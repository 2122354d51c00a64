#include "replay/replay_control.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "bardata/working_copy.h"
#include "common/conversions.h"
#include "replay/chart_automation.h"
#include "replay/replay_test_support.h"

namespace ml {
namespace {

using Strings = std::vector<std::string>;

// Every file of a folder (not its subfolders) with its bytes.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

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
  for (const char* text : {"33", "abc", "-1", "-32"}) {
    PausedAt(10);
    h.dialogs.boxes.clear();
    h.state.BarDelay = 7000;
    delayList.text = text;
    delayList.enabled = false;
    StartSimulation(c, "Form2");
    ASSERT_EQ(h.dialogs.boxes.size(), 1u) << text;
    EXPECT_EQ(h.dialogs.boxes[0].text, kBadDelayMessage);
    EXPECT_EQ(h.state.BarDelay, 7000); // the delay in force stays
    EXPECT_TRUE(h.state.StopRequested);
    EXPECT_TRUE(nav.play);
    EXPECT_FALSE(nav.pause);
    EXPECT_EQ(setup.look, "idle");
    EXPECT_TRUE(delayList.enabled);
    EXPECT_EQ(h.state.CurrentBar, 10);
  }
}

TEST_F(ReplayControlTest, EmptySymbolIsToldAndChangesNothing) {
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
  EXPECT_EQ(Count(kTradeTable), 1);
}

// The trades belong to the replay they were made in: Play after Pause keeps them, and only the
// start that rebuilds the working copy begins a new table (when the setup window asks for it).
TEST_F(ReplayControlTest, OnlyAFreshStartEmptiesTheTradeTable) {
  struct Case {
    const char* caller;
    bool ticked;
    bool emptied;
  };
  for (const Case& k : {Case{"Form2", true, false}, Case{"Form2", false, false},
                        Case{"Form1", true, true}, Case{"Form1", false, false}}) {
    PausedAt(series.LastIndex());
    Insert(test::Trade{});
    const int before = Count(kTradeTable);
    setup.ticked = k.ticked;
    book.Portfolio = book.Equity = 5000;
    const PositionBook kept = book;
    StartSimulation(c, k.caller);
    EXPECT_EQ(Count(kTradeTable), k.emptied ? 0 : before) << k.caller << " " << k.ticked;
    EXPECT_EQ(book, kept) << k.caller;
    EXPECT_TRUE(h.dialogs.boxes.empty()) << k.caller;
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
  // Idle as after a Pause, so that the next replay can be chosen.
  EXPECT_EQ(setup.look, "idle");
  EXPECT_TRUE(delayList.enabled);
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

// The working folder is the Simulate folder of the data folder chosen at the start, whatever
// folder the program started with: the other folder's working copy is not touched.
TEST_F(ReplayControlTest, FreshStartBuildsTheWorkingCopyInTheDataFolderChosenNow) {
  const std::filesystem::path second = dir.Path() / "Second";
  const BarSeries other = test::DailySeries(25, 20060102);
  test::WriteFolder(second, {{"SET", periodicity::kDaily, kNoInterval, other}});
  PausedAt(10); // the first folder's working copy, from an earlier replay
  const auto firstFiles = FolderFiles(workDir);
  h.state.FreshStartDue = false;
  h.state.DataFolder = second.string();
  delayList.text = "0";
  StartSimulation(c, "Form1");
  EXPECT_TRUE(h.dialogs.boxes.empty()) << h.dialogs.boxes.front().text;
  EXPECT_EQ(h.state.WorkFolder.rfind((second / "Simulate").string(), 0), 0u) << h.state.WorkFolder;
  EXPECT_TRUE(test::SameBars(
      test::ReadSecurity((second / "Simulate").string(), "SET", periodicity::kDaily, kNoInterval),
      other));
  EXPECT_EQ(FolderFiles(workDir), firstFiles);
  EXPECT_EQ(h.state.LastBar, other.LastIndex());
}

TEST(WorkFolderTest, IsTheSimulateFolderOfTheDataFolder) {
  EXPECT_EQ(WorkFolderFor("C:\\Data\\"), "C:\\Data\\Simulate");
  EXPECT_EQ(WorkFolderFor("C:\\Data"), "C:\\Data\\Simulate");
  EXPECT_EQ(WorkFolderFor("Data/"), "Data/Simulate");
  EXPECT_EQ(WorkFolderFor("C:\\"), "C:\\Simulate");
}

// A start that cannot be made with what the user chose is refused before anything changes: no
// key reaches MetaStock, the working folder, the trade table and the replay's records stay.
TEST_F(ReplayControlTest, FreshStartTheDataCannotMakeIsRefusedBeforeAnythingChanges) {
  std::filesystem::remove_all(dataDir);
  test::WriteFolder(dataDir, {{"SET", periodicity::kDaily, kNoInterval, series},
                              {"NONE", periodicity::kDaily, kNoInterval, BarSeries{}},
                              {"ONE", periodicity::kIntraday, 1, test::DailySeries(5)}});
  struct Case {
    const char* symbol;
    const char* code;
    std::string message;
  };
  const Case cases[] = {
      {"NONE", "D", NoBarsMessage("NONE")},
      {"one", "1", IntervalNotReplayableMessage("ONE", "1")},
      {"SET", "0", IntervalNotReplayableMessage("SET", "0")},
  };
  for (const Case& k : cases) {
    PausedAt(10);
    h.state.StopRequested = false;
    Insert(test::Trade{});
    const int rows = Count(kTradeTable);
    const auto files = FolderFiles(workDir);
    app.log.clear();
    h.dialogs.boxes.clear();
    nav = test::FakeNavigation{};
    setup.look = "design";
    setup.symbol = k.symbol;
    h.period.text = k.code;
    StartSimulation(c, "Form1");
    ASSERT_EQ(h.dialogs.boxes.size(), 1u) << k.symbol;
    EXPECT_EQ(h.dialogs.boxes[0].text, k.message);
    EXPECT_TRUE(app.log.empty()) << k.symbol;
    EXPECT_EQ(FolderFiles(workDir), files) << k.symbol;
    EXPECT_EQ(Count(kTradeTable), rows) << k.symbol;
    EXPECT_EQ(h.state.CurrentBar, 10);
    EXPECT_EQ(h.state.LastBar, series.LastIndex());
    EXPECT_TRUE(test::SameBars(h.bars, series));
    EXPECT_EQ(setup.look, "design");
    EXPECT_TRUE(nav.play && nav.pause);
  }
  EXPECT_EQ(IntervalNotReplayableMessage("ONE", "1"),
            "[ONE] cannot be replayed: its period \"1\" is not one of those a replay can open (D, "
            "5, 10, 15, 30 or 60 minutes).");
  EXPECT_EQ(NoBarsMessage("NONE"), "[NONE] holds no bars: there is nothing to replay.");
}

// A database file held by another program, either when it was last opened (at start-up: the
// connection closed) or since start-up (the connection open): the fresh start names the file and
// the reason before anything changes (the windows, the working copy and the trades as they were);
// once released, the next start opens it again where needed and empties the trade table.
TEST_F(ReplayControlTest, FreshStartNamesAHeldDatabaseBeforeAnythingChanges) {
  struct Case {
    const char* name;
    bool closed; // held when last opened
    int trades;
    std::string message;
  };
  const Case cases[] = {
      {"held at start-up", true, 1,
       "The portfolio database " + path + " cannot be opened: database is locked"},
      {"taken since start-up", false, 2,
       "The trades of the last replay could not be deleted from " + path + ": database is locked"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PausedAt(10);
    h.state.StopRequested = false;
    for (int i = 0; i < k.trades; ++i) Insert(test::Trade{});
    const auto files = FolderFiles(workDir);
    if (k.closed) db.Release();
    app.log.clear();
    h.dialogs.boxes.clear();
    nav = test::FakeNavigation{};
    setup.look = "design";
    {
      test::HeldDatabase held(path);
      StartSimulation(c, "Form1");
      ASSERT_EQ(h.dialogs.boxes.size(), 1u);
      EXPECT_EQ(h.dialogs.boxes[0].text, k.message);
      EXPECT_EQ(h.dialogs.boxes[0].style, mb::kOkOnly | mb::kExclamation);
      EXPECT_TRUE(app.log.empty());
      EXPECT_EQ(FolderFiles(workDir), files);
      EXPECT_EQ(setup.look, "design");
      EXPECT_TRUE(nav.play && nav.pause);
      EXPECT_EQ(h.state.CurrentBar, 10);
      EXPECT_FALSE(h.state.FreshStartDue);
      EXPECT_EQ(db.Connection.IsOpen(), !k.closed);
    }
    if (!k.closed) {
      EXPECT_EQ(Count(kTradeTable), k.trades);
    }
    h.dialogs.boxes.clear();
    StartSimulation(c, "Form1");
    EXPECT_TRUE(h.dialogs.boxes.empty()) << h.dialogs.boxes.front().text;
    EXPECT_EQ(Count(kTradeTable), 0);
    EXPECT_EQ(nav.status, "End of data feed... ");
  }
}

// Each failing fresh start tells the user what failed and leaves the panels idle with the setup
// window back and the trades of the last replay in the table; the next start, corrected, is a
// whole fresh start again, also when it is Play.
TEST_F(ReplayControlTest, FailedFreshStartIsToldAndTheNextStartIsFreshAgain) {
  struct Case {
    std::string name;
    std::function<void()> breakIt;
    std::function<void()> mendIt;
    std::string message; // the beginning of the message
    const char* retry;
  };
  const std::string data = dataDir.string();
  std::deque<FakeChartApp::Win> metaStock = app.windows;
  std::optional<test::HeldDatabase> held;
  const Case cases[] = {
      {"MetaStock missing",
       [&] {
         app.windows.clear();
         registry = FakeRegistry{};
       },
       [&] {
         app.windows = metaStock;
         test::PlayOpenDialog(app);
       },
       kChartNotOpenedMessage, "Form2"},
      {"the front taken during the typing",
       [&] {
         FakeChartApp::Win own{setup.caption, "ThunderRT6FormDC"};
         own.process = 0;
         app.Add(own);
         app.onKeys = [&, played = app.onKeys](const std::string& keys) {
           played(keys);
           if (keys != "%FO") return;
           app.active = setup.caption;
           app.frontLocked = true;
         };
       },
       [&] {
         app.windows = metaStock;
         app.frontLocked = false;
         test::PlayOpenDialog(app);
       },
       std::string(kChartNotOpenedMessage) + kChartLostFrontStep, "Form2"},
      // Taken by another program after the start's check, while the chart opens; let go once
      // the user is told.
      {"the database taken while the chart opens",
       [&] {
         app.onKeys = [&, played = app.onKeys](const std::string& keys) {
           played(keys);
           if (keys == "%FO") held.emplace(path);
         };
         h.dialogs.onShow = [&] { held.reset(); };
       },
       [&] {
         h.dialogs.onShow = nullptr;
         test::PlayOpenDialog(app);
       },
       "The trades of the last replay could not be deleted from " + path + ": database is locked",
       "Form2"},
      {"data folder gone", [&] { h.state.DataFolder = (dir.Path() / "Gone").string(); },
       [&] { h.state.DataFolder = data; }, "1617\r", "Form1"},
      {"symbol not in the folder",
       [&] {
         setup.symbol = "NOPE";
         h.state.Symbol = "NOPE";
       },
       [&] {
         setup.symbol = "SET";
         h.state.Symbol = "SET";
       },
       "1603\r", "Form2"},
  };
  for (const Case& k : cases) {
    PausedAt(30);
    h.state.StopRequested = false;
    Insert(test::Trade{});
    const int rows = Count(kTradeTable);
    h.startDate.year = series.Dates[20] / 10000;
    h.startDate.month = series.Dates[20] / 100 % 100;
    h.startDate.day = series.Dates[20] % 100;
    h.dialogs.boxes.clear();
    delayList.text = "0";
    delayList.enabled = false;
    setup.look = "design";
    k.breakIt();
    StartSimulation(c, "Form1");
    ASSERT_EQ(h.dialogs.boxes.size(), 1u) << k.name;
    EXPECT_EQ(h.dialogs.boxes[0].text.rfind(k.message, 0), 0u)
        << k.name << ": " << h.dialogs.boxes[0].text;
    EXPECT_EQ(setup.look, "ready") << k.name;
    EXPECT_TRUE(nav.play) << k.name;
    EXPECT_FALSE(nav.pause) << k.name;
    EXPECT_TRUE(delayList.enabled) << k.name;
    EXPECT_TRUE(h.state.StopRequested) << k.name;
    EXPECT_EQ(nav.status, kNotStartedStatus) << k.name;
    EXPECT_EQ(Count(kTradeTable), rows) << k.name; // the last replay's trades stay

    k.mendIt();
    h.dialogs.boxes.clear();
    app.log.clear();
    StartSimulation(c, k.retry);
    EXPECT_TRUE(h.dialogs.boxes.empty()) << k.name << ": " << h.dialogs.boxes.front().text;
    const Strings keys = app.Lines("keys ");
    ASSERT_GE(keys.size(), 2u) << k.name;
    EXPECT_EQ(keys[0], "%Fe") << k.name; // a fresh start: charts closed, the security reopened
    EXPECT_EQ(keys[1], "%FO") << k.name;
    EXPECT_EQ(h.state.StartDateText, std::to_string(series.Dates[19])) << k.name;
    EXPECT_EQ(h.state.CurrentBar, series.LastIndex()) << k.name;
    ExpectWorkingCopyAtCurrentBar();
    EXPECT_EQ(nav.status, "End of data feed... ") << k.name;
    EXPECT_FALSE(h.state.FreshStartDue) << k.name;
    registry = test::ProgramPathRegistry("C:\\Program Files\\Equis\\MetaStock");
  }
}

// A delay refused at Start is refused before anything changes: the replay paused before goes on
// with Play, its trades and working copy as they were.
TEST_F(ReplayControlTest, DelayRefusedAtStartChangesNothing) {
  PausedAt(30);
  Insert(test::Trade{});
  delayList.text = "abc";
  StartSimulation(c, "Form1");
  ASSERT_EQ(h.dialogs.boxes.size(), 1u);
  EXPECT_EQ(h.dialogs.boxes[0].text, kBadDelayMessage);
  EXPECT_TRUE(app.log.empty());
  EXPECT_EQ(setup.look, "design");
  EXPECT_EQ(Count(kTradeTable), 1);
  EXPECT_FALSE(h.state.FreshStartDue);
  ExpectWorkingCopyAtCurrentBar();
  delayList.text = "0";
  StartSimulation(c, "Form2");
  EXPECT_TRUE(app.Lines("keys ").size() > 0 && app.Lines("keys ")[0] == "%VR");
  EXPECT_EQ(h.state.CurrentBar, series.LastIndex());
  ExpectWorkingCopyAtCurrentBar();
  EXPECT_EQ(Count(kTradeTable), 1);
}

// Close & Return while a fresh start still prepares (its waits for MetaStock, the typing into the
// Open dialog): the start types and writes nothing more, and Start at once makes a fresh start
// from the setup window as it stands (a later start date here); the older start then ends
// quietly.
TEST_F(ReplayControlTest, CloseAndReturnCancelsAStartThatPrepares) {
  struct Case {
    const char* name;
    int wait;        // Close & Return during this wait of 1,000 ms (0: during the typing)
    bool startAgain; // Start is pressed inside Close & Return's slide
  };
  const Case cases[] = {
      {"loading, then Start", 1, true},
      {"before the typing, then Start", 5, true},
      {"typing, then Start", 0, true},
      {"loading, no Start", 2, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PausedAt(10);
    h.dialogs.boxes.clear();
    delayList.text = "0";
    h.startDate.year = series.Dates[20] / 10000;
    h.startDate.month = series.Dates[20] / 100 % 100;
    h.startDate.day = series.Dates[20] % 100;
    { std::ofstream(workDir / "KEEP.DAT") << "kept"; }
    size_t log = 0, statuses = 0, positions = 0;
    std::map<std::string, std::string> files;
    bool closed = false;
    auto closeAndReturn = [&] {
      if (closed) return;
      closed = true;
      StopSimulationNow(c);
      if (k.startAgain) {
        h.startDate.year = series.Dates[30] / 10000;
        h.startDate.month = series.Dates[30] / 100 % 100;
        h.startDate.day = series.Dates[30] % 100;
        StartSimulation(c, "Form1");
      }
      log = app.log.size();
      statuses = nav.statuses.size();
      positions = panel.positions.size();
      files = FolderFiles(workDir);
    };
    int waits = 0;
    waiter.onDelay = [&](int16_t ms) {
      if (ms == 1000 && k.wait != 0 && ++waits == k.wait) closeAndReturn();
    };
    auto played = app.onKeys;
    app.onKeys = [&](const std::string& keys) {
      played(keys);
      if (k.wait == 0 && keys == "{ENTER}") closeAndReturn();
    };
    StartSimulation(c, "Form1");
    waiter.onDelay = nullptr;
    app.onKeys = played;
    ASSERT_TRUE(closed);
    EXPECT_EQ(app.log.size(), log) << "no key after Close & Return";
    EXPECT_EQ(nav.statuses.size(), statuses);
    EXPECT_EQ(panel.positions.size(), positions);
    EXPECT_EQ(FolderFiles(workDir), files);
    EXPECT_TRUE(h.dialogs.boxes.empty()) << h.dialogs.boxes.front().text;
    EXPECT_FALSE(h.state.Preparing);
    if (k.startAgain) {
      const Strings keys = app.Lines("keys ");
      EXPECT_EQ(std::count(keys.begin(), keys.end(), "%FO"), k.wait == 1 ? 1 : 2);
      EXPECT_EQ(h.state.StartDateText, std::to_string(series.Dates[29]));
      EXPECT_EQ(h.state.CurrentBar, series.LastIndex());
      ExpectWorkingCopyAtCurrentBar();
      EXPECT_EQ(nav.status, "End of data feed... ");
      EXPECT_FALSE(h.state.FreshStartDue);
    } else {
      EXPECT_TRUE(std::filesystem::exists(workDir / "KEEP.DAT")) << "the working folder kept";
      EXPECT_TRUE(app.Lines("keys ").empty());
      EXPECT_TRUE(h.state.FreshStartDue) << "the next start, Play too, starts fresh";
      EXPECT_EQ(h.state.CurrentBar, 10);
      EXPECT_TRUE(nav.play);
      EXPECT_FALSE(nav.pause);
    }
    app.log.clear();
    h.state.FreshStartDue = false;
  }
}

// A Pause clicked during the refresh of a bar, which takes the activation away from MetaStock,
// or during the wait between bars: once the replay stands paused, the chart's last bar, the bar
// of the status line and the current bar (which the orders trade at) are one bar.
TEST_F(ReplayControlTest, PausedReplayShowsOneBarOnTheChartTheStatusLineAndTheOrders) {
  struct Case {
    const char* name;
    int16_t wait; // Pause during the second wait of this length
    const char* chartCount;
    const char* decimal;
  };
  const Case cases[] = {
      {"refresh", 500, "1", "."},
      {"refresh, decimal comma", 500, "1", ","},
      {"refresh of two charts", 500, "2", "."},
      {"between bars", 3000, "1", ","},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PausedAt(10);
    locale.decimalSeparator = k.decimal;
    locale.groupSeparator = std::string(k.decimal) == "," ? "." : ",";
    delayList.text = "3";
    nav.chartCount = k.chartCount;
    int32_t chartLast = -1; // the last bar in the working copy when MetaStock last redrew
    app.onKeys = [&](const std::string& keys) {
      if (keys == "%VR" && app.active == "MetaStock") {
        chartLast = static_cast<int32_t>(WorkingCopy().Dates.size()) - 1;
      }
    };
    int waits = 0;
    waiter.onDelay = [&](int16_t ms) {
      if (ms != k.wait || ++waits != 2) return;
      app.active = "Marketloom"; // the click activates the navigation panel
      StopSimulation(c);
    };
    StartSimulation(c, "Form2");
    waiter.onDelay = nullptr;
    ASSERT_TRUE(h.state.StopRequested);
    EXPECT_EQ(chartLast, h.state.CurrentBar);
    EXPECT_EQ(nav.status, BarStatusText(c));
    EXPECT_NE(nav.status.find(FormatNumber(series.Closes[h.state.CurrentBar], CloseFormat,
                                           UserSeparators(locale))),
              std::string::npos);
    ExpectWorkingCopyAtCurrentBar(); // the orders trade at CurrentBar
  }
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
  EXPECT_EQ(setup.look, "ready");
  EXPECT_TRUE(delayList.enabled);
  EXPECT_TRUE(h.state.FreshStartDue);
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
