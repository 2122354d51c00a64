/*
 * Tests the listing of a data folder's securities, the loading of one security's bars, the choice
 * of another data folder and the normalizing of typed symbols. Each test writes its folder with
 * the test support, then runs the code against a Harness whose fake list, period box, folder box,
 * dialogs and settings record the effects that the tests check afterwards. The LoadBars cases are
 * table-driven: each row gives the period code in force, the typed symbol and the expected index,
 * interval text and replacement of d.bars. Tests that need the sample data skip when its fixture
 * folder is absent.
 */
#include "bardata/security_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "bardata/replay_data_test_support.h"
#include "common/test_support.h"

namespace ml {
namespace {

using test::DailySeries;
using test::Harness;
using test::IntradaySeries;
using test::TestSecurity;

// A folder of three securities: A daily, B 5-minute, C weekly (interval -1).
class ThreeSecuritiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // written keeps every series so that loaded bars can be compared with what went to disk; C's
    // seven daily bars are written with weekly periodicity.
    written = {{"A", DailySeries(40)}, {"B", IntradaySeries(90, 5)}, {"C", DailySeries(7)}};
    test::WriteFolder(dir.Path(), {{"A", periodicity::kDaily, kNoInterval, written["A"]},
                                   {"B", periodicity::kIntraday, 5, written["B"]},
                                   {"C", periodicity::kWeekly, kNoInterval, written["C"]}});
    // ListSecurities reads the folder from state, while LoadBars takes it as an argument.
    h.state.DataFolder = dir.Str();
  }
  test::TempDir dir;
  std::map<std::string, BarSeries> written;
  Harness h;
};

TEST_F(ThreeSecuritiesTest, ListsInFolderOrderWithCodesAndSelectsTheFirst) {
  // A stale entry and stale codes show that both are refilled rather than appended to.
  h.list.items = {"OLD"};
  h.state.PeriodCodes = {"60", "5", "D", "10"};
  ListSecurities(h.data);
  EXPECT_EQ(h.list.items, (std::vector<std::string>{"A", "B", "C"}));
  // One code per security in folder order, then the trailing empty entry: A and C, which have no
  // interval, both get "D", and B gets its interval "5".
  EXPECT_EQ(h.state.PeriodCodes, (std::vector<std::string>{"D", "5", "D", ""}));
  EXPECT_EQ(h.list.selected, 0);
  // Selecting entry 0 runs the harness's click handling, which puts A's symbol and code into state
  // and the period box.
  EXPECT_EQ(h.state.Symbol, "A");
  EXPECT_EQ(h.period.text, "D");
  // A folder with data raises no message box.
  EXPECT_TRUE(h.dialogs.boxes.empty());
}

struct LoadCase {
  const char* name;
  const char* code;
  const char* symbol;     // as typed
  const char* normalized; // left in the caller's variable
  int32_t result;
  const char* interval; // state.SymbolInterval afterwards
  bool replaced;        // d.bars now holds the security
};

class LoadBarsTest : public ThreeSecuritiesTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadBarsTest, FindsBySymbolAndInterval) {
  const LoadCase& c = GetParam();
  // Three earlier bars and a LoadedInterval of 99 are markers: in a row that does not replace
  // d.bars, both must survive.
  h.bars = DailySeries(3, 19990101); // what was loaded before
  h.state.LoadedInterval = 99;
  h.period.text = c.code;
  std::string symbol = c.symbol;
  std::string folder = dir.Str();
  EXPECT_EQ(LoadBars(h.data, symbol, folder), c.result);
  EXPECT_EQ(symbol, c.normalized);
  EXPECT_EQ(h.state.SymbolInterval, c.interval);
  // The result is the last index, so a replaced series holds result + 1 bars; the "Daily" row
  // expects 39 and thus the 40 bars of DailySeries(40).
  EXPECT_EQ(h.bars.Dates.size(), c.replaced ? static_cast<size_t>(c.result + 1) : 3u);
  // The interval text is parsed back, so a replaced daily or weekly security leaves LoadedInterval
  // at -1.
  EXPECT_EQ(h.state.LoadedInterval, c.replaced ? std::stoi(c.interval) : 99);
  if (c.replaced) {
    EXPECT_TRUE(test::SameBars(h.bars, written[c.normalized]));
  }
}

