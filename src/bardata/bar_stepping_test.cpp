#include "bardata/bar_stepping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "bardata/metastock_test_support.h"
#include "bardata/replay_data_test_support.h"
#include "bardata/working_copy.h"
#include "common/runtime_error.h"
#include "common/test_support.h"

namespace fs = std::filesystem;

namespace ml {
namespace {

using test::DailySeries;
using test::Harness;
using test::IntradaySeries;
using test::Slice;

// The full series in d.bars and a working copy holding its bars 0 to current, written
// directly into the working folder.
class Stepping {
 public:
  Stepping(bool intraday, const BarSeries& series, int32_t current) : intraday_(intraday) {
    h.bars = series;
    h.state.WorkFolder = (dir.Path() / "Simulate").string();
    h.period.text = intraday ? "5" : "D";
    test::WriteFolder(h.state.WorkFolder,
                      {{"PTT", intraday ? periodicity::kIntraday : periodicity::kDaily,
                        intraday ? 5 : kNoInterval, Slice(series, 0, current)}});
  }
  BarSeries WorkingCopy() const {
    return test::ReadSecurity(h.state.WorkFolder, "PTT", intraday_ ? 0 : 1, intraday_ ? 5 : -1);
  }
  test::TempDir dir;
  Harness h;

 private:
  bool intraday_;
};

// 101 bars (last index 100); intraday ones sixty a day, so most steps stay within one date.
BarSeries Series(bool intraday) { return intraday ? IntradaySeries(101, 5) : DailySeries(101); }

struct ThirtyCase {
  bool forward;
  int32_t from;
  int32_t result;
  int32_t indexAfter;          // the caller's variable afterwards
  int32_t firstKept, lastKept; // the working copy afterwards
};

class ThirtyBarStepTest : public ::testing::TestWithParam<std::tuple<ThirtyCase, bool>> {};

TEST_P(ThirtyBarStepTest, ResultsAndWorkingCopy) {
  const auto& [c, intraday] = GetParam();
  BarSeries series = Series(intraday);
  Stepping s(intraday, series, c.from);
  int32_t index = c.from;
  std::string symbol = "PTT";
  int32_t result =
      c.forward ? FeedBars(s.h.data, index, symbol) : RemoveBars(s.h.data, index, symbol);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(index, c.indexAfter);
  EXPECT_TRUE(test::SameBars(s.WorkingCopy(), Slice(series, c.firstKept, c.lastKept)));
  EXPECT_EQ(s.h.state.CurrentPrice, series.Closes[c.result]);
}

INSTANTIATE_TEST_SUITE_P(
    DailyAndIntraday, ThirtyBarStepTest,
    ::testing::Combine(
        ::testing::Values(
            ThirtyCase{true, 50, 80, 80, 0, 80}, ThirtyCase{true, 10, 40, 40, 0, 40},
            ThirtyCase{true, 0, 30, 30, 0, 30},
            // -1 is taken as 0, so bar 0 is not written: the working copy holds bars 1 to 30.
            ThirtyCase{true, -1, 30, 30, 1, 30}, ThirtyCase{true, 95, 100, 100, 0, 100},
            ThirtyCase{true, 100, 100, 100, 0, 100}, ThirtyCase{false, 50, 20, 50, 0, 20},
            ThirtyCase{false, 10, 0, 10, 0, 0}, ThirtyCase{false, 0, 0, 0, 0, 0},
            ThirtyCase{false, -1, 0, 0, 0, -1}),
        ::testing::Bool()),
    [](const auto& info) {
      const ThirtyCase& c = std::get<0>(info.param);
      return std::string(c.forward ? "Forward" : "Back") + "From" +
             (c.from < 0 ? "Minus" + std::to_string(-c.from) : std::to_string(c.from)) +
             (std::get<1>(info.param) ? "Intraday" : "Daily");
    });

TEST(FeedBarTest, AppendsTheBarAndMakesItCurrent) {
  for (bool intraday : {false, true}) {
    BarSeries series = Series(intraday);
    Stepping s(intraday, series, 49);
    int32_t index = 50;
    std::string symbol = " ptt ";
    FeedBar(s.h.data, index, symbol);
    EXPECT_EQ(index, 50);
    EXPECT_EQ(symbol, "PTT");
    EXPECT_TRUE(test::SameBars(s.WorkingCopy(), Slice(series, 0, 50)));
    EXPECT_EQ(s.h.state.CurrentPrice, series.Closes[50]);
    EXPECT_EQ(s.h.state.CurrentDateText, std::to_string(series.Dates[50]));
    EXPECT_EQ(s.h.state.CurrentTimeText, std::to_string(series.Times[50]));
  }
}

TEST(FeedBarTest, PastTheLastBarStaysOnItWritingNothing) {
  BarSeries series = DailySeries(101);
  Stepping s(false, series, 100);
  int32_t index = 101;
  std::string symbol = "PTT";
  FeedBar(s.h.data, index, symbol);
  EXPECT_EQ(index, 100);
  EXPECT_TRUE(test::SameBars(s.WorkingCopy(), series));
  EXPECT_EQ(s.h.state.CurrentPrice, series.Closes[100]);
  EXPECT_EQ(s.h.state.CurrentDateText, std::to_string(series.Dates[100]));
  EXPECT_EQ(s.h.state.CurrentTimeText, "0");
}

TEST(RemoveBarTest, TakesTheCurrentBarAway) {
  struct Case {
    int32_t from, indexAfter, lastKept;
    bool priceSet;
  };
  for (bool intraday : {false, true}) {
    for (Case c : {Case{50, 49, 49, true}, Case{0, -1, -1, false}, Case{-1, -1, -1, false}}) {
      BarSeries series = Series(intraday);
      Stepping s(intraday, series, c.from);
      s.h.state.CurrentPrice = -7.0f;
      s.h.state.CurrentDateText = "kept";
      int32_t index = c.from;
      std::string symbol = "PTT";
      RemoveBar(s.h.data, index, symbol);
      EXPECT_EQ(index, c.indexAfter) << c.from;
      EXPECT_TRUE(test::SameBars(s.WorkingCopy(), Slice(series, 0, c.lastKept))) << c.from;
      EXPECT_EQ(s.h.state.CurrentPrice, c.priceSet ? series.Closes[c.indexAfter] : -7.0f);
      EXPECT_EQ(s.h.state.CurrentDateText, "kept");
    }
  }
}

// Daily bars are found by their date alone: a series whose times differ from the file's
// (a daily file stores none) still removes its bars.
TEST(RemoveBarTest, DailyBarsAreDeletedByDateAlone) {
  BarSeries series = DailySeries(101);
  Stepping s(false, series, 60);
  for (int32_t& t : s.h.bars.Times) t = 160000;
  std::string symbol = "PTT";
  int32_t index = 60;
  RemoveBar(s.h.data, index, symbol);
  index = RemoveBars(s.h.data, index, symbol);
  EXPECT_EQ(index, 29);
  EXPECT_EQ(s.WorkingCopy().Dates, Slice(series, 0, 29).Dates);
}

TEST(SteppingFailureTest, SymbolMissingFromTheWorkingCopyGoesToTheCaller) {
  Stepping s(false, DailySeries(20), 10);
  std::string symbol = "OTHER";
  int32_t index = 11;
  EXPECT_THROW(FeedBar(s.h.data, index, symbol), RuntimeError);
  EXPECT_THROW(FeedBars(s.h.data, index, symbol), RuntimeError);
  EXPECT_TRUE(test::SameBars(s.WorkingCopy(), Slice(DailySeries(20), 0, 10)));
}

TEST(SteppingFailureTest, IndexPastTheSeriesInAThirtyStepBackGoesToTheCaller) {
  Stepping s(false, DailySeries(20), 19);
  std::string symbol = "PTT";
  int32_t index = 25;
  try {
    RemoveBars(s.h.data, index, symbol);
    ADD_FAILURE() << "no failure reported";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), err::kSubscriptOutOfRange);
  }
}

