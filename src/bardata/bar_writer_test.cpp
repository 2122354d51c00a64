/*
 * Tests of the bar writer. Each writes bars into a temporary MetaStock folder, then opens a fresh
 * BarReader to compare the bars, the index fields read at fixed byte offsets in MASTER, EMASTER
 * and XMASTER, and the data file sizes. The fixture creates DAY (daily, 7 fields, F1.DAT) and MIN
 * (five-minute intraday, 8 fields, F2.DAT) before each test, and each test opens its own writer on
 * them. The damaged-folder checks build data files whose records are swapped, duplicated, rotated
 * or cut short. They hold each writer operation to a model built by the reader's rule: one bar per
 * key, the one stored last.
 */
#include "bardata/bar_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "bardata/bar_reader.h"
#include "bardata/file_io.h"
#include "bardata/metastock_format.h"
#include "bardata/metastock_test_support.h"
#include "common/runtime_error.h"
#include "common/test_support.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ml {
namespace {

using test::ErrorOf;
using test::ReadBytes;
using test::SampleFolder;
using test::TempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// Eight parallel columns in the order WriteBars takes them. Add derives every price from the
// close: close 10 gives open 9, high 11, low 8, volume 100 and open interest 0.
struct Bars {
  std::vector<int32_t> dates, times;
  std::vector<float> opens, highs, lows, closes, volumes, oi;
  void Add(int32_t d, int32_t t, float c) {
    dates.push_back(d);
    times.push_back(t);
    opens.push_back(c - 1);
    highs.push_back(c + 1);
    lows.push_back(c - 2);
    closes.push_back(c);
    volumes.push_back(c * 10);
    oi.push_back(0);
  }
};

// A new reader is opened on each call, so it sees the files as they are on disk now. The tests
// pass 1, -1 for DAY and 0, 5 for MIN as periodicity and interval.
Bars ReadBack(const std::string& folder, const std::string& symbol, int32_t p, int32_t interval) {
  BarReader r;
  r.OpenDirectory(folder);
  r.OpenSecurity(symbol, p, interval);
  r.ReadAllBars();
  return Bars{r.Dates(), r.Times(),  r.Opens(),   r.Highs(),
              r.Lows(),  r.Closes(), r.Volumes(), r.OpenInterest()};
}

// Walks the index entries in order and returns the first whose symbol matches exactly. A missing
// symbol records a non-fatal failure and returns a default SecurityInfo, so the caller's later
// expectations still run.
SecurityInfo InfoOf(const std::string& folder, const std::string& symbol) {
  BarReader r;
  r.OpenDirectory(folder);
  while (r.EntriesLeft() > 0) {
    r.NextEntry();
    if (r.Symbol() == symbol) return r.Entry();
  }
  ADD_FAILURE() << symbol << " not listed";
  return {};
}

// Every security of each sample folder read, written into an empty folder and read back.
TEST(BarWriterSampleTest, RoundTripThroughAnEmptyFolder) {
  for (const char* name : {"equis-daily-xmaster", "equis-intraday-1min", "stooq-intraday-5min"}) {
    SCOPED_TRACE(name);
    auto sample = SampleFolder(name);
    // GTEST_SKIP returns from the whole test body, so a missing folder also leaves the folders
    // after it in the list unchecked.
    if (sample.empty())
      GTEST_SKIP() << test::kMissingData << test::FixturesDir() / "metastock" / name;
    TempDir target;
    BarReader r;
    r.OpenDirectory(sample.string());
    BarWriter w;
    w.OpenDirectory(target.Str());
    std::vector<SecurityInfo> written;
    while (r.EntriesLeft() > 0) {
      r.NextEntry();
      SecurityInfo info = r.Entry();
      r.ReadAllBars();
      // Each security is created and written before the next entry is read, and it is read back at
      // once, so a failure points at the security that caused it.
      w.CreateSecurity({info.Symbol, info.Name, info.Periodicity, info.Interval, info.FieldCount});
      w.WriteBars(r.Dates(), r.Times(), r.Opens(), r.Highs(), r.Lows(), r.Closes(), r.Volumes(),
                  r.OpenInterest());
      Bars back = ReadBack(target.Str(), info.Symbol, info.Periodicity, info.Interval);
      EXPECT_EQ(r.Dates(), back.dates);
      EXPECT_EQ(r.Times(), back.times);
      EXPECT_EQ(r.Opens(), back.opens);
      EXPECT_EQ(r.Highs(), back.highs);
      EXPECT_EQ(r.Lows(), back.lows);
      EXPECT_EQ(r.Closes(), back.closes);
      EXPECT_EQ(r.Volumes(), back.volumes);
      EXPECT_EQ(r.OpenInterest(), back.oi);
      SecurityInfo again = InfoOf(target.Str(), info.Symbol);
      EXPECT_EQ(info.Name, again.Name);
      EXPECT_EQ(info.FieldCount, again.FieldCount);
      EXPECT_EQ(info.Interval, again.Interval);
      if (!r.Dates().empty()) {
        EXPECT_EQ(r.Dates().front(), again.FirstDate);
        EXPECT_EQ(r.Dates().back(), again.LastDate);
      }
      // MetaStock-made data files come out byte for byte (the file numbers may differ).
      if (std::string(name).rfind("equis", 0) == 0 && info.FileNumber <= 255) {
        // Each side's own file number picks its data file. The comparison is limited to equis
        // folders and to numbers up to 255.
        EXPECT_EQ(ReadBytes(sample / ms::DataFileName(info.FileNumber)),
                  ReadBytes(target.Path() / ms::DataFileName(again.FileNumber)));
      }
    }
  }
}

// A copy of a MetaStock-made folder changed by the writer: only the changed security's date
// fields differ in the index files, and they agree with the data file.
TEST(BarWriterSampleTest, ChangesOnlyTheIndexFieldsItOwns) {
  auto sample = SampleFolder("equis-daily-xmaster");
  if (sample.empty())
    GTEST_SKIP() << test::kMissingData << test::FixturesDir() / "metastock" / "equis-daily-xmaster";
  TempDir dir;
  test::CopyMetaStockFiles(sample, dir.Path());
  auto master = ReadBytes(dir.Path() / "MASTER");
  auto emaster = ReadBytes(dir.Path() / "EMASTER");
  auto xmaster = ReadBytes(dir.Path() / "XMASTER");
  BarWriter w;
  w.OpenDirectory(dir.Str());
  w.OpenSecurity(".FCHI", periodicity::kDaily, kNoInterval);
  // Its date, 19880823, is later than the stored bars, as the read-back at the end shows, so this
  // is an append.
  w.WriteBar(19880823, 0, 1300, 1310, 1290, 1305.5f, 0, 0);
  w.OpenSecurity("AZM.L", periodicity::kDaily, kNoInterval);
  w.WriteBar(19970102, 0, 29, 29, 29, 29, 0, 0);
  w.CloseDirectory();

  auto master2 = ReadBytes(dir.Path() / "MASTER");
  auto emaster2 = ReadBytes(dir.Path() / "EMASTER");
  auto xmaster2 = ReadBytes(dir.Path() / "XMASTER");
  // The sizes must match before comparing, because differing indexes b by the positions of a.
  ASSERT_EQ(master.size(), master2.size());
  ASSERT_EQ(emaster.size(), emaster2.size());
  ASSERT_EQ(xmaster.size(), xmaster2.size());
  auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) at.push_back(i);
    return at;
  };
  // .FCHI is record 2: its last date (MASTER 29, EMASTER 72) changes, nothing else.
  for (size_t i : differing(master, master2)) EXPECT_TRUE(i >= 106 + 29 && i < 106 + 33) << i;
  for (size_t i : differing(emaster, emaster2)) EXPECT_TRUE(i >= 384 + 72 && i < 384 + 76) << i;
  // AZM.L is XMASTER record 1: its last date (116) changes; 104 keeps its 19000101 placeholder.
  for (size_t i : differing(xmaster, xmaster2)) EXPECT_TRUE(i >= 150 + 116 && i < 150 + 120) << i;
  EXPECT_EQ(19000101, ms::GetI32(xmaster2.data() + 150 + 104));
  EXPECT_EQ(19970102, ms::GetI32(xmaster2.data() + 150 + 116));
  // MASTER keeps the date as an MBF float and EMASTER as an IEEE float. Both hold 880823, which is
  // 19880823 less 19000000.
  EXPECT_EQ(880823.0f, ms::FloatFromMbf(master2.data() + 106 + 29));
  EXPECT_EQ(880823.0f, ms::GetIeee(emaster2.data() + 384 + 72));
  Bars back = ReadBack(dir.Str(), ".FCHI", 1, -1);
  EXPECT_EQ((std::vector<int32_t>{19880819, 19880822, 19880823}), back.dates);
  EXPECT_EQ(1305.5f, back.closes.back());
}