// WeeklyIsOpenedAsDaily: code "D" also finds C, written weekly, and returns 6, the last index of
// its 7 bars. NotWithThatInterval: B exists only with interval 5, so "D" finds nothing and returns
// 0. The failing rows still expect "-1", the interval text left by the entries visited.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadBarsTest,
    ::testing::Values(LoadCase{"Daily", "D", "A", "A", 39, "-1", true},
                      LoadCase{"FiveMinutes", "5", "B", "B", 89, "5", true},
                      LoadCase{"TypedWithBlanksAndLowerCase", "5", " b ", "B", 89, "5", true},
                      LoadCase{"WeeklyIsOpenedAsDaily", "D", "C", "C", 6, "-1", true},
                      LoadCase{"NotInFolder", "D", "ZZZ", "ZZZ", 0, "-1", false},
                      LoadCase{"NotWithThatInterval", "D", "B", "B", 0, "-1", false},
                      LoadCase{"NoEntryWithThatInterval", "10", "B", "B", 0, "-1", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The symbol is normalized both for the lookup and in the caller's variable.
TEST(LoadBarsTest, TypedSymbolIsLookedUpNormalized) {
  test::TempDir dir;
  test::WriteFolder(dir.Path(), {{"SET", periodicity::kDaily, kNoInterval, DailySeries(12)}});
  Harness h;
  std::string symbol = " set ";
  EXPECT_EQ(LoadBars(h.data, symbol, dir.Str()), 11);
  EXPECT_EQ(symbol, "SET");
  EXPECT_EQ(h.bars.Dates.size(), 12u);
}

// The default period text "D" takes the first of the two W entries, the weekly one with 3 bars, so
// the result is 2 and not the monthly's 4.
TEST(LoadBarsTest, CodeTakesTheFirstEntryOfTheSymbolWithoutInterval) {
  test::TempDir dir;
  test::WriteFolder(dir.Path(), {{"W", periodicity::kWeekly, kNoInterval, DailySeries(3)},
                                 {"W", periodicity::kMonthly, kNoInterval, DailySeries(5)}});
  Harness h;
  std::string symbol = "W";
  EXPECT_EQ(LoadBars(h.data, symbol, dir.Str()), 2);
}

// Intervals 1 and 20 are listed as codes, but "1" opens nothing under the period rule: LoadBars
// returns 0 and keeps the 2 earlier bars.
TEST(LoadBarsTest, ListedCodesOutsideThePeriodRuleOpenNothing) {
  test::TempDir dir;
  test::WriteFolder(dir.Path(), {{"M1", periodicity::kIntraday, 1, IntradaySeries(30, 1)},
                                 {"M20", periodicity::kIntraday, 20, IntradaySeries(10, 20)}});
  Harness h;
  h.state.DataFolder = dir.Str();
  ListSecurities(h.data);
  EXPECT_EQ(h.state.PeriodCodes, (std::vector<std::string>{"1", "20", ""}));
  EXPECT_EQ(h.period.text, "1");
  h.bars = DailySeries(2);
  std::string symbol = "M1";
  EXPECT_EQ(LoadBars(h.data, symbol, dir.Str()), 0);
  EXPECT_EQ(h.bars.Dates.size(), 2u);
}

TEST(LoadBarsTest, SecurityWithoutBarsGivesMinusOne) {
  test::TempDir dir;
  test::WriteFolder(dir.Path(), {{"E", periodicity::kDaily, kNoInterval, {}}});
  Harness h;
  h.bars = DailySeries(2);
  std::string symbol = "E";
  EXPECT_EQ(LoadBars(h.data, symbol, dir.Str()), -1);
  EXPECT_TRUE(h.bars.Dates.empty());
}

// More bars than a 16-bit index reaches still load with their last index.
TEST(LoadBarsTest, LongSecurityKeepsItsLastIndex) {
  test::TempDir dir;
  test::WriteFolder(dir.Path(), {{"LONG", periodicity::kIntraday, 5, IntradaySeries(40000, 5)}});
  Harness h;
  h.period.text = "5";
  std::string symbol = "LONG";
  EXPECT_EQ(LoadBars(h.data, symbol, dir.Str()), 39999);
  EXPECT_EQ(h.bars.Closes.size(), 40000u);
}

// A folder that does not exist gives 0, not -1, and keeps the earlier bars.
TEST(LoadBarsTest, FolderWithoutDataGivesZero) {
  test::TempDir dir;
  Harness h;
  h.bars = DailySeries(2);
  std::string symbol = "A";
  EXPECT_EQ(LoadBars(h.data, symbol, (dir.Path() / "missing").string()), 0);
  EXPECT_EQ(h.bars.Dates.size(), 2u);
}

// ".n225" is typed in lower case and found only after normalization; the fixture holds two daily
// bars.
TEST(LoadBarsTest, RealDailyFolder) {
  auto folder = test::FixturesDir() / "metastock" / "equis-daily-xmaster";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << test::kMissingData << folder;
  Harness h;
  h.period.text = "D";
  std::string symbol = ".n225";
  EXPECT_EQ(LoadBars(h.data, symbol, folder.string()), 1);
  EXPECT_EQ(symbol, ".N225");
  EXPECT_EQ(h.bars.Dates, (std::vector<int32_t>{19820104, 19820105}));
}

// DataFolder names a path inside the empty folder that does not exist; the symbol and period are
// set so that the tests can see whether they are kept.
class NoDataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFolder(good.Path(), {{"GOOD", periodicity::kDaily, kNoInterval, DailySeries(5)}});
    h.state.DataFolder = (empty.Path() / "nothing here").string();
    h.state.Symbol = "KEPT";
    h.period.text = "30";
  }
  test::TempDir good, empty;
  Harness h;
};