// The replay of symbol from the data folder with the period code and the start date
// (YYYYMMDD) set up, before the dataBefore snapshot of a test.
void Aim(Harness& h, const fs::path& data, const std::string& symbol, const std::string& code,
         int32_t start) {
  h.state.DataFolder = data.string();
  h.state.WorkFolder = (data / "Simulate").string();
  h.state.Symbol = symbol;
  h.period.text = code;
  h.startDate.year = start / 10000;
  h.startDate.month = start / 100 % 100;
  h.startDate.day = start % 100;
}

// What a fresh replay start does with the bar data: the index files copied into the working
// folder, the working copy built, then the working copy's and the data folder's bars loaded.
// False, with the message shown, when the build fails.
::testing::AssertionResult FreshStart(Harness& h) {
  std::string source = h.state.DataFolder, target = h.state.WorkFolder;
  CopyFiles(source, target, "*MASTER*");
  if (!PrepareWorkingCopy(h.data))
    return ::testing::AssertionFailure()
           << (h.dialogs.boxes.empty() ? "" : h.dialogs.boxes[0].text);
  std::string symbol = h.state.Symbol;
  h.state.CurrentBar = LoadBars(h.data, symbol, h.state.WorkFolder);
  if (h.state.CurrentBar == -1) h.state.CurrentBar = 0;
  h.state.LastBar = LoadBars(h.data, symbol, h.state.DataFolder);
  return ::testing::AssertionSuccess();
}