// SetUp's writer goes out of scope before the test body runs, so the folder is on disk and no
// writer is open when a test opens its own.
class BarWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BarWriter w;
    w.OpenDirectory(dir_.Str());
    w.CreateSecurity({"DAY", "Daily one", periodicity::kDaily, kNoInterval, 7});
    w.CreateSecurity({"MIN", "Five minutes", periodicity::kIntraday, 5, 8});
  }
  // Any symbol other than DAY reads MIN's bars.
  std::vector<int32_t> Dates(const char* symbol = "DAY") {
    return symbol == std::string("DAY") ? ReadBack(dir_.Str(), "DAY", 1, -1).dates
                                        : ReadBack(dir_.Str(), "MIN", 0, 5).dates;
  }
  TempDir dir_;
};

TEST_F(BarWriterTest, WriteBarAppendsInsertsAndReplaces) {
  BarWriter w;
  w.OpenDirectory(dir_.Str());
  // Opened as "day", yet the bars are read back as DAY, so the lookup matches the symbol without
  // regard to case.
  w.OpenSecurity("day", periodicity::kDaily, kNoInterval);
  w.WriteBar(20240103, 0, 1, 2, 0, 10, 5, 0);
  w.WriteBar(20240105, 0, 1, 2, 0, 11, 5, 0);
  // 20240104 lands between two stored dates, so the writer must insert rather than append.
  w.WriteBar(20240104, 0, 1, 2, 0, 12, 5, 0); // inserted
  w.WriteBar(20240105, 0, 1, 2, 0, 13, 5, 0); // replaces
  w.WriteBar(20240102, 0, 1, 2, 0, 14, 5, 0); // new first bar
  Bars back = ReadBack(dir_.Str(), "DAY", 1, -1);
  EXPECT_EQ((std::vector<int32_t>{20240102, 20240103, 20240104, 20240105}), back.dates);
  EXPECT_EQ((std::vector<float>{14, 10, 12, 13}), back.closes);
  SecurityInfo info = InfoOf(dir_.Str(), "DAY");
  EXPECT_EQ(20240102, info.FirstDate);
  EXPECT_EQ(20240105, info.LastDate);
  // Four bars plus the header record, 28 bytes each for a 7-field security. An insert or a replace
  // adds no stray records.
  EXPECT_EQ(static_cast<uintmax_t>(5 * 28), fs::file_size(dir_.Path() / "F1.DAT"));
}

TEST_F(BarWriterTest, WriteBarsMergesAndTheLaterOfEqualBarsWins) {
  BarWriter w;
  w.OpenDirectory(dir_.Str());
  w.OpenSecurity("MIN", periodicity::kIntraday, 5);
  Bars in;
  // 93500 is given twice in one call. The later close, 3, is expected to survive, and 93000 ends
  // up first although it was given second.
  in.Add(20240103, 93500, 2);
  in.Add(20240103, 93000, 1);
  in.Add(20240103, 93500, 3);
  w.WriteBars(in.dates, in.times, in.opens, in.highs, in.lows, in.closes, in.volumes, in.oi);
  Bars more;
  more.Add(20240102, 160000, 7);
  // Replaces the 93000 bar given in the first call. The close read back is 8, not 1.
  more.Add(20240103, 93000, 8);
  w.WriteBars(more.dates, more.times, more.opens, more.highs, more.lows, more.closes, more.volumes,
              more.oi);
  Bars back = ReadBack(dir_.Str(), "MIN", 0, 5);
  EXPECT_EQ((std::vector<int32_t>{20240102, 20240103, 20240103}), back.dates);
  EXPECT_EQ((std::vector<int32_t>{160000, 93000, 93500}), back.times);
  EXPECT_EQ((std::vector<float>{7, 8, 3}), back.closes);
  // EMASTER keeps the first and last times of an intraday security.
  auto emaster = ReadBytes(dir_.Path() / "EMASTER");
  // In EMASTER record 2 (offset 2 * 192), 68 and 76 hold the first and last times as floats. 126
  // holds the first date as a 32-bit integer.
  EXPECT_EQ(160000.0f, ms::GetIeee(emaster.data() + 2 * 192 + 68));
  EXPECT_EQ(93500.0f, ms::GetIeee(emaster.data() + 2 * 192 + 76));
  EXPECT_EQ(20240102, ms::GetI32(emaster.data() + 2 * 192 + 126));
}

