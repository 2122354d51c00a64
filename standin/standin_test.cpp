// Tests of the stand-in's parts that need no window: registry facts, the Open dialog's reading
// of typed text, the chart arithmetic and captions, and reading bars through the data library.
#include <gtest/gtest.h>

#include <set>

#include "bardata/bar_writer.h"
#include "chart_data.h"
#include "chart_layout.h"
#include "common/runtime_error.h"
#include "common/test_support.h"
#include "open_text.h"
#include "registration.h"
#include "text.h"

namespace standin {
namespace {

// A scratch key under the user's hive, deleted with everything below it. Each test names its own,
// since ctest runs the tests of this program side by side.
class ScratchKey {
 public:
  // Deletes any tree left by an earlier run before creating the key, so values written then cannot
  // make a fact look freshly written.
  explicit ScratchKey(const wchar_t* name)
      : path_(std::wstring(L"Software\\MarketloomTests\\") + name) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
  }
  // Closes the handle before deleting the tree, so the test's own handle is released when the key
  // and everything below it are removed.
  ~ScratchKey() {
    if (key_) RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  HKEY Get() const { return key_; }

 private:
  std::wstring path_;
  HKEY key_ = nullptr;
};

bool KeyExists(HKEY root, const wchar_t* sub) {
  HKEY key;
  if (RegOpenKeyExW(root, sub, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The size passed is in bytes (512 wide characters, 1024 bytes), as RegGetValueW expects. Any
// failure, including a value of another type or no value at all, gives the "<missing>" marker, so
// a failing EXPECT_EQ prints a readable text.
std::wstring ReadText(HKEY root, const wchar_t* sub, const wchar_t* name) {
  wchar_t buf[512] = {};
  DWORD bytes = sizeof buf;
  if (RegGetValueW(root, sub, name, RRF_RT_REG_SZ, nullptr, buf, &bytes) != ERROR_SUCCESS) {
    return L"<missing>";
  }
  return buf;
}

// RegisterFacts runs twice with different program folders: the second call must replace
// ProgramPath with D:\Other, while LastPath, which RegisterFacts is not given, keeps the
// simulator's value.
TEST(Registration, WritesEveryFactAndKeepsTheSimulatorsValues) {
  ScratchKey user(L"StandinFacts\\User"), machine(L"StandinFacts\\Machine");
  RegistryRoots roots{user.Get(), machine.Get()};
  // The simulator's last data path, written at its shut-down, must survive a new start.
  HKEY dataPath;
  ASSERT_EQ(RegCreateKeyExW(user.Get(), kDataPathKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &dataPath, nullptr),
            ERROR_SUCCESS);
  std::wstring last = L"C:\\Data\\";
  // The byte count includes the terminating null: "C:\Data\" is 8 wide characters plus the null,
  // (8 + 1) * 2 = 18 bytes.
  RegSetValueExW(dataPath, kLastPathValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(last.c_str()),
                 static_cast<DWORD>((last.size() + 1) * 2));
  RegCloseKey(dataPath);

  std::wstring errors;
  ASSERT_TRUE(RegisterFacts(roots, L"C:\\Program Files\\Equis\\MetaStock", &errors))
      << Narrow(errors);
  ASSERT_TRUE(RegisterFacts(roots, L"D:\\Other", &errors)) << Narrow(errors);

  EXPECT_TRUE(
      KeyExists(machine.Get(), L"SOFTWARE\\Equis International\\MetaStock Professional\\9.0"));
  EXPECT_EQ(ReadText(user.Get(), L"Software\\Equis\\Common\\9.0\\File Paths", L"ProgramPath"),
            L"D:\\Other");
  EXPECT_TRUE(KeyExists(user.Get(), L"Software\\Equis\\MetaStock Pro 9.0\\OpenFileData"));
  EXPECT_EQ(ReadText(user.Get(), L"Software\\Equis\\MetaStock Pro 9.0\\DataPath", L"LastPath"),
            L"C:\\Data\\");
  EXPECT_EQ(ReadLastDataPath(user.Get()), L"C:\\Data\\");
}

TEST(Registration, ReportsAFactThatCannotBeWritten) {
  ScratchKey user(L"StandinRefused\\User");
  HKEY readOnly;
  // Opening the parent key succeeds because the ScratchKey above created it along with its User
  // subkey.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\MarketloomTests\\StandinRefused", 0,
                          KEY_READ, &readOnly),
            ERROR_SUCCESS);
  // A closed handle stands for a hive that refuses the write (the machine hive without
  // administrator rights); the machine facts are written first, before any new handle could
  // take its value.
  HKEY closed = readOnly;
  RegCloseKey(closed);
  std::wstring errors;
  EXPECT_FALSE(RegisterFacts({user.Get(), closed}, L"C:\\MS", &errors));
  // The error text must name the refused fact, not merely report that something failed.
  EXPECT_NE(errors.find(L"MetaStock Professional"), std::wstring::npos) << Narrow(errors);
  // The facts of the other hive are written all the same.
  EXPECT_EQ(ReadText(user.Get(), L"Software\\Equis\\Common\\9.0\\File Paths", L"ProgramPath"),
            L"C:\\MS");
}

// hasSymbol knows only SET, in any case, and isFolder knows C:\Data and C:\Data\Simulate with and
// without a trailing backslash. The cases show that typed text is trimmed, a name without a drive
// is joined to the current folder, a folder always comes back with one trailing backslash, and a
// symbol keeps the case it was typed in ("set").
TEST(OpenText, ClassifiesTypedText) {
  auto hasSymbol = [](const std::wstring& s) { return UpperAscii(s) == L"SET"; };
  std::set<std::wstring> folders = {L"C:\\Data", L"C:\\Data\\", L"C:\\Data\\Simulate",
                                    L"C:\\Data\\Simulate\\"};
  auto isFolder = [&](const std::wstring& p) { return folders.count(p) > 0; };
  struct Case {
    const wchar_t* current;
    const wchar_t* typed;
    OpenTextKind kind;
    const wchar_t* text;
  } cases[] = {
      {L"", L"   ", OpenTextKind::kEmpty, L""},
      {L"", L"C:\\Data\\Simulate\\   ", OpenTextKind::kFolder, L"C:\\Data\\Simulate\\"},
      {L"", L"  C:\\Data", OpenTextKind::kFolder, L"C:\\Data\\"},
      {L"C:\\Data\\", L"Simulate   ", OpenTextKind::kFolder, L"C:\\Data\\Simulate\\"},
      {L"C:\\Data\\", L"Simulate\\", OpenTextKind::kFolder, L"C:\\Data\\Simulate\\"},
      {L"C:\\Data\\", L"set   ", OpenTextKind::kSymbol, L"set"},
      {L"C:\\Data\\", L"PTT   ", OpenTextKind::kMissingSymbol, L"PTT"},
      {L"", L"SET", OpenTextKind::kSymbol, L"SET"},
      {L"", L"C:\\Nowhere\\   ", OpenTextKind::kMissingFolder, L"C:\\Nowhere\\"},
      {L"C:\\Data\\", L"Nowhere\\", OpenTextKind::kMissingFolder, L"C:\\Data\\Nowhere\\"},
  };
  for (const auto& c : cases) {
    OpenText t = ClassifyOpenText(c.current, c.typed, hasSymbol, isFolder);
    // Each message names the typed text, so a failing case can be told apart in the output.
    EXPECT_EQ(t.kind, c.kind) << Narrow(c.typed);
    EXPECT_EQ(t.text, c.text) << Narrow(c.typed);
  }
}

TEST(ChartLayout, FitsTheLatestBars) {
  // 100 bars across 900 px, with the third argument 3, all fit at 900 / 100 = 9 px each.
  BarWindow all = FitBars(100, 900, 3);
  EXPECT_EQ(all.first, 0u);
  EXPECT_EQ(all.count, 100u);
  EXPECT_DOUBLE_EQ(all.spacing, 9);
  // 1000 bars in 300 px: only 300 / 3 = 100 fit. They are the latest ones, so the first is 1000 -
  // 100 = 900.
  BarWindow tail = FitBars(1000, 300, 3);
  EXPECT_EQ(tail.count, 100u);
  EXPECT_EQ(tail.first, 900u);
  EXPECT_EQ(FitBars(0, 300, 3).count, 0u);
  EXPECT_EQ(FitBars(10, 0, 3).count, 0u);
  EXPECT_EQ(FitBars(10, 2, 3).count, 1u); // a sliver still shows the last bar
  EXPECT_EQ(FitBars(10, 2, 3).first, 9u);
}

TEST(ChartLayout, NiceScaleCoversTheRangeWithRoundSteps) {
  struct Case {
    double lo, hi;
    int ticks;
    double step;
    int decimals;
  } cases[] = {
      {12.3, 19.7, 8, 1, 0}, {0.512, 0.538, 5, 0.01, 2}, {1010, 1490, 6, 100, 0},
      {5, 5, 5, 0.05, 2},    {-3.5, 2.5, 6, 2, 0},       {99.95, 100.45, 10, 0.05, 2},
  };
  for (const auto& c : cases) {
    PriceScale s = NiceScale(c.lo, c.hi, c.ticks);
    EXPECT_NEAR(s.step, c.step, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_EQ(s.decimals, c.decimals) << c.lo << ".." << c.hi;
    // The 1e-9 margins absorb the rounding of double arithmetic on the bounds.
    EXPECT_LE(s.low, std::min(c.lo, c.hi) + 1e-9);
    EXPECT_GE(s.high, std::max(c.lo, c.hi) - 1e-9);
    EXPECT_LE((s.high - s.low) / s.step, c.ticks + 1e-9);
    EXPECT_GT(s.high, s.low);
  }
}

TEST(ChartLayout, LabelsMonthsOrDaysWithoutCrowding) {
  std::vector<ml::Bar> bars;
  for (int m = 1; m <= 3; ++m) {
    // Days 1 to 20 of January to March 2024, so each month starts at index 0, 20 or 40. At 10 px
    // per bar, the months are 200 px apart, well over the 50 px gap, so all three get a label.
    for (int d = 1; d <= 20; ++d) bars.push_back({20240000 + m * 100 + d, 0, 1, 1, 1, 1, 0, 0});
  }
  BarWindow wide{0, bars.size(), 10};
  EXPECT_EQ(DateLabelBars(bars, wide, false, 50), (std::vector<size_t>{0, 20, 40}));
  // Months 20 bars apart at 2 px are 40 px apart: every other one gets a label.
  BarWindow narrow{0, bars.size(), 2};
  EXPECT_EQ(DateLabelBars(bars, narrow, false, 50), (std::vector<size_t>{0, 40}));
  // A daily bar with no previous bar is labelled with its month and year.
  EXPECT_EQ(DateLabel(bars[20], nullptr, false), L"Feb 2024");

  // Intraday: one label per hour, the date where the day changes.
  std::vector<ml::Bar> day;
  for (int32_t date : {20240301, 20240304}) {
    for (int32_t minute = 9 * 60 + 30; minute < 12 * 60; minute += 15) {
      // Minutes 570 (09:30) to 705 (11:45), in steps of 15. The time is encoded as HHMMSS: 570
      // becomes 9 * 10000 + 30 * 100 = 93000. At 10 px per bar, hours 4 bars apart are 40 px
      // apart, over the 20 px gap.
      day.push_back({date, minute / 60 * 10000 + minute % 60 * 100, 1, 1, 1, 1, 0, 0});
    }
  }
  auto labels = DateLabelBars(day, BarWindow{0, day.size(), 10}, true, 20);
  std::vector<std::wstring> texts;
  // The previously labelled bar is passed along so DateLabel can tell where the day changes. The
  // first label, given nullptr, shows the date.
  const ml::Bar* previous = nullptr;
  for (size_t i : labels) {
    texts.push_back(DateLabel(day[i], previous, true));
    previous = &day[i];
  }
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"2024-03-01", L"10:00", L"11:00", L"2024-03-04",
                                              L"10:00", L"11:00"}));
}

TEST(ChartLayout, CaptionReportsTheLastBar) {
  std::vector<ml::Bar> bars = {{20240304, 0, 1, 2, 0.5f, 1.5f, 10, 0},
                               {20240305, 93000, 12, 13, 11, 12.5f, 10, 0}};
  // The time 93000 shows as 09:30:00. A non-empty error text replaces the last-bar part even
  // though bars exist, and an empty list reads "No bars".
  EXPECT_EQ(ChartCaption(L"SET", L"C:\\D\\", bars, L""),
            L"SET (C:\\D\\)  Last: 2024-03-05 09:30:00  Close: 12.5");
  EXPECT_EQ(ChartCaption(L"SET", L"C:\\D\\", {}, L""), L"SET (C:\\D\\)  No bars");
  EXPECT_EQ(ChartCaption(L"SET", L"C:\\D\\", bars, L"gone"), L"SET (C:\\D\\)  Cannot read: gone");
  EXPECT_EQ(PriceText(12.0f), L"12");
  // Prices show no trailing zeros, and 1234.56f prints as 1234.56 despite float rounding.
  EXPECT_EQ(PriceText(1234.56f), L"1234.56");
  EXPECT_EQ(PriceText(0.1f), L"0.1");
}

TEST(ChartData, ListsAndLoadsWhatTheWriterWrote) {
  ml::test::TempDir dir;
  {
    ml::BarWriter writer;
    writer.OpenDirectory(dir.Str());
    writer.CreateSecurity({"SET", "SET Index", ml::periodicity::kDaily, ml::kNoInterval, 7});
    writer.WriteBar(20240102, 0, 10, 11, 9, 10.5f, 100, 0);
    writer.WriteBar(20240103, 0, 10.5f, 12, 10, 11.75f, 100, 0);
    writer.CloseSecurity();
    writer.CreateSecurity({"PTT", "", ml::periodicity::kIntraday, 5, 7});
    writer.CloseSecurity();
    writer.CloseDirectory();
  }
  auto entries = ListSecurities(dir.Str());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(PeriodText(entries[0]), "Daily");
  EXPECT_EQ(PeriodText(entries[1]), "5 min");
  // The name is matched after trimming and without regard to case.
  const SecurityEntry* set = FindSecurity(entries, "  set ");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->name, "SET Index");
  EXPECT_EQ(FindSecurity(entries, "XYZ"), nullptr);
  auto bars = LoadBars(dir.Str(), *set);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[1].Date, 20240103);
  EXPECT_FLOAT_EQ(bars[1].Close, 11.75f);
  // PTT was created with no bars, so it loads as empty.
  EXPECT_TRUE(LoadBars(dir.Str(), entries[1]).empty());
  // The index copied without the data files (the simulator's working folder before it writes
  // the bars): listed, and without bars rather than unreadable.
  ml::test::TempDir indexOnly;
  for (const auto& f : std::filesystem::directory_iterator(dir.Path())) {
    // Only files whose names contain MASTER are copied.
    if (f.path().filename().string().find("MASTER") != std::string::npos) {
      std::filesystem::copy_file(f.path(), indexOnly.Path() / f.path().filename());
    }
  }
  auto copied = ListSecurities(indexOnly.Str());
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_TRUE(LoadBars(indexOnly.Str(), copied[0]).empty());
  // A folder without MetaStock data is an error the Open dialog shows as "no securities".
  ml::test::TempDir empty;
  // A folder holding no index throws, rather than listing nothing.
  EXPECT_THROW(ListSecurities(empty.Str()), ml::RuntimeError);
}

TEST(ChartData, ReadsTheSharedSampleFolders) {
  auto root = ml::test::FixturesDir() / "metastock";
  // The test is skipped, not failed, when the shared fixtures are absent.
  if (!std::filesystem::exists(root)) GTEST_SKIP() << ml::test::kMissingData << root;
  for (const auto& folder : std::filesystem::directory_iterator(root)) {
    auto entries = ListSecurities(folder.path().string());
    ASSERT_FALSE(entries.empty()) << folder.path();
    auto bars = LoadBars(folder.path().string(), entries.front());
    EXPECT_FALSE(bars.empty()) << folder.path();
    for (size_t i = 1; i < bars.size(); ++i) {
      // Date and time are joined into one 64-bit key, so 20240305 and 93000 give 20240305093000.
      // The LL keeps the product out of int32 overflow.
      ASSERT_LE(bars[i - 1].Date * 1000000LL + bars[i - 1].Time,
                bars[i].Date * 1000000LL + bars[i].Time);
    }
  }
}

} // namespace
} // namespace standin