// A replay from a built working copy: any sequence of steps keeps the working copy equal to
// bars 0 to the current bar, and the user's data folder is never written.
class StepSequenceTest : public ::testing::TestWithParam<bool> {};

TEST_P(StepSequenceTest, WorkingCopyFollowsTheCurrentBar) {
  const bool intraday = GetParam();
  test::TempDir dir;
  const BarSeries series = intraday ? IntradaySeries(600, 5) : DailySeries(600);
  const PeriodOpening opening = intraday ? PeriodOpening{0, 5} : PeriodOpening{1, -1};
  test::WriteFolder(dir.Path() / "Data",
                    {{"AAA", periodicity::kDaily, kNoInterval, DailySeries(30, 19990101)},
                     {"PTT", opening.periodicity, opening.interval, series}});
  fs::create_directory(dir.Path() / "Data" / "MSSmart");
  std::ofstream(dir.Path() / "Data" / "MSSmart" / "smart.mwc") << "chart";

  Harness h;
  // Intraday: the fifth day, after four days of sixty bars.
  Aim(h, dir.Path() / "Data", "PTT", intraday ? "5" : "D", intraday ? 20070106 : 20050601);
  const auto dataBefore = test::FolderContents(h.state.DataFolder, "Simulate");

  ASSERT_TRUE(FreshStart(h));
  ASSERT_EQ(h.state.LastBar, 599);
  ASSERT_EQ(h.state.CurrentBar, intraday ? 239 : 148);

  auto workingCopy = [&] {
    return test::ReadSecurity(h.state.WorkFolder, "PTT", opening.periodicity, opening.interval);
  };
  std::mt19937 random(intraday ? 7 : 11);
  int32_t& current = h.state.CurrentBar;
  for (int step = 0; step < 400; ++step) {
    // With no bar left (-1) the thirty-bar steps take the index as 0 without bar 0 in the
    // working copy; the replay's own steps never leave it so.
    int kind = current < 0 ? static_cast<int>(random() % 2) : static_cast<int>(random() % 4);
    switch (kind) {
      case 0:
        ++current;
        FeedBar(h.data, current, h.state.Symbol);
        break;
      case 1:
        RemoveBar(h.data, current, h.state.Symbol);
        break;
      case 2:
        current = FeedBars(h.data, current, h.state.Symbol);
        break;
      default:
        current = RemoveBars(h.data, current, h.state.Symbol);
        break;
    }
    ASSERT_TRUE(test::SameBars(workingCopy(), Slice(series, 0, current)))
        << "step " << step << " kind " << kind << " current " << current;
    if (current >= 0) {
      ASSERT_EQ(h.state.CurrentPrice, series.Closes[current]) << step;
    }
  }
  EXPECT_EQ(test::FolderContents(h.state.DataFolder, "Simulate"), dataBefore);
}

INSTANTIATE_TEST_SUITE_P(DailyAndIntraday, StepSequenceTest, ::testing::Bool());