TEST_F(BarWriterTest, RefusedBarsLeaveTheFilesAsTheyWere) {
  BarWriter w;
  w.OpenDirectory(dir_.Str());
  w.OpenSecurity("MIN", periodicity::kIntraday, 5);
  w.WriteBar(20240103, 93000, 1, 1, 1, 1, 1, 0);
  auto before = ReadBytes(dir_.Path() / "F2.DAT");
  const float inf = std::numeric_limits<float>::infinity();
  // The refusals are 30 February, a time past 23:59:59, an infinite open, a NaN close in the
  // second bar of a batch, and then columns of unequal length once oi is one shorter. None of them
  // may change F2.DAT.
  EXPECT_EQ(err::kBadBar, ErrorOf([&] { w.WriteBar(20240230, 93000, 1, 1, 1, 1, 1, 0); }));
  EXPECT_EQ(err::kBadBar, ErrorOf([&] { w.WriteBar(20240103, 250000, 1, 1, 1, 1, 1, 0); }));
  EXPECT_EQ(err::kBadBar, ErrorOf([&] { w.WriteBar(20240104, 93000, inf, 1, 1, 1, 1, 0); }));
  Bars in;
  in.Add(20240105, 93000, 1);
  in.Add(20240106, 93000, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(err::kBadBar, ErrorOf([&] {
              w.WriteBars(in.dates, in.times, in.opens, in.highs, in.lows, in.closes, in.volumes,
                          in.oi);
            }));
  in.oi.pop_back();
  EXPECT_EQ(err::kBadBar, ErrorOf([&] {
              w.WriteBars(in.dates, in.times, in.opens, in.highs, in.lows, in.closes, in.volumes,
                          in.oi);
            }));
  // A byte-for-byte match shows that every refusal happens before anything is written, including
  // in the batch whose first bar was valid.
  EXPECT_EQ(before, ReadBytes(dir_.Path() / "F2.DAT"));
}

// Bars given in order take a column-wise path; the same bars given out of order take the
// bar-by-bar one. Both must leave the same bytes, for an empty file, an append and an overlap.
TEST_F(BarWriterTest, BarsInOrderAreStoredAsTheSameBarsOutOfOrder) {
  Bars first, append, overlap;
  const float tiny = std::numeric_limits<float>::denorm_min();
  // The third bar's close is the smallest subnormal float. The first close is -1.5f * 0, a
  // negative zero. Both are values an encoder could change on the way to the file.
  for (int i = 0; i < 6; ++i) first.Add(20240102 + i, 93000 + i * 100, i == 2 ? tiny : -1.5f * i);
  append.Add(20240110, 0, 1e30f);
  // 235959 is the last valid time of day. The close -0.0f checks that the sign of zero survives.
  append.Add(20240111, 235959, -0.0f);
  // 20240104 93200 matches the third bar of first, so it is replaced. 20240109 100000 falls
  // between the stored 20240107 and 20240110, so it is inserted. That makes 6 + 2 + 1 = 9 bars.
  overlap.Add(20240104, 93200, 42);
  overlap.Add(20240109, 100000, 43);
  // The copy is taken by value, and every column is reversed together, so the same bars arrive in
  // descending order and must take the any-order path.
  auto reversed = [](Bars b) {
    for (auto* v : {&b.opens, &b.highs, &b.lows, &b.closes, &b.volumes, &b.oi})
      std::reverse(v->begin(), v->end());
    std::reverse(b.dates.begin(), b.dates.end());
    std::reverse(b.times.begin(), b.times.end());
    return b;
  };
  auto write = [&](const char* symbol, int32_t p, int32_t interval, const Bars& b) {
    BarWriter w;
    w.OpenDirectory(dir_.Str());
    w.OpenSecurity(symbol, p, interval);
    w.WriteBars(b.dates, b.times, b.opens, b.highs, b.lows, b.closes, b.volumes, b.oi);
  };
  {
    // MIN2 is created in its own scope, so that writer is closed before the writes. MIN2 becomes
    // the third security and its file is F3.DAT.
    BarWriter w;
    w.OpenDirectory(dir_.Str());
    w.CreateSecurity({"MIN2", "Five minutes too", periodicity::kIntraday, 5, 8});
  }
  for (const Bars* b : {&first, &append, &overlap}) {
    write("MIN", periodicity::kIntraday, 5, *b);
    write("MIN2", periodicity::kIntraday, 5, reversed(*b));
    // Both files are compared whole after each of the three steps, so a difference in one step is
    // not hidden by a later rewrite.
    EXPECT_EQ(ReadBytes(dir_.Path() / "F2.DAT"), ReadBytes(dir_.Path() / "F3.DAT"));
  }
  EXPECT_EQ(9u, ReadBack(dir_.Str(), "MIN", 0, 5).dates.size());
  auto emaster = ReadBytes(dir_.Path() / "EMASTER");
  // The index fields of records 2 and 3 are compared as raw 32-bit integers, so even float bit
  // patterns must agree.
  for (size_t at : {64u, 68u, 72u, 76u, 126u})
    EXPECT_EQ(ms::GetI32(emaster.data() + 2 * 192 + at), ms::GetI32(emaster.data() + 3 * 192 + at))
        << at;
}

TEST_F(BarWriterTest, BarsInOrderReportTheFirstRefusedBar) {
  BarWriter w;
  w.OpenDirectory(dir_.Str());
  w.OpenSecurity("MIN", periodicity::kIntraday, 5);
  Bars in;
  for (int i = 0; i < 5; ++i) in.Add(20240102 + i, 93000, 1);
  // The infinite high is on 20240105 (20240102 + 3) and the bad time on 20240106. The message must
  // name the earlier one, so checking stops at the first refused bar in order.
  in.highs[3] = std::numeric_limits<float>::infinity();
  in.times[4] = 236000;
  std::string message;
  try {
    w.WriteBars(in.dates, in.times, in.opens, in.highs, in.lows, in.closes, in.volumes, in.oi);
  } catch (const RuntimeError& e) {
    message = e.Description();
  }
  EXPECT_EQ("The bar of 20240105 has a high that cannot be stored.", message);
  // The refusal comes before any bar is written, so the valid bars before it are not stored
  // either.
  EXPECT_TRUE(Dates("MIN").empty());
}

TEST_F(BarWriterTest, TooManyBarsAreRefused) {
  BarWriter w;
  w.OpenDirectory(dir_.Str());
  w.OpenSecurity("MIN", periodicity::kIntraday, 5);
  Bars in;
  for (int day = 0; day < 400; ++day) {
    // 336 = 12 * 28, so the days cycle through 28 days a month and 12 months a year. Day 30, for
    // example, gives 20000101 + 0 + 100 + 2 = 20000203. Every date is valid.
    int32_t date = 20000101 + day / 336 * 10000 + day / 28 % 12 * 100 + day % 28;
    for (int minute = 0; minute < 164; ++minute)
      in.Add(date, minute / 60 * 10000 + minute % 60 * 100, 1);
  }
  ASSERT_GT(in.dates.size(), static_cast<size_t>(kMaxBars));
  EXPECT_EQ(err::kTooManyBars, ErrorOf([&] {
              w.WriteBars(in.dates, in.times, in.opens, in.highs, in.lows, in.closes, in.volumes,
                          in.oi);
            }));
  // The count is refused before anything is written, so MIN stays empty.
  EXPECT_TRUE(Dates("MIN").empty());
}

TEST_F(BarWriterTest, DeletesByRangeDateAndTime) {
  BarWriter w;
  w.OpenDirectory(dir_.Str());
  w.OpenSecurity("DAY", periodicity::kDaily, kNoInterval);
  for (int d = 1; d <= 9; ++d) w.WriteBar(20240100 + d, 0, 1, 1, 1, static_cast<float>(d), 1, 0);
  // Both ends of the range are included, so the bars of the 3rd, 4th and 5th go.
  w.DeleteRange(20240103, 20240105);
  EXPECT_EQ((std::vector<int32_t>{20240101, 20240102, 20240106, 20240107, 20240108, 20240109}),
            Dates());
  // from is later than to, so no bar is removed.
  w.DeleteRange(20240109, 20240101); // reversed: nothing
  EXPECT_TRUE(w.DailyBarExists(20240106));
  w.DeleteDailyBar(20240106);
  EXPECT_FALSE(w.DailyBarExists(20240106));
  w.DeleteDailyBar(20240106); // missing: no change
  EXPECT_EQ(5u, Dates().size());
  // The range runs past every bar, so the 8th and 9th go and the index's last date falls back to
  // the 7th.
  w.DeleteRange(20240108, 20991231);
  EXPECT_EQ(20240107, InfoOf(dir_.Str(), "DAY").LastDate);

  w.OpenSecurity("MIN", periodicity::kIntraday, 5);
  w.WriteBar(20240103, 93000, 1, 1, 1, 1, 1, 0);
  w.WriteBar(20240103, 93500, 1, 1, 1, 1, 1, 0);
  w.WriteBar(20240104, 93000, 1, 1, 1, 1, 1, 0);
  EXPECT_TRUE(w.IntradayBarExists(20240103, 93500));
  EXPECT_FALSE(w.IntradayBarExists(20240103, 94000));
  w.DeleteIntradayBar(20240103, 93500);
  EXPECT_FALSE(w.IntradayBarExists(20240103, 93500));
  // On an intraday security a date deletion removes every bar of that date, here the only one left
  // on the 3rd.
  w.DeleteDailyBar(20240103); // every bar of the date
  EXPECT_EQ((std::vector<int32_t>{20240104}), Dates("MIN"));
}

TEST_F(BarWriterTest, DeletingEveryBarLeavesAHeaderAndPlaceholderDates) {
  BarWriter w;
  w.OpenDirectory(dir_.Str());
  w.OpenSecurity("DAY", periodicity::kDaily, kNoInterval);
  w.WriteBar(20240103, 0, 1, 1, 1, 1, 1, 0);
  w.WriteBar(20240104, 0, 1, 1, 1, 1, 1, 0);
  w.DeleteRange(20240101, 20241231);
  // The header record alone remains, 28 bytes.
  EXPECT_EQ(static_cast<uintmax_t>(28), fs::file_size(dir_.Path() / "F1.DAT"));
  SecurityInfo info = InfoOf(dir_.Str(), "DAY");
  EXPECT_EQ(ms::kEmptyDate, info.FirstDate);
  EXPECT_EQ(ms::kEmptyDate, info.LastDate);
  w.WriteBar(20240105, 0, 1, 1, 1, 1, 1, 0);
  auto emaster = ReadBytes(dir_.Path() / "EMASTER");
  // Record 1 of EMASTER starts at 192. Its first date at 126 is set again by the first bar written
  // after the placeholders.
  EXPECT_EQ(20240105, ms::GetI32(emaster.data() + 192 + 126));
  EXPECT_EQ(20240105, InfoOf(dir_.Str(), "DAY").FirstDate);
}

// Ten daily bars, 2020-01-01 to 01-10 (close = the day), stored by another program in another
// order with the index as the writer left it: the writer finds each bar by its date as the
// reader does (the one stored last), and leaves the index's first and last dates those of the
// bars and one record per bar.
TEST_F(BarWriterTest, BarsStoredOutOfOrderAreFoundByTheirDate) {
  auto day = [](int d, float close) { return Bar{20200100 + d, 0, 1, 2, 0, close, 5, 0}; };
  std::vector<Bar> inOrder;
  for (int d = 1; d <= 10; ++d) inOrder.push_back(day(d, static_cast<float>(d)));
  // firstLast stores bars 2 to 10 and then bar 1. twice stores all ten bars and then a second bar
  // for the 5th, with close 50.
  std::vector<Bar> firstLast(inOrder.begin() + 1, inOrder.end()), twice = inOrder;
  firstLast.push_back(inOrder.front());
  twice.push_back(day(5, 50));
  const std::pair<const char*, std::vector<Bar>> fixtures[] = {
      {"first bar stored last", firstLast}, {"a date stored twice, the later last", twice}};
  using Closes = std::map<int32_t, float>;
  const struct {
    const char* what;
    std::function<void(BarWriter&)> change;
    std::function<void(Closes&)> expect;
  } operations[] = {
      {"a bar written over", [](BarWriter& w) { w.WriteBar(20200105, 0, 1, 2, 0, 55, 5, 0); },
       [](Closes& c) { c[20200105] = 55; }},
      {"the first bar written over",
       [](BarWriter& w) { w.WriteBar(20200101, 0, 1, 2, 0, 11, 5, 0); },
       [](Closes& c) { c[20200101] = 11; }},
      {"a bar written after", [](BarWriter& w) { w.WriteBar(20200111, 0, 1, 2, 0, 111, 5, 0); },
       [](Closes& c) { c[20200111] = 111; }},
      {"bars written",
       [](BarWriter& w) {
         const std::vector<int32_t> dates{20200105, 20200112}, times{0, 0};
         const std::vector<float> o{1, 1}, h{2, 2}, l{0, 0}, c{55, 112}, v{5, 5}, oi{0, 0};
         w.WriteBars(dates, times, o, h, l, c, v, oi);
       },
       [](Closes& c) { c[20200105] = 55, c[20200112] = 112; }},
      {"the last date deleted", [](BarWriter& w) { w.DeleteDailyBar(20200110); },
       [](Closes& c) { c.erase(20200110); }},
      {"the first date deleted", [](BarWriter& w) { w.DeleteDailyBar(20200101); },
       [](Closes& c) { c.erase(20200101); }},
      {"the last bar deleted by date and time",
       [](BarWriter& w) { w.DeleteIntradayBar(20200110, 0); },
       [](Closes& c) { c.erase(20200110); }},
      {"a range deleted", [](BarWriter& w) { w.DeleteRange(20200104, 20200106); },
       [](Closes& c) { c.erase(c.find(20200104), c.find(20200107)); }},
  };
  for (const auto& [fixture, stored] : fixtures) {
    for (const auto& op : operations) {
      SCOPED_TRACE(std::string(fixture) + ": " + op.what);
      TempDir dir;
      BarWriter w;
      w.OpenDirectory(dir.Str());
      w.CreateSecurity({"DAY", "Daily one", periodicity::kDaily, kNoInterval, 7});
      // The in-order writes leave the index's dates at 20200101 and 20200110. The file is then
      // replaced by one whose first and last stored records (20200102 and 20200101, or 20200101
      // and 20200105) differ from those dates, so the writer cannot take its ends as they are.
      for (const Bar& b : inOrder) w.WriteBar(b.Date, 0, b.Open, b.High, b.Low, b.Close, 5, 0);
      test::WriteDataFile(dir.Path() / "F1.DAT", 7, 'D', stored);
      Closes closes;
      // Assigned in stored order, so the later record of a date wins, as in the reader. In twice
      // the 5th ends with close 50.
      for (const Bar& b : stored) closes[b.Date] = b.Close;
      // These calls come before the change, so lookups in the reordered file must already find
      // each bar by its date, as the reader would.
      EXPECT_TRUE(w.DailyBarExists(20200101));
      EXPECT_TRUE(w.IntradayBarExists(20200105, 0));
      EXPECT_FALSE(w.DailyBarExists(20200111));
      op.change(w);
      op.expect(closes);

      Bars back = ReadBack(dir.Str(), "DAY", 1, -1);
      std::vector<int32_t> dates;
      std::vector<float> values;
      for (const auto& [date, close] : closes) {
        dates.push_back(date);
        values.push_back(close);
      }
      EXPECT_EQ(dates, back.dates);
      EXPECT_EQ(values, back.closes);
      // One record per remaining bar plus the header. After any change, the duplicate of the 5th
      // is gone from the file as well as from the reader's view.
      EXPECT_EQ(static_cast<uintmax_t>((dates.size() + 1) * 28),
                fs::file_size(dir.Path() / "F1.DAT"));
      SecurityInfo info = InfoOf(dir.Str(), "DAY");
      EXPECT_EQ(dates.front(), info.FirstDate);
      EXPECT_EQ(dates.back(), info.LastDate);
      auto emaster = ReadBytes(dir.Path() / "EMASTER");
      // EMASTER record 1 keeps the first and last dates at 64 and 72, as floats in the form
      // CyymmddFromDate gives.
      EXPECT_EQ(ms::CyymmddFromDate(dates.front()), ms::GetIeee(emaster.data() + 192 + 64));
      EXPECT_EQ(ms::CyymmddFromDate(dates.back()), ms::GetIeee(emaster.data() + 192 + 72));
    }
  }
}

TEST_F(BarWriterTest, NothingOpenIsANumberedError) {
  BarWriter w;
  EXPECT_EQ(err::kNoFolderOpen, ErrorOf([&] { w.SecurityExists("DAY"); }));
  EXPECT_EQ(err::kNoFolderOpen, ErrorOf([&] { w.WriteBar(20240101, 0, 1, 1, 1, 1, 1, 1); }));
  EXPECT_EQ(err::kNoFolderOpen, ErrorOf([&] { w.DeleteRange(1, 2); }));
  // Closing with nothing open raises no error.
  w.CloseSecurity();
  w.CloseDirectory();
  w.OpenDirectory(dir_.Str());
  // The leading space and the lower case still find DAY.
  EXPECT_TRUE(w.SecurityExists(" day"));
  EXPECT_FALSE(w.SecurityExists("NONE"));
  EXPECT_EQ(err::kSecurityNotFound, ErrorOf([&] { w.OpenSecurity("NONE", 1, -1); }));
  // MIN exists but with interval 5, so asking for 10 does not find it.
  EXPECT_EQ(err::kSecurityNotFound, ErrorOf([&] { w.OpenSecurity("MIN", 0, 10); }));
  // With a folder open but no security, each bar operation raises kNoSecurityOpen, including
  // WriteBars with empty columns.
  for (auto f : std::vector<std::function<void()>>{
           [&] { w.WriteBar(20240101, 0, 1, 1, 1, 1, 1, 1); },
           [&] { w.WriteBars({}, {}, {}, {}, {}, {}, {}, {}); }, [&] { w.DeleteRange(1, 2); },
           [&] { w.DailyBarExists(1); }, [&] { w.DeleteDailyBar(1); },
           [&] { w.IntradayBarExists(1, 1); }, [&] { w.DeleteIntradayBar(1, 1); }})
    EXPECT_EQ(err::kNoSecurityOpen, ErrorOf(f));
  EXPECT_EQ(err::kSecurityExists, ErrorOf([&] {
              w.CreateSecurity({"DAY", "", periodicity::kDaily, kNoInterval, 7});
            }));
  EXPECT_EQ(err::kNoMetaStockData, ErrorOf([&] { w.OpenDirectory(dir_.Str() + "/missing"); }));
}

// The working copy starts as index files copied without their data files.
TEST_F(BarWriterTest, IndexWithoutDataFilesIsWrittenInto) {
  TempDir work;
  // Only the two index files are copied, and the path is given with a trailing slash.
  for (const char* name : {"MASTER", "EMASTER"})
    WriteBytes(work.Path() / name, ReadBytes(dir_.Path() / name));
  BarWriter w;
  w.OpenDirectory(work.Str() + "/");
  w.OpenSecurity("MIN", periodicity::kIntraday, 5);
  // With no data file, the lookup answers false and the delete that follows raises nothing.
  EXPECT_FALSE(w.IntradayBarExists(20240103, 93000));
  w.DeleteDailyBar(20240103);
  Bars in;
  in.Add(20240103, 93000, 1);
  in.Add(20240103, 93500, 2);
  w.WriteBars(in.dates, in.times, in.opens, in.highs, in.lows, in.closes, in.volumes, in.oi);
  EXPECT_EQ(in.closes, ReadBack(work.Str(), "MIN", 0, 5).closes);
  // Writing MIN creates only its own data file. DAY's stays absent.
  EXPECT_FALSE(fs::exists(work.Path() / "F1.DAT"));
}

// A data file shorter than its header says: the reader takes the whole bars it holds; the
// writer refuses to write into it, with its numbered error, and changes no file.
// Folders sound at both ends and damaged inside: each writer operation, on a copy of each, leaves
// the bars the reader's rule gives (by date and time, one per date, the one stored last) and
// index dates equal to those bars' first and last.
struct Damaged {
  const char* what;
  // Changes the stored records of n sorted bars; returns the bar most at risk.
  std::function<size_t(std::vector<std::vector<uint8_t>>& records, size_t n)> damage;
  bool indexToEnds = false; // the index's dates then set to the stored first and last records
  bool partial = false;     // the last record then cut short, its header count kept
};

const Damaged kDamages[] = {
    {"two bars swapped far apart",
     [](auto& r, size_t n) {
       // Records a fifth and four fifths of the way in trade places, so their keys are out of
       // order far from both ends.
       std::swap(r[n / 5], r[4 * n / 5]);
       return n / 5;
     }},
    {"a shuffled middle",
     [](auto& r, size_t n) {
       // The fixed seed makes the shuffle of the 40 middle records the same on every run.
       std::mt19937 random(5);
       std::shuffle(r.begin() + static_cast<ptrdiff_t>(n / 2 - 20),
                    r.begin() + static_cast<ptrdiff_t>(n / 2 + 20), random);
       return n / 2;
     }},
    {"the last date stored twice",
     [](auto& r, size_t n) {
       // The copy is stored after the original with one byte changed, so the reader keeps the
       // later one and the header count becomes n + 1.
       r.push_back(r.back());
       r.back()[r.back().size() - 12] ^= 0x10; // another close
       return n - 1;
     }},
    {"the first bar stored last",
     [](auto& r, size_t) {
       // Record 0 moves to the end. With indexToEnds the index is then set to agree with the
       // stored ends, so the order break can only be seen by reading the bars between them.
       std::rotate(r.begin(), r.begin() + 1, r.end());
       return size_t{0};
     },
     true},
    {"a duplicate stored far later",
     [](auto& r, size_t n) {
       auto copy = r[n / 4];
       copy[copy.size() - 12] ^= 0x10;
       // The changed copy of the bar a quarter in is stored three quarters in, so the later copy
       // is the one the reader shows.
       r.insert(r.begin() + static_cast<ptrdiff_t>(3 * n / 4), copy);
       return n / 4;
     }},
    {"a partial last record", [](auto&, size_t n) { return n - 2; }, false, true},
};

// The bars a reader's rule gives for records stored in this order.
std::vector<Bar> ByReaderRule(const std::vector<std::vector<uint8_t>>& records,
                              const ms::Layout& layout, bool byTime) {
  // Keys are (date, time), with time 0 when not intraday. Each later record overwrites the earlier
  // one, and walking the map gives ascending keys.
  std::map<std::pair<int32_t, int32_t>, Bar> bars;
  for (const auto& record : records) {
    Bar b = ms::DecodeRecord(record.data(), layout);
    bars[{b.Date, byTime ? b.Time : 0}] = b;
  }
  std::vector<Bar> out;
  for (const auto& [key, bar] : bars) out.push_back(bar);
  return out;
}

void ExpectBarsAndIndex(const fs::path& folder, const std::string& symbol, int32_t periodicity,
                        int32_t interval, const std::vector<Bar>& want, bool changed) {
  BarReader r;
  r.OpenDirectory(fileio::Text(folder));
  r.OpenSecurity(symbol, periodicity, interval);
  r.ReadAllBars();
  ASSERT_EQ(want.size(), r.Dates().size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Compared with memcmp, so -0.0f and 0.0f differ and a NaN equals only the same bits.
    const float values[] = {r.Opens()[i], r.Highs()[i], r.Lows()[i], r.Closes()[i]};
    const float wanted[] = {want[i].Open, want[i].High, want[i].Low, want[i].Close};
    ASSERT_TRUE(r.Dates()[i] == want[i].Date && r.Times()[i] == want[i].Time &&
                std::memcmp(values, wanted, sizeof values) == 0)
        << "bar " << i << ": " << r.Dates()[i] << " " << r.Times()[i] << " " << r.Closes()[i]
        << ", wanted " << want[i].Date << " " << want[i].Time << " " << want[i].Close;
  }
  // Reading and testing change nothing, not even the damaged index.
  if (want.empty() || !changed) return;
  SecurityInfo info = InfoOf(fileio::Text(folder), symbol);
  EXPECT_EQ(want.front().Date, info.FirstDate);
  EXPECT_EQ(want.back().Date, info.LastDate);
  auto emaster = ReadBytes(folder / "EMASTER");
  // Record 1 of EMASTER: first and last dates at 64 and 72, times at 68 and 76 for intraday
  // securities.
  EXPECT_EQ(ms::CyymmddFromDate(want.front().Date), ms::GetIeee(emaster.data() + 192 + 64));
  EXPECT_EQ(ms::CyymmddFromDate(want.back().Date), ms::GetIeee(emaster.data() + 192 + 72));
  if (periodicity == periodicity::kIntraday) {
    EXPECT_EQ(static_cast<float>(want.front().Time), ms::GetIeee(emaster.data() + 192 + 68));
    EXPECT_EQ(static_cast<float>(want.back().Time), ms::GetIeee(emaster.data() + 192 + 76));
  }
}

// Every operation on a copy of `clean` (its first security, record 1 of MASTER and EMASTER)
// damaged in each way.
void CheckDamagedCopies(const fs::path& clean, const std::string& symbol, int32_t periodicity,
                        int32_t interval) {
  const bool byTime = periodicity == periodicity::kIntraday;
  auto master = ReadBytes(clean / "MASTER");
  ms::Layout layout;
  // The layout comes from two bytes of MASTER record 1, at offsets 4 and 33 within it. Its first
  // byte names the data file.
  ASSERT_TRUE(ms::LayoutFromCount(master[53 + 4], static_cast<char>(master[53 + 33]), layout));
  const auto length = static_cast<size_t>(layout.RecordLength());
  const std::string data = ms::DataFileName(master[53]);
  const auto bytes = ReadBytes(clean / data);
  std::vector<std::vector<uint8_t>> sound;
  // Records are cut from after the header, and a trailing partial record is dropped.
  for (size_t at = length; at + length <= bytes.size(); at += length)
    sound.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(at),
                       bytes.begin() + static_cast<ptrdiff_t>(at + length));
  const size_t n = sound.size();
  ASSERT_GT(n, 100u);
  // This proves that no two clean records share a key, so the model built from the clean file has
  // n bars.
  ASSERT_EQ(ByReaderRule(sound, layout, byTime).size(), n) << "the clean copy is in order";

  using Model = std::vector<Bar>;
  // Mirrors the writer's Key: daily bars are keyed with time 0.
  auto keyOf = [&](const Bar& b) { return std::pair{b.Date, byTime ? b.Time : 0}; };
  auto erase = [&](Model& m, auto pick) { std::erase_if(m, pick); };
  auto open = [&](BarWriter& w, const fs::path& folder) {
    w.OpenDirectory(fileio::Text(folder));
    w.OpenSecurity(symbol, periodicity, interval);
  };
  auto exists = [&](BarWriter& w, const Bar& b) {
    return byTime ? w.IntradayBarExists(b.Date, b.Time) : w.DailyBarExists(b.Date);
  };
  auto remove = [&](BarWriter& w, const Bar& b) {
    if (byTime) {
      w.DeleteIntradayBar(b.Date, b.Time);
    } else {
      w.DeleteDailyBar(b.Date);
    }
  };
  // A bar deleted by a writer of its own, and from the model.
  auto deleteBar = [&](const fs::path& f, Model& m, const Bar& b) {
    BarWriter w;
    open(w, f);
    remove(w, b);
    erase(m, [&](const Bar& x) { return keyOf(x) == keyOf(b); });
  };
  auto write = [](BarWriter& w, const Bar& b) {
    w.WriteBar(b.Date, b.Time, b.Open, b.High, b.Low, b.Close, b.Volume, b.OpenInterest);
  };
  const struct {
    const char* what;
    std::function<void(const fs::path&, Model&, const Bar& atRisk)> run;
  } operations[] = {
      {"read", [](const fs::path&, Model&, const Bar&) {}},
      {"write over",
       [&](const fs::path& f, Model& m, const Bar& b) {
         BarWriter w;
         open(w, f);
         Bar over = b;
         over.Close = 1234.5f;
         write(w, over);
         for (Bar& x : m)
           if (keyOf(x) == keyOf(b)) x = over;
       }},
      {"append",
       [&](const fs::path& f, Model& m, const Bar&) {
         BarWriter w;
         open(w, f);
         Bar after{21000105, byTime ? 100000 : 0, 1, 2, 0.5f, 1.5f, 10, 0};
         write(w, after);
         // Pushed at the end, so the model expects this bar to sort after every stored bar.
         m.push_back(after);
       }},
      {"delete one", [&](const fs::path& f, Model& m, const Bar& b) { deleteBar(f, m, b); }},
      {"delete the last",
       [&](const fs::path& f, Model& m, const Bar&) { deleteBar(f, m, Bar(m.back())); }},
      {"delete a range to the end",
       [&](const fs::path& f, Model& m, const Bar&) {
         BarWriter w;
         open(w, f);
         // From the middle bar's date to the last date, both included.
         int32_t from = m[m.size() / 2].Date, to = m.back().Date;
         w.DeleteRange(from, to);
         erase(m, [&](const Bar& x) { return x.Date >= from && x.Date <= to; });
       }},
      {"exists",
       [&](const fs::path& f, Model& m, const Bar& b) {
         BarWriter w;
         open(w, f);
         EXPECT_TRUE(exists(w, b));
         EXPECT_TRUE(exists(w, m.front()));
         EXPECT_TRUE(exists(w, m.back()));
         // A bar never written, so it must not be found even in a damaged file.
         EXPECT_FALSE(exists(w, Bar{21000105, 100000}));
       }},
      {"remove a bar",
       [&](const fs::path& f, Model& m, const Bar&) {
         // As a step back does it: write the last bar, test it, delete it, each call opening
         // the folder again.
         Bar last = m.back();
         {
           BarWriter w;
           open(w, f);
           // The write repeats the model's last bar unchanged, so the model needs no update. It
           // must still leave one record for that key.
           write(w, last);
         }
         BarWriter w;
         open(w, f);
         ASSERT_TRUE(exists(w, last));
         // d deletes while w is still open on the same folder.
         BarWriter d;
         open(d, f);
         remove(d, last);
         m.pop_back();
       }},
  };

  // The clean file's bars. atRisk is picked from these before damage, so for a duplicated key it
  // carries the original close, not the copy's.
  const Model sorted = ByReaderRule(sound, layout, byTime);
  for (const Damaged& damaged : kDamages) {
    auto records = sound;
    const Bar atRisk = sorted[damaged.damage(records, n)];
    TempDir source;
    test::CopyMetaStockFiles(clean, source.Path());
    // The clean header bytes are reused, and EncodeHeader writes the damaged record count into
    // them. For the duplicate cases that count is n + 1.
    std::vector<uint8_t> file(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length));
    ms::EncodeHeader(static_cast<int32_t>(records.size()), layout, file.data());
    for (const auto& record : records) file.insert(file.end(), record.begin(), record.end());
    if (damaged.partial) {
      // The header still counts the cut record, so its count no longer fits the file's size.
      file.resize(file.size() - 5);
      records.pop_back();
    }
    WriteBytes(source.Path() / data, file);
    if (damaged.indexToEnds) {
      Bar first = ms::DecodeRecord(records.front().data(), layout);
      Bar last = ms::DecodeRecord(records.back().data(), layout);
      auto m = ReadBytes(source.Path() / "MASTER");
      auto e = ReadBytes(source.Path() / "EMASTER");
      // MASTER record 1 holds the first and last dates at 25 and 29 as MBF floats. EMASTER holds
      // them at 64 and 72, with the times at 68 and 76.
      ASSERT_TRUE(ms::MbfFromFloat(ms::CyymmddFromDate(first.Date), m.data() + 53 + 25));
      ASSERT_TRUE(ms::MbfFromFloat(ms::CyymmddFromDate(last.Date), m.data() + 53 + 29));
      ms::PutIeee(e.data() + 192 + 64, ms::CyymmddFromDate(first.Date));
      ms::PutIeee(e.data() + 192 + 72, ms::CyymmddFromDate(last.Date));
      ms::PutIeee(e.data() + 192 + 68, static_cast<float>(first.Time));
      ms::PutIeee(e.data() + 192 + 76, static_cast<float>(last.Time));
      WriteBytes(source.Path() / "MASTER", m);
      WriteBytes(source.Path() / "EMASTER", e);
    }
    const Model before = ByReaderRule(records, layout, byTime);
    for (const auto& op : operations) {
      SCOPED_TRACE(std::string(damaged.what) + ": " + op.what);
      TempDir copy;
      // Each operation starts from a fresh copy of the damaged folder, so no operation sees
      // another's changes.
      test::CopyMetaStockFiles(source.Path(), copy.Path());
      Model want = before;
      op.run(copy.Path(), want, atRisk);
      // The index is checked only after the operations that change the file.
      ExpectBarsAndIndex(copy.Path(), symbol, periodicity, interval, want,
                         op.what != std::string("read") && op.what != std::string("exists"));
    }
  }
}