TEST_F(NoDataFolderTest, AsksForAnotherFolderAndListsIt) {
  // dialogs.folders queues the chooser's answers. The first answer also holds no data, so a second
  // box and a second prompt follow before the good folder is listed.
  h.dialogs.folders = {empty.Str(), good.Str()}; // the first choice holds no data either
  ListSecurities(h.data);
  ASSERT_EQ(h.dialogs.boxes.size(), 2u);
  for (const auto& box : h.dialogs.boxes) {
    EXPECT_EQ(box.text,
              "Directory not contain a  Meta Stock's Data. Click OK to select a new one.");
    EXPECT_EQ(box.style, mb::kOkOnly | mb::kInformation);
    EXPECT_EQ(box.title, "Marketloom");
  }
  EXPECT_EQ(h.dialogs.prompts,
            (std::vector<std::string>{"Select a directory that contains MetaStock files!",
                                      "Select a directory that contains MetaStock files!"}));
  // The chosen folder goes into state, the folder box and the LastPath setting.
  EXPECT_EQ(h.state.DataFolder, good.Str());
  EXPECT_EQ(h.folderBox.text, good.Str());
  EXPECT_EQ(h.settings.GetSetting("Marketloom", "Settings", "LastPath", ""), good.Str());
  EXPECT_EQ(h.list.items, std::vector<std::string>{"GOOD"});
  EXPECT_EQ(h.state.Symbol, "GOOD");
}

// With no queued answer the chooser is cancelled after the first box: the folder, list, symbol,
// period and settings all stay as they were.
TEST_F(NoDataFolderTest, CancelledChooserEndsTheListingQuietly) {
  std::string before = h.state.DataFolder;
  ListSecurities(h.data);
  EXPECT_EQ(h.dialogs.boxes.size(), 1u);
  EXPECT_EQ(h.dialogs.prompts.size(), 1u);
  EXPECT_TRUE(h.list.items.empty());
  EXPECT_EQ(h.state.DataFolder, before);
  EXPECT_EQ(h.state.Symbol, "KEPT");
  EXPECT_EQ(h.period.text, "30");
  EXPECT_TRUE(h.settings.values.empty());
}

// The index holds its header record only: the folder counts as data, so no box appears, but no
// security is listed and no Select happens.
TEST_F(NoDataFolderTest, FolderWithoutSecuritiesLeavesSymbolAndPeriod) {
  // An index with its header record only.
  std::ofstream(empty.Path() / "MASTER", std::ios::binary) << std::string(53, '\0');
  h.state.DataFolder = empty.Str();
  h.list.items = {"OLD"};
  ListSecurities(h.data);
  EXPECT_TRUE(h.dialogs.boxes.empty());
  EXPECT_TRUE(h.list.items.empty());
  EXPECT_EQ(h.state.PeriodCodes, std::vector<std::string>{""});
  EXPECT_EQ(h.state.Symbol, "KEPT");
  EXPECT_EQ(h.period.text, "30");
}

// The chosen text loses its trailing backslash; onChange fires once with the trimmed text. The
// second call finds no queued folder and acts as a cancel.
TEST(SelectDataFolderTest, ChosenFolderGoesIntoBoxStateAndSettings) {
  Harness h;
  std::vector<std::string> changes;
  h.folderBox.onChange = [&](const std::string& t) { changes.push_back(t); };
  h.dialogs.folders = {"C:\\MetaStock Data\\"};
  EXPECT_TRUE(SelectDataFolder(h.data));
  EXPECT_EQ(h.folderBox.text, "C:\\MetaStock Data");
  EXPECT_EQ(changes, std::vector<std::string>{"C:\\MetaStock Data"});
  EXPECT_EQ(h.state.DataFolder, "C:\\MetaStock Data");
  EXPECT_EQ(h.settings.GetSetting("Marketloom", "Settings", "LastPath", ""), "C:\\MetaStock Data");

  h.state.DataFolder = "unchanged";
  EXPECT_FALSE(SelectDataFolder(h.data)); // cancelled
  EXPECT_EQ(h.state.DataFolder, "unchanged");
  EXPECT_EQ(h.folderBox.text, "C:\\MetaStock Data");
}

// Only spaces are trimmed: a leading tab and an inner space stay, and an all-blank text becomes
// empty.
TEST(NormalizeSymbolTest, TrimsBlanksAndUpperCases) {
  for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
           {" set ", "SET"}, {"ptt", "PTT"}, {"   ", ""}, {"a b", "A B"}, {"\tx", "\tX"}}) {
    std::string s = in;
    NormalizeSymbol(s);
    EXPECT_EQ(s, out) << '"' << in << '"';
  }
}

} // namespace
} // namespace ml