// Some producers' data files hold bars out of order or one date (and time) twice. The replay's
// bars come in date order with one bar per date (and time), the one stored last, and the
// working copy holds the same bars at every step, forward and back over the damaged place.
struct DamageCase {
  const char* name;
  bool intraday;
  bool repeated; // else swapped
};

class DamagedOrderTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedOrderTest, WorkingCopyHoldsTheReplaysBarsAtEveryStep) {
  const DamageCase c = GetParam();
  test::TempDir dir;
  // 40 bars; intraday ones ten a day, so that bars 20 and 21 open the third day.
  const BarSeries series = c.intraday ? IntradaySeries(40, 5, 10) : DailySeries(40);
  const PeriodOpening opening = c.intraday ? PeriodOpening{0, 5} : PeriodOpening{1, -1};
  const fs::path data = dir.Path() / "Data";
  test::WriteFolder(data, {{"PTT", opening.periodicity, opening.interval, series}});

  // Bars 20 and 21 swapped in the file, or bar 21 stamped with bar 20's date (and time).
  const size_t length = c.intraday ? 32 : 28;
  std::vector<uint8_t> bytes = test::ReadBytes(data / "F1.DAT");
  uint8_t* bar20 = bytes.data() + 21 * length;
  uint8_t* bar21 = bar20 + length;
  BarSeries expected = series;
  if (c.repeated) {
    std::copy(bar20, bar20 + (c.intraday ? 8 : 4), bar21);
    for (auto* column : {&expected.Dates, &expected.Times}) column->erase(column->begin() + 20);
    for (auto* column : {&expected.Opens, &expected.Highs, &expected.Lows, &expected.Closes,
                         &expected.Volumes, &expected.OpenInterest})
      column->erase(column->begin() + 20);
    expected.Dates[20] = series.Dates[20];
    expected.Times[20] = series.Times[20];
  } else {
    std::swap_ranges(bar20, bar21, bar21);
  }
  test::WriteBytes(data / "F1.DAT", bytes);

  Harness h;
  // Starts two bars before the damaged place.
  Aim(h, data, "PTT", c.intraday ? "5" : "D", c.intraday ? 20070104 : 20050122);
  const auto dataBefore = test::FolderContents(data, "Simulate");
  ASSERT_TRUE(FreshStart(h));
  EXPECT_TRUE(test::SameBars(h.bars, expected));
  ASSERT_EQ(h.state.LastBar, expected.LastIndex());

  auto workingCopy = [&] {
    return test::ReadSecurity(h.state.WorkFolder, "PTT", opening.periodicity, opening.interval);
  };
  int32_t& current = h.state.CurrentBar;
  ASSERT_TRUE(test::SameBars(workingCopy(), Slice(h.bars, 0, current)));
  const char steps[] = "++++-----FB+-";
  for (const char* step = steps; *step != 0; ++step) {
    switch (*step) {
      case '+':
        ++current;
        FeedBar(h.data, current, h.state.Symbol);
        break;
      case '-':
        RemoveBar(h.data, current, h.state.Symbol);
        break;
      case 'F':
        current = FeedBars(h.data, current, h.state.Symbol);
        break;
      default:
        current = RemoveBars(h.data, current, h.state.Symbol);
        break;
    }
    ASSERT_TRUE(test::SameBars(workingCopy(), Slice(h.bars, 0, current)))
        << "step " << (step - steps) << " current " << current;
  }
  EXPECT_EQ(test::FolderContents(data, "Simulate"), dataBefore);
}