TEST(BarWriterDamagedTest, GeneratedFoldersDamagedInside) {
  for (bool intraday : {false, true}) {
    SCOPED_TRACE(intraday ? "intraday" : "daily");
    TempDir dir;
    BarWriter w;
    w.OpenDirectory(dir.Str());
    w.CreateSecurity({"SEC", "Generated", intraday ? periodicity::kIntraday : periodicity::kDaily,
                      intraday ? 5 : kNoInterval, intraday ? 8 : 7});
    Bars bars;
    int32_t date = 20200101;
    for (int i = 0; i < 400; ++i) {
      // Daily bars take a new valid date each. Intraday bars take a new date every 20 bars, which
      // gives 20 dates.
      if (!intraday || i % 20 == 0) do
          ++date;
        while (!ms::ValidDate(date));
      // Bars run five minutes apart from 09:00. i % 20 = 3 gives minute 555, stored as 91500.
      int minute = 9 * 60 + (i % 20) * 5;
      bars.Add(date, intraday ? minute / 60 * 10000 + minute % 60 * 100 : 0,
               100.0f + static_cast<float>(i));
    }
    w.WriteBars(bars.dates, bars.times, bars.opens, bars.highs, bars.lows, bars.closes,
                bars.volumes, bars.oi);
    // The folder is closed before the copies are taken, so every file is complete on disk.
    w.CloseDirectory();
    CheckDamagedCopies(dir.Path(), "SEC", intraday ? periodicity::kIntraday : periodicity::kDaily,
                       intraday ? 5 : kNoInterval);
  }
}

