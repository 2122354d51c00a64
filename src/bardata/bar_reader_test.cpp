/*
 * Tests BarReader against three kinds of folders: sample folders from the fixtures (skipped when
 * they are absent), small folders built by BarWriter in temporary directories, and folders whose
 * bytes are damaged on purpose. The tests check listing and lazy decoding against the whole index
 * decoded at once. They also check the bar values and the order rule, seeking and moving, the
 * numbered errors for each wrong call order, and that reading leaves every file untouched.
 * MakeFolder, List and the Damage table are shared by several tests.
 */
#include "bardata/bar_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "bardata/bar_writer.h"
#include "bardata/metastock_folder.h"
#include "bardata/metastock_test_support.h"
#include "common/runtime_error.h"
#include "common/test_support.h"

namespace ml {
namespace {

using test::ErrorOf;
using test::ReadBytes;
using test::SampleFolder;
using test::TempDir;
using test::WriteBytes;

// Declares the variable in the enclosing scope and returns from the test through GTEST_SKIP when
// the fixture folder is missing, so it is used only as a statement at the top of a test body.
#define REQUIRE_SAMPLE(var, name) \
  auto var = SampleFolder(name);  \
  if (var.empty()) GTEST_SKIP() << test::kMissingData << test::FixturesDir() / "metastock" / name

struct Listed {
  std::string symbol;
  int32_t interval;
};

// NextEntry makes each entry the open security. Closing it before the next step keeps each visit
// to the index facts alone, with no bars read.
std::vector<SecurityInfo> List(const std::string& folder) {
  BarReader r;
  r.OpenDirectory(folder);
  std::vector<SecurityInfo> out;
  while (r.EntriesLeft() > 0) {
    r.NextEntry();
    out.push_back(r.Entry());
    r.CloseSecurity();
  }
  r.CloseDirectory();
  return out;
}

// Files 1 and 2 come from MASTER and files 256 and 2853 from XMASTER, which holds file numbers of
// 256 and above. Listing order is MASTER's records, then XMASTER's.
TEST(BarReaderSampleTest, DailyFolderWithXmasterListsAllFourInIndexOrder) {
  REQUIRE_SAMPLE(dir, "equis-daily-xmaster");
  BarReader r;
  // A trailing separator on the folder text is accepted.
  r.OpenDirectory(dir.string() + "/");
  EXPECT_EQ(4, r.SecurityCount());
  auto list = List(dir.string());
  ASSERT_EQ(4u, list.size());
  const struct {
    int32_t file;
    const char* symbol;
    const char* name;
    int32_t first;
  } want[] = {{1, ".DJX", "1/100 Dow Jones INDU", 19970923},
              {2, ".FCHI", "CAC 40 INDICE", 19880819},
              {256, "AZM.L", "AZM.L", 19961231},
              {2853, ".N225", "NIKKEI 225 INDEX", 19820104}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(want[i].file, list[i].FileNumber);
    EXPECT_EQ(want[i].symbol, list[i].Symbol);
    EXPECT_EQ(want[i].name, list[i].Name);
    EXPECT_EQ(want[i].first, list[i].FirstDate);
    EXPECT_EQ('D', list[i].PeriodicityLetter);
    EXPECT_EQ(periodicity::kDaily, list[i].Periodicity);
    EXPECT_EQ(kNoInterval, list[i].Interval);
    EXPECT_EQ(7, list[i].FieldCount);
  }
  EXPECT_EQ(20111227, list[0].LastDate);
  EXPECT_EQ(20090724, list[2].LastDate);
}

TEST(BarReaderSampleTest, DailyFolderBarsAsStored) {
  REQUIRE_SAMPLE(dir, "equis-daily-xmaster");
  BarReader r;
  r.OpenDirectory(dir.string());
  struct Want {
    const char* symbol;
    std::vector<int32_t> dates;
    std::vector<float> opens, highs, lows, closes;
  } want[] = {
      {".DJX", {19970923}, {79.97f}, {80.04f}, {79.29f}, {79.70f}},
      {".FCHI",
       {19880819, 19880822},
       {1308.62f, 1308.13f},
       {1308.62f, 1308.13f},
       {1308.62f, 1308.13f},
       {1308.62f, 1308.13f}},
      {"AZM.L", {19961231}, {28.5818f}, {28.5818f}, {28.5818f}, {28.5818f}},
      {".N225",
       {19820104, 19820105},
       {7718.84f, 7719.34f},
       {7718.84f, 7719.34f},
       {7718.84f, 7719.34f},
       {7718.84f, 7719.34f}},
  };
  for (const auto& w : want) {
    SCOPED_TRACE(w.symbol);
    r.OpenSecurity(w.symbol, periodicity::kDaily, kNoInterval);
    r.ReadAllBars();
    // Daily bars carry no time, so every time reads as zero.
    EXPECT_EQ(w.dates, r.Dates());
    EXPECT_EQ(std::vector<int32_t>(w.dates.size(), 0), r.Times());
    ASSERT_EQ(w.opens.size(), r.Opens().size());
    for (size_t i = 0; i < w.opens.size(); ++i) {
      // Prices are compared within 0.005 rather than exactly.
      EXPECT_NEAR(w.opens[i], r.Opens()[i], 0.005);
      EXPECT_NEAR(w.highs[i], r.Highs()[i], 0.005);
      EXPECT_NEAR(w.lows[i], r.Lows()[i], 0.005);
      EXPECT_NEAR(w.closes[i], r.Closes()[i], 0.005);
      EXPECT_EQ(0.0f, r.Volumes()[i]);
      EXPECT_EQ(0.0f, r.OpenInterest()[i]);
    }
    r.CloseSecurity();
  }
  r.CloseDirectory();
}

TEST(BarReaderSampleTest, OneMinuteFolderHoldsAllBarsInOrder) {
  REQUIRE_SAMPLE(dir, "equis-intraday-1min");
  BarReader r;
  r.OpenDirectory(dir.string());
  r.NextEntry();
  EXPECT_EQ("FIB30", r.Symbol());
  EXPECT_EQ(1, r.Interval());
  EXPECT_EQ(periodicity::kIntraday, r.Entry().Periodicity);
  EXPECT_EQ(8, r.Entry().FieldCount);
  EXPECT_EQ(20030102, r.Entry().FirstDate);
  EXPECT_EQ(20030704, r.Entry().LastDate);
  // Taken from the data file header before any bar is read; after ReadAllBars, BarCount gives the
  // number of bars loaded.
  EXPECT_EQ(64885, r.BarCount());
  // The lowercase symbol finds "FIB30" through the case-insensitive fallback, since no entry
  // matches it exactly.
  r.OpenSecurity("fib30", periodicity::kIntraday, 1);
  r.ReadAllBars();
  ASSERT_EQ(64885u, r.Dates().size());
  struct {
    size_t i;
    int32_t date, time;
    float open, high, low, close, volume;
  } want[] = {{0, 20030102, 91600, 23785, 23785, 23785, 23785, 2},
              {1, 20030102, 91700, 23770, 23920, 23770, 23920, 58},
              {2, 20030102, 91800, 23915, 23950, 23915, 23950, 30},
              {64882, 20030704, 173700, 24895, 24900, 24895, 24900, 18},
              {64883, 20030704, 173800, 24895, 24910, 24895, 24910, 18},
              {64884, 20030704, 173900, 24905, 24930, 24905, 24920, 69}};
  for (const auto& w : want) {
    EXPECT_EQ(w.date, r.Dates()[w.i]);
    EXPECT_EQ(w.time, r.Times()[w.i]);
    EXPECT_EQ(w.open, r.Opens()[w.i]);
    EXPECT_EQ(w.high, r.Highs()[w.i]);
    EXPECT_EQ(w.low, r.Lows()[w.i]);
    EXPECT_EQ(w.close, r.Closes()[w.i]);
    EXPECT_EQ(w.volume, r.Volumes()[w.i]);
    EXPECT_EQ(0.0f, r.OpenInterest()[w.i]);
  }
  // Strictly ascending by date, then time: no two bars share a date and time.
  for (size_t i = 1; i < r.Dates().size(); ++i) {
    bool ascending = r.Dates()[i - 1] < r.Dates()[i] ||
                     (r.Dates()[i - 1] == r.Dates()[i] && r.Times()[i - 1] < r.Times()[i]);
    ASSERT_TRUE(ascending) << i;
  }
  // Same symbol, but interval 5 does not match the 1-minute entry.
  EXPECT_EQ(err::kSecurityNotFound, ErrorOf([&] { r.OpenSecurity("FIB30", 0, 5); }));
  // Periodicity 1 with interval -1 matches only non-intraday securities, so the intraday entry is
  // not found.
  EXPECT_EQ(err::kSecurityNotFound, ErrorOf([&] { r.OpenSecurity("FIB30", 1, -1); }));
}

// The name and the 5-minute interval still come through with no EMASTER in the folder.
TEST(BarReaderSampleTest, VendorFolderWithoutEmaster) {
  REQUIRE_SAMPLE(dir, "stooq-intraday-5min");
  auto list = List(dir.string());
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ("2HR.DE", list[0].Symbol);
  EXPECT_EQ("H&R", list[0].Name);
  EXPECT_EQ(5, list[0].Interval);
  EXPECT_EQ(7, list[0].FieldCount);
  EXPECT_EQ(20131115, list[0].FirstDate);
  EXPECT_EQ(20131122, list[0].LastDate);
  BarReader r;
  r.OpenDirectory(dir.string());
  r.OpenSecurity("2HR.DE", periodicity::kIntraday, 5);
  r.ReadAllBars();
  EXPECT_EQ((std::vector<int32_t>{20131115, 20131115}), r.Dates());
  EXPECT_EQ((std::vector<int32_t>{90500, 91500}), r.Times());
  EXPECT_EQ((std::vector<float>{8.585f, 8.591f}), r.Opens());
  EXPECT_EQ((std::vector<float>{8.65f, 8.591f}), r.Highs());
  EXPECT_EQ((std::vector<float>{8.585f, 8.59f}), r.Lows());
  EXPECT_EQ((std::vector<float>{8.65f, 8.59f}), r.Closes());
  EXPECT_EQ((std::vector<float>{1713, 296}), r.Volumes());
  EXPECT_EQ((std::vector<float>{0, 0}), r.OpenInterest());
}

// A folder made by the writer: daily "AAA" (bars on the given dates, close = day of month) and
// 5-minute "BBB" with two bars on 20240103.
void MakeFolder(const std::string& folder, const std::vector<int32_t>& dates) {
  // AAA is created first, so its data file is F1.DAT, the file the damage cases change. Its close
  // is the day of the month, so bar 20240105 closes at 5.
  BarWriter w;
  w.OpenDirectory(folder);
  w.CreateSecurity({"AAA", "Triple A", periodicity::kDaily, kNoInterval, 7});
  for (int32_t d : dates) w.WriteBar(d, 0, 1, 2, 0.5f, static_cast<float>(d % 100), 100, 0);
  w.CreateSecurity({"BBB", "Bee", periodicity::kIntraday, 5, 8});
  w.WriteBar(20240103, 93000, 1, 1, 1, 1, 1, 0);
  w.WriteBar(20240103, 93500, 2, 2, 2, 2, 2, 0);
  w.CloseDirectory();
}

TEST(BarReaderSeekTest, FindsTheFirstBarOnOrAfterTheDate) {
  TempDir dir;
  MakeFolder(dir.Str(), {20240102, 20240103, 20240105});
  BarReader r;
  r.OpenDirectory(dir.Str());
  // Blanks and lowercase match "AAA" only through the trimmed, case-insensitive fallback.
  r.OpenSecurity(" aaa ", periodicity::kDaily, kNoInterval);
  const struct {
    int32_t date;
    std::optional<int> error;
    int32_t position;
  } cases[] = {{20240101, err::kSeekBeforeFirst, 0}, {20240102, std::nullopt, 0},
               {20240103, std::nullopt, 1},          {20240104, std::nullopt, 2},
               {20240105, std::nullopt, 2},          {20240106, err::kSeekPastEnd, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(c.error, ErrorOf([&] { r.SeekDate(c.date, 0); }));
    if (!c.error) {
      EXPECT_EQ(c.position, r.Position());
      r.ReadRecord();
      EXPECT_EQ(r.Dates()[static_cast<size_t>(c.position)], r.RecordDate());
    }
  }
  // The text form parses the eight digits and then seeks as the number form does.
  r.SeekDate("20240103", 0);
  EXPECT_EQ(1, r.Position());
  // Seven digits and a text with dashes both fail the eight-digit check before any parsing.
  EXPECT_EQ(err::kBadBar, ErrorOf([&] { r.SeekDate("2024013", 0); }));
  EXPECT_EQ(err::kBadBar, ErrorOf([&] { r.SeekDate("2024-1-3", 0); }));
}

TEST(BarReaderSeekTest, IntradaySeekUsesTheTimeOnTheSameDate) {
  TempDir dir;
  MakeFolder(dir.Str(), {20240102});
  BarReader r;
  r.OpenDirectory(dir.Str());
  r.OpenSecurity("BBB", periodicity::kIntraday, 5);
  // Time 0 falls before 93000, giving bar 0. Time 93001 falls between the two bars, giving the
  // 93500 bar at position 1. Time 93501 lies after both.
  r.SeekDate(20240103, 0);
  EXPECT_EQ(0, r.Position());
  r.SeekDate(20240103, 93001);
  EXPECT_EQ(1, r.Position());
  EXPECT_EQ(err::kSeekPastEnd, ErrorOf([&] { r.SeekDate(20240103, 93501); }));
}

TEST(BarReaderSeekTest, SecurityWithoutBarsGivesPastEnd) {
  TempDir dir;
  // With no dates, AAA exists in the index but its data file holds no bar.
  MakeFolder(dir.Str(), {});
  BarReader r;
  r.OpenDirectory(dir.Str());
  r.OpenSecurity("AAA", periodicity::kDaily, kNoInterval);
  // With no bars, the empty-security branch raises past-end before any comparison of dates.
  EXPECT_EQ(err::kSeekPastEnd, ErrorOf([&] { r.SeekDate(20240101, 0); }));
  r.ReadAllBars();
  EXPECT_TRUE(r.Dates().empty());
}

TEST(BarReaderPositionTest, MovesAndReadsRecords) {
  TempDir dir;
  MakeFolder(dir.Str(), {20240102, 20240103, 20240105});
  BarReader r;
  r.OpenDirectory(dir.Str());
  r.OpenSecurity("AAA", periodicity::kDaily, kNoInterval);
  // No bar has been read yet, so even with a security open there is no record.
  EXPECT_EQ(err::kNoRecord, ErrorOf([&] { r.RecordDate(); }));
  // The position becomes 3, past the last of three bars, so reading there fails.
  r.MoveToEnd();
  EXPECT_EQ(err::kNoRecord, ErrorOf([&] { r.ReadRecord(); }));
  r.MoveBy(-1);
  r.ReadRecord();
  EXPECT_EQ(20240105, r.RecordDate());
  EXPECT_EQ(5.0f, r.Record().Close);
  r.MoveFirst();
  r.MoveBy(1);
  r.ReadRecord();
  EXPECT_EQ(20240103, r.RecordDate());
  // From position 1 the position becomes -4; moving is allowed but reading there fails. Adding 4
  // returns it to 0.
  r.MoveBy(-5);
  EXPECT_EQ(err::kNoRecord, ErrorOf([&] { r.ReadRecord(); }));
  r.MoveBy(4);
  r.ReadRecord();
  EXPECT_EQ(20240102, r.RecordDate());
}

TEST(BarReaderStateTest, NothingOpenIsANumberedError) {
  BarReader r;
  // With nothing open, every call needing a folder fails with the folder error.
  EXPECT_EQ(err::kNoFolderOpen, ErrorOf([&] { r.SecurityCount(); }));
  EXPECT_EQ(err::kNoFolderOpen, ErrorOf([&] { r.NextEntry(); }));
  EXPECT_EQ(err::kNoFolderOpen, ErrorOf([&] { r.ReadAllBars(); }));
  EXPECT_EQ(err::kNoFolderOpen, ErrorOf([&] { r.OpenSecurity("A", 1, -1); }));
  // Closing what is not open does nothing and raises nothing.
  r.CloseSecurity();
  r.CloseDirectory();
  TempDir dir;
  MakeFolder(dir.Str(), {20240102});
  r.OpenDirectory(dir.Str());
  // A folder is open but no entry has been visited yet.
  EXPECT_EQ(err::kNoRecord, ErrorOf([&] { r.Symbol(); }));
  // Each of these needs an open security, and none is open until NextEntry or OpenSecurity.
  for (auto f : std::vector<std::function<void()>>{
           [&] { r.ReadAllBars(); }, [&] { r.SeekDate(20240102, 0); }, [&] { r.MoveFirst(); },
           [&] { r.ReadRecord(); }, [&] { r.BarCount(); }})
    EXPECT_EQ(err::kNoSecurityOpen, ErrorOf(f));
  r.NextEntry();
  r.NextEntry();
  EXPECT_EQ(0, r.EntriesLeft());
  // The failed third NextEntry leaves the visited entry on BBB.
  EXPECT_EQ(err::kNoMoreEntries, ErrorOf([&] { r.NextEntry(); }));
  EXPECT_EQ("BBB", r.Symbol());
  EXPECT_EQ(5, r.Interval());
}

// An empty folder, a folder that does not exist and an empty text all give 1617. So does a folder
// whose only index file is a .bak copy.
TEST(BarReaderFolderTest, MissingFolderOrIndexIs1617) {
  TempDir dir;
  BarReader r;
  EXPECT_EQ(err::kNoMetaStockData, ErrorOf([&] { r.OpenDirectory(dir.Str()); }));
  EXPECT_EQ(err::kNoMetaStockData, ErrorOf([&] { r.OpenDirectory(dir.Str() + "/nothing"); }));
  EXPECT_EQ(err::kNoMetaStockData, ErrorOf([&] { r.OpenDirectory(""); }));
  WriteBytes(dir.Path() / "MASTER.bak", std::vector<uint8_t>(53, 0));
  EXPECT_EQ(err::kNoMetaStockData, ErrorOf([&] { r.OpenDirectory(dir.Str()); }));
}

TEST(BarReaderFolderTest, LowerCaseNamesAndBackslashSeparators) {
  TempDir dir;
  MakeFolder(dir.Str(), {20240102, 20240103});
  for (const char* name : {"MASTER", "EMASTER", "F1.DAT"}) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The case change goes through a temporary name, so it takes effect on file systems that
    // ignore case.
    std::filesystem::rename(dir.Path() / name, dir.Path() / ("tmp" + lower));
    std::filesystem::rename(dir.Path() / ("tmp" + lower), dir.Path() / lower);
  }
  std::string text = dir.Str();
  for (char& c : text)
    if (c == '/') c = '\\';
  BarReader r;
  // Backslash separators with a trailing backslash name the same folder.
  r.OpenDirectory(text + "\\");
  r.OpenSecurity("AAA", 1, -1);
  r.ReadAllBars();
  EXPECT_EQ((std::vector<int32_t>{20240102, 20240103}), r.Dates());
}

// The reader never writes: every file keeps its bytes and its time, whatever is asked of it.
TEST(BarReaderFolderTest, ReadingChangesNoFile) {
  TempDir dir;
  MakeFolder(dir.Str(), {20240102, 20240103, 20240105});
  std::vector<std::pair<std::vector<uint8_t>, std::filesystem::file_time_type>> before;
  std::vector<std::filesystem::path> files;
  // Paths are sorted, so the before and after lists line up by index.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files)
    before.emplace_back(ReadBytes(f), std::filesystem::last_write_time(f));
  {
    BarReader r;
    r.OpenDirectory(dir.Str());
    while (r.EntriesLeft() > 0) {
      r.NextEntry();
      r.ReadAllBars();
      // Failures are expected on some securities and ignored; only the files matter here.
      ErrorOf([&] { r.SeekDate(20240104, 0); });
      ErrorOf([&] { r.SeekDate(20990101, 0); });
      r.MoveToEnd();
      ErrorOf([&] { r.ReadRecord(); });
      r.CloseSecurity();
    }
    ErrorOf([&] { r.OpenSecurity("NONE", 1, -1); });
    r.CloseDirectory();
  }
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(before[i].first, ReadBytes(files[i])) << files[i];
    EXPECT_EQ(before[i].second, std::filesystem::last_write_time(files[i])) << files[i];
  }
}

// The reader decodes an entry only when asked; what it gives must be what decoding the whole
// index gives, entry by entry, and opening each security by its own facts must find it.
TEST(BarReaderSampleTest, ListingAgreesWithTheWholeIndexDecoded) {
  for (const char* name : {"equis-daily-xmaster", "equis-intraday-1min", "stooq-intraday-5min"}) {
    REQUIRE_SAMPLE(dir, name);
    SCOPED_TRACE(name);
    ms::Folder whole;
    // Decodes the whole index at once, the reference for the entry-by-entry decoding the reader
    // does.
    ms::LoadFolder(whole, dir.string(), true);
    const auto& entries = whole.index.entries;
    BarReader r;
    r.OpenDirectory(dir.string());
    ASSERT_EQ(entries.size(), static_cast<size_t>(r.SecurityCount()));
    for (size_t i = 0; i < entries.size(); ++i) {
      const SecurityInfo& want = entries[i].info;
      r.NextEntry();
      EXPECT_EQ(want.Symbol, r.Symbol());
      EXPECT_EQ(want.Interval, r.Interval());
      const SecurityInfo& got = r.Entry();
      EXPECT_EQ(want.FileNumber, got.FileNumber);
      EXPECT_EQ(want.Symbol, got.Symbol);
      EXPECT_EQ(want.Name, got.Name);
      EXPECT_EQ(want.PeriodicityLetter, got.PeriodicityLetter);
      EXPECT_EQ(want.Periodicity, got.Periodicity);
      EXPECT_EQ(want.Interval, got.Interval);
      EXPECT_EQ(want.FieldCount, got.FieldCount);
      EXPECT_EQ(want.FirstDate, got.FirstDate);
      EXPECT_EQ(want.LastDate, got.LastDate);
    }
    for (const auto& e : entries) {
      r.OpenSecurity(e.info.Symbol, e.info.Periodicity, e.info.Interval);
      // FindSecurity on the whole index gives the first match, so with duplicate symbols the
      // reader must open that same first one.
      int first = ms::FindSecurity(whole.index, e.info.Symbol, e.info.Periodicity, e.info.Interval);
      EXPECT_EQ(entries[static_cast<size_t>(first)].info.FileNumber, r.Security().FileNumber);
    }
  }
}

// The reader's order: ascending by date, and for intraday securities by date and time, one bar
// per date (and time), the one stored last. Each case stores bars in another order, some at the
// places where reading works in blocks and chunks, and compares with the rule applied to them.
TEST(BarReaderOrderTest, BarsComeInOrderOneForEachDateTheOneStoredLast) {
  using Change = std::function<void(std::vector<Bar>&)>;
  // Exchanges a bar with the one after it.
  auto swap = [](size_t at) -> Change {
    return [at](std::vector<Bar>& b) { std::swap(b[at], b[at + 1]); };
  };
  auto repeat = [](size_t from, size_t to) -> Change { // bar `to` stamped as bar `from`
    return [=](std::vector<Bar>& b) {
      b[to].Date = b[from].Date;
      b[to].Time = b[from].Time;
    };
  };
  const struct {
    const char* what;
    bool intraday;
    size_t bars;
    Change change;
  } cases[] = {
      {"in order", false, 40, nullptr},
      {"first bar stored last", false, 10,
       [](auto& b) { std::rotate(b.begin(), b.begin() + 1, b.end()); }},
      {"in reverse", false, 40, [](auto& b) { std::reverse(b.begin(), b.end()); }},
      {"swapped within a block", false, 40, swap(20)},
      {"swapped across blocks", false, 1100, swap(511)},
      {"swapped across chunks", false, 8300, swap(8191)},
      {"last two swapped", false, 1100, swap(1098)},
      {"date repeated next", false, 40, repeat(20, 21)},
      {"date repeated before", false, 40, repeat(21, 20)},
      {"date repeated far on", false, 1100, repeat(3, 900)},
      {"times swapped within a date", true, 40, swap(5)},
      {"date and time repeated", true, 40, repeat(5, 6)},
      {"intraday swapped across blocks", true, 1100, swap(511)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Bar> stored;
    for (size_t i = 0; i < c.bars; ++i) {
      size_t day = c.intraday ? i / 10 : i;
      // Ten bars per day for intraday and one otherwise. A day number maps to a valid, strictly
      // ascending date of 28-day months and 12-month years: day 30 gives 19900101 + 100 + 2 =
      // 19900203, and day 336 gives 19910101.
      auto date =
          static_cast<int32_t>(19900101 + day / 336 * 10000 + day / 28 % 12 * 100 + day % 28);
      // Minutes from 9:00 in 5-minute steps, written as HHMMSS: bar 13 gives minute 555, so 91500.
      int32_t minute = c.intraday ? 9 * 60 + static_cast<int32_t>(i % 10) * 5 : 0;
      // The close is the bar's stored position, so the values show which of the bars sharing a key
      // was kept.
      auto close = static_cast<float>(i);
      stored.push_back(Bar{date, c.intraday ? minute / 60 * 10000 + minute % 60 * 100 : 0, close,
                           close, close, close, 1, 0});
    }
    if (c.change) c.change(stored);
    // The map orders keys by date then time, and each assignment replaces the earlier one, so the
    // bar stored last wins. Daily bars use time 0 as their key.
    std::map<std::pair<int32_t, int32_t>, Bar> rule; // the later of equal keys replaces
    for (const Bar& b : stored) rule[{b.Date, c.intraday ? b.Time : 0}] = b;

    TempDir dir;
    {
      // The writer only records the security in the index. Its scope closes it before F1.DAT is
      // replaced with the bars in their changed order.
      BarWriter w;
      w.OpenDirectory(dir.Str());
      w.CreateSecurity({"SEC", "Security",
                        c.intraday ? periodicity::kIntraday : periodicity::kDaily,
                        c.intraday ? 5 : kNoInterval, c.intraday ? 8 : 7});
    }
    test::WriteDataFile(dir.Path() / "F1.DAT", c.intraday ? 8 : 7, c.intraday ? 'I' : 'D', stored);
    BarReader r;
    r.OpenDirectory(dir.Str());
    r.OpenSecurity("SEC", c.intraday ? periodicity::kIntraday : periodicity::kDaily,
                   c.intraday ? 5 : kNoInterval);
    r.ReadAllBars();
    std::vector<int32_t> dates, times;
    std::vector<float> closes;
    for (const auto& [key, bar] : rule) {
      dates.push_back(bar.Date);
      times.push_back(bar.Time);
      closes.push_back(bar.Close);
    }
    EXPECT_EQ(dates, r.Dates());
    EXPECT_EQ(times, r.Times());
    EXPECT_EQ(closes, r.Closes());
    // All four prices equal the close, so the opens must match too.
    EXPECT_EQ(closes, r.Opens());
  }
}

// Damaged folders: each case changes one file of a sound folder and names the error that
// opening the folder (or, when that succeeds, reading "AAA") must give.
struct Damage {
  const char* what;
  const char* file;
  std::function<void(std::vector<uint8_t>&)> change;
  int atOpen;
  int atRead;
  // The two bars MakeFolder writes for AAA in these cases.
  size_t bars = 2; // read when nothing fails
};

TEST(BarReaderDamageTest, EachDamageGivesItsNumberedError) {
  const Damage cases[] = {
      {"MASTER cut short", "MASTER", [](auto& b) { b.resize(100); }, err::kBadIndex, 0},
      {"MASTER shorter than a header", "MASTER", [](auto& b) { b.resize(10); }, err::kBadIndex, 0},
      {"MASTER oversized", "MASTER", [](auto& b) { b.resize(b.size() + 7); }, err::kBadIndex, 0},
      {"MASTER count too high", "MASTER", [](auto& b) { b[0] = 3; }, err::kBadIndex, 0},
      {"MASTER count above 255", "MASTER", [](auto& b) { b[1] = 1; }, err::kBadIndex, 0},
      {"MASTER file number 0", "MASTER", [](auto& b) { b[53] = 0; }, err::kBadIndex, 0},
      {"MASTER file number twice", "MASTER", [](auto& b) { b[106] = b[53]; }, err::kBadIndex, 0},
      {"MASTER three fields", "MASTER", [](auto& b) { b[53 + 4] = 3; }, err::kBadIndex, 0},
      {"MASTER record length", "MASTER", [](auto& b) { b[53 + 3] = 30; }, err::kBadIndex, 0},
      {"EMASTER count differs", "EMASTER", [](auto& b) { b[0] = 1; }, 0, 0},
      {"EMASTER cut short", "EMASTER", [](auto& b) { b.resize(300); }, 0, 0},
      {"EMASTER file number differs", "EMASTER", [](auto& b) { b[192 + 2] = 9; }, 0, 0},
      {"data file missing", "F1.DAT", nullptr, 0, err::kBadDataFile},
      {"data file empty", "F1.DAT", [](auto& b) { b.clear(); }, 0, err::kBadDataFile},
      {"data file of 3 bytes", "F1.DAT", [](auto& b) { b.resize(3); }, 0, err::kBadDataFile},
      // A file shorter than its header says gives the whole bars it holds.
      {"data file shorter than its header says", "F1.DAT", [](auto& b) { b.resize(b.size() - 4); },
       0, 0, 1},
      {"data file a whole bar short", "F1.DAT", [](auto& b) { b.resize(b.size() - 28); }, 0, 0, 1},
      {"data file holding its header alone", "F1.DAT", [](auto& b) { b.resize(28); }, 0, 0, 0},
      {"data file header counts no record", "F1.DAT", [](auto& b) { b[2] = b[3] = 0; }, 0,
       err::kBadDataFile},
      {"data file header counts 65535", "F1.DAT", [](auto& b) { b[2] = b[3] = 0xFF; }, 0, 0},
      {"data file longer than its header says", "F1.DAT", [](auto& b) { b.resize(b.size() + 9); },
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeFolder(dir.Str(), {20240102, 20240103});
    auto path = dir.Path() / c.file;
    if (c.change) {
      auto bytes = ReadBytes(path);
      c.change(bytes);
      WriteBytes(path, bytes);
    } else {
      // A case with no change stands for a missing file.
      std::filesystem::remove(path);
    }
    BarReader r;
    try {
      r.OpenDirectory(dir.Str());
      // Fails when an opening error was expected but the folder opened.
      EXPECT_EQ(0, c.atOpen);
      r.OpenSecurity("AAA", 1, -1);
      r.ReadAllBars();
      EXPECT_EQ(0, c.atRead);
      EXPECT_EQ(c.bars, r.Dates().size());
      // Once the bars are read, BarCount gives the bars loaded, so it must agree with the arrays.
      EXPECT_EQ(c.bars, static_cast<size_t>(r.BarCount()));
    } catch (const RuntimeError& e) {
      // The error counted is the opening one when a case names one, else the reading one. Its text
      // must name the damaged file.
      EXPECT_EQ(c.atOpen ? c.atOpen : c.atRead, e.Number()) << e.what();
      EXPECT_NE(std::string::npos, e.Description().find(c.file)) << e.Description();
    }
  }
}

// XMASTER exists only in the sample, so these cases damage a copy of it. Every case must fail
// while opening, which is why no reading error is given.
TEST(BarReaderDamageTest, DamagedXmaster) {
  REQUIRE_SAMPLE(sample, "equis-daily-xmaster");
  const Damage cases[] = {
      {"XMASTER cut short", "XMASTER", [](auto& b) { b.resize(b.size() - 1); }, err::kBadIndex, 0},
      {"XMASTER count too high", "XMASTER", [](auto& b) { b[10] = 3; }, err::kBadIndex, 0},
      {"XMASTER file number below 256", "XMASTER",
       [](auto& b) { b[150 + 65] = 7, b[150 + 66] = 0; }, err::kBadIndex, 0},
      {"XMASTER without date field", "XMASTER", [](auto& b) { b[150 + 70] = 0x7E; }, err::kBadIndex,
       0},
      {"XMASTER file number twice", "XMASTER",
       [](auto& b) { b[300 + 65] = b[150 + 65], b[300 + 66] = b[150 + 66]; }, err::kBadIndex, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    test::CopyMetaStockFiles(sample, dir.Path());
    auto bytes = ReadBytes(dir.Path() / c.file);
    c.change(bytes);
    WriteBytes(dir.Path() / c.file, bytes);
    BarReader r;
    try {
      r.OpenDirectory(dir.Str());
      // Reached only when opening succeeded, which no case here allows.
      ADD_FAILURE() << "opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(c.atOpen, e.Number());
      EXPECT_NE(std::string::npos, e.Description().find("XMASTER")) << e.Description();
    }
  }
}

} // namespace
} // namespace ml