INSTANTIATE_TEST_SUITE_P(RepeatedAndSwapped, DamagedOrderTest,
                         ::testing::Values(DamageCase{"RepeatedDaily", false, true},
                                           DamageCase{"SwappedDaily", false, false},
                                           DamageCase{"RepeatedIntraday", true, true},
                                           DamageCase{"SwappedIntraday", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder whose EMASTER is out of step with MASTER (one byte changed) lists and loads, and the
// replay starts and steps on it: the working copy's EMASTER stays as it was copied, its MASTER
// follows the bars, and nothing is reported.
TEST(EmasterOutOfStepTest, ReplayStartsAndSteps) {
  test::TempDir dir;
  const fs::path data = dir.Path() / "Data";
  const BarSeries series = DailySeries(60);
  test::WriteFolder(data, {{"AAA", periodicity::kDaily, kNoInterval, DailySeries(10, 19990101)},
                           {"PTT", periodicity::kDaily, kNoInterval, series}});
  std::vector<uint8_t> emaster = test::ReadBytes(data / "EMASTER");
  emaster[2 * 192 + 2] = 9; // the second record names another data file than MASTER's
  test::WriteBytes(data / "EMASTER", emaster);

  Harness h;
  Aim(h, data, "PTT", "D", 20050201); // bar 29
  const auto dataBefore = test::FolderContents(data, "Simulate");
  ASSERT_TRUE(FreshStart(h));
  EXPECT_TRUE(h.dialogs.boxes.empty());
  EXPECT_EQ(h.state.CurrentBar, 28);
  EXPECT_EQ(h.state.LastBar, 59);
  int32_t& current = h.state.CurrentBar;
  for (int step = 0; step < 3; ++step) {
    ++current;
    FeedBar(h.data, current, h.state.Symbol);
  }
  RemoveBar(h.data, current, h.state.Symbol);
  current = FeedBars(h.data, current, h.state.Symbol);
  EXPECT_EQ(current, 59);
  EXPECT_TRUE(test::SameBars(
      test::ReadSecurity(h.state.WorkFolder, "PTT", periodicity::kDaily, kNoInterval), series));
  EXPECT_EQ(test::ReadBytes(data / "Simulate" / "EMASTER"), emaster);
  BarReader reader;
  reader.OpenDirectory(h.state.WorkFolder);
  reader.OpenSecurity("PTT", periodicity::kDaily, kNoInterval);
  EXPECT_EQ(reader.Security().FirstDate, series.Dates.front());
  EXPECT_EQ(reader.Security().LastDate, series.Dates.back());
  EXPECT_EQ(test::FolderContents(data, "Simulate"), dataBefore);
}

// A folder holding "aam" before "AAM" (the writer would not make two symbols that differ only
// in case, so the first one's index records are given the lower-case symbol afterwards):
// loading and replaying "AAM" takes AAM's bars, and AAM's working copy receives them.
TEST(SymbolCaseTest, ReplayOfTheUpperCaseSymbolTakesItsOwnBars) {
  test::TempDir dir;
  const fs::path data = dir.Path() / "Data";
  const BarSeries other = DailySeries(50, 19990101), own = DailySeries(40);
  test::WriteFolder(data, {{"QAM", periodicity::kDaily, kNoInterval, other},
                           {"AAM", periodicity::kDaily, kNoInterval, own}});
  for (auto [file, offset] : {std::pair{"MASTER", 53 + 36}, std::pair{"EMASTER", 192 + 11}}) {
    std::vector<uint8_t> bytes = test::ReadBytes(data / file);
    bytes[offset] = 'a';
    bytes[offset + 1] = 'a';
    bytes[offset + 2] = 'm';
    test::WriteBytes(data / file, bytes);
  }

  Harness h;
  Aim(h, data, "AAM", "D", 20050123); // bar 20
  ASSERT_TRUE(FreshStart(h));
  EXPECT_EQ(h.state.LastBar, 39);
  EXPECT_TRUE(test::SameBars(h.bars, own));
  EXPECT_EQ(h.state.CurrentBar, 19);
  int32_t& current = h.state.CurrentBar;
  ++current;
  FeedBar(h.data, current, h.state.Symbol);
  BarReader reader;
  reader.OpenDirectory(h.state.WorkFolder);
  ASSERT_EQ(reader.SecurityCount(), 2);
  reader.NextEntry();
  EXPECT_EQ(reader.Symbol(), "aam");
  EXPECT_EQ(reader.BarCount(), 0);
  reader.NextEntry();
  EXPECT_EQ(reader.Symbol(), "AAM");
  reader.ReadAllBars();
  EXPECT_EQ(reader.Dates(), Slice(own, 0, 20).Dates);
  EXPECT_EQ(reader.Closes(), Slice(own, 0, 20).Closes);
}

} // namespace
} // namespace ml