TEST(BarWriterDamagedTest, RealFolderDamagedInside) {
  auto sample = SampleFolder("equis-intraday-1min");
  if (sample.empty()) GTEST_SKIP() << "sample folder equis-intraday-1min absent";
  CheckDamagedCopies(sample, "FIB30", periodicity::kIntraday, 1);
}

// The reader ignores an EMASTER out of step with MASTER; the writer keeps MASTER right and
// leaves that EMASTER as it is, whatever it writes.
TEST_F(BarWriterTest, EmasterOutOfStepIsLeftAsItIs) {
  // Three ways to put EMASTER out of step: its first byte set to 1, byte 2 of record 1 set to 9,
  // or the file cut to 100 bytes.
  for (const auto& [what, change] :
       std::vector<std::pair<const char*, std::function<void(std::vector<uint8_t>&)>>>{
           {"count", [](auto& b) { b[0] = 1; }},
           {"file number", [](auto& b) { b[192 + 2] = 9; }},
           {"cut short", [](auto& b) { b.resize(100); }}}) {
    SCOPED_TRACE(what);
    TempDir dir;
    {
      BarWriter w;
      w.OpenDirectory(dir.Str());
      w.CreateSecurity({"DAY", "Daily one", periodicity::kDaily, kNoInterval, 7});
      w.CreateSecurity({"MIN", "Five minutes", periodicity::kIntraday, 5, 8});
    }
    auto emaster = ReadBytes(dir.Path() / "EMASTER");
    change(emaster);
    WriteBytes(dir.Path() / "EMASTER", emaster);
    BarWriter w;
    w.OpenDirectory(dir.Str());
    w.OpenSecurity("DAY", periodicity::kDaily, kNoInterval);
    w.WriteBar(20240103, 0, 1, 2, 0, 10, 5, 0);
    w.WriteBar(20240102, 0, 1, 2, 0, 11, 5, 0);
    w.DeleteDailyBar(20240103);
    w.CreateSecurity({"NEW", "New one", periodicity::kDaily, kNoInterval, 7});
    w.WriteBar(20240105, 0, 1, 2, 0, 12, 5, 0);
    w.CloseDirectory();
    // After writes, a deletion and a creation, EMASTER is still byte for byte what the test made
    // it.
    EXPECT_EQ(emaster, ReadBytes(dir.Path() / "EMASTER"));
    EXPECT_EQ(20240102, InfoOf(dir.Str(), "DAY").LastDate);
    EXPECT_EQ(20240105, InfoOf(dir.Str(), "NEW").FirstDate);
    EXPECT_EQ((std::vector<float>{12}), ReadBack(dir.Str(), "NEW", 1, -1).closes);
  }
}

TEST(BarWriterCreateTest, SecuritiesBeyond255GoIntoXmaster) {
  TempDir dir;
  BarWriter w;
  w.OpenDirectory(dir.Str());
  // S0, S255 and S256 (the 1st, 256th and 257th) each get one bar, so both index paths are
  // written.
  for (int i = 0; i < 257; ++i) {
    w.CreateSecurity({"S" + std::to_string(i), "Security " + std::to_string(i), periodicity::kDaily,
                      kNoInterval, 7});
    if (i == 0 || i == 255 || i == 256) w.WriteBar(20240102, 0, 1, 2, 0.5f, 1.5f, 10, 0);
  }
  // MASTER and EMASTER stop at 255 records plus a header. XMASTER holds a header and the two
  // securities past them.
  EXPECT_EQ(static_cast<uintmax_t>(256 * 53), fs::file_size(dir.Path() / "MASTER"));
  EXPECT_EQ(static_cast<uintmax_t>(256 * 192), fs::file_size(dir.Path() / "EMASTER"));
  EXPECT_EQ(static_cast<uintmax_t>(3 * 150), fs::file_size(dir.Path() / "XMASTER"));
  EXPECT_TRUE(fs::exists(dir.Path() / "F256.MWD"));
  EXPECT_TRUE(fs::exists(dir.Path() / "F257.MWD"));
  auto x = ReadBytes(dir.Path() / "XMASTER");
  EXPECT_EQ(258, ms::GetU16(x.data() + 18));
  EXPECT_EQ(20240102, ms::GetI32(x.data() + 150 + 108));
  // The same date appears at offsets 104 and 108 of XMASTER record 1, the security that got a bar.
  EXPECT_EQ(20240102, ms::GetI32(x.data() + 150 + 104));
  auto m = ReadBytes(dir.Path() / "MASTER");
  EXPECT_EQ(255, ms::GetU16(m.data()));
  EXPECT_EQ(255, ms::GetU16(m.data() + 2));
  BarReader r;
  r.OpenDirectory(dir.Str());
  EXPECT_EQ(257, r.SecurityCount());
  r.OpenSecurity("S255", periodicity::kDaily, kNoInterval);
  // The 256th security is given file number 256, and its data file uses the .MWD name checked
  // above.
  EXPECT_EQ(256, r.Security().FileNumber);
  r.ReadAllBars();
  EXPECT_EQ((std::vector<float>{1.5f}), r.Closes());
  EXPECT_EQ(err::kBadBar, ErrorOf([&] {
              // Both refusals come as kBadBar: a symbol too long, and an intraday security asked
              // for 5 fields.
              w.CreateSecurity({"WAY-TOO-LONG-SYMBOL", "", periodicity::kDaily, kNoInterval, 7});
            }));
  EXPECT_EQ(err::kBadBar, ErrorOf([&] {
              w.CreateSecurity({"X", "", periodicity::kIntraday, 5, 5});
            }));
}

class FakeProbe : public FileUseProbe {
 public:
  // Records the file name of each path asked about. It reports in use only the one named by held.
  bool InUse(const std::string& path) override {
    asked.push_back(fs::path(path).filename().string());
    return fs::path(path).filename() == held;
  }
  std::string held;
  std::vector<std::string> asked;
};

TEST_F(BarWriterTest, FilesInUseAsksAboutTheMetaStockFilesOnly) {
  WriteBytes(dir_.Path() / "notes.txt", {1});
  WriteBytes(dir_.Path() / "MASTER.bak", {1});
  FakeProbe probe;
  BarWriter w(&probe);
  EXPECT_FALSE(w.FilesInUse(dir_.Str()));
  // Sorted because the order of asking is not fixed. Only MASTER, EMASTER and the two data files
  // are asked about, not notes.txt or MASTER.bak.
  std::sort(probe.asked.begin(), probe.asked.end());
  EXPECT_EQ((std::vector<std::string>{"EMASTER", "F1.DAT", "F2.DAT", "MASTER"}), probe.asked);
  probe.held = "F2.DAT";
  EXPECT_TRUE(w.FilesInUse(dir_.Str()));
  // A missing folder reports nothing in use.
  EXPECT_FALSE(w.FilesInUse(dir_.Str() + "/missing"));
}

TEST_F(BarWriterTest, FilesInUseSeesAFileHeldElsewhere) {
  BarWriter w;
  EXPECT_FALSE(w.FilesInUse(dir_.Str()));
  std::string path = (dir_.Path() / "F1.DAT").string();
#ifdef _WIN32
  int fd = -1;
  // Opened with a share mode that denies others both reading and writing while fd is open.
  ASSERT_EQ(0, _sopen_s(&fd, path.c_str(), _O_RDWR | _O_BINARY, _SH_DENYRW, _S_IREAD | _S_IWRITE));
  EXPECT_TRUE(w.FilesInUse(dir_.Str()));
  _close(fd);
#else
  int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // The lock struct is zero-filled, so l_start and l_len are 0 and the write lock covers the whole
  // file. An open-file-description lock is held by this descriptor, not by the process.
  ASSERT_EQ(0, ::fcntl(fd, F_OFD_SETLK, &lock));
  EXPECT_TRUE(w.FilesInUse(dir_.Str()));
  ::close(fd);
#endif
  // Once the descriptor is closed, its lock or share mode is gone and the file counts as free
  // again.
  EXPECT_FALSE(w.FilesInUse(dir_.Str()));
}

} // namespace
} // namespace ml
