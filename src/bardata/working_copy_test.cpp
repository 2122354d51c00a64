/*
 * Tests the working copy: the start date text, the cutting of the replayed security at the start
 * date, the failure reports, the clearing of the working folder and the copying of files by
 * pattern. WorkingCopyFixture writes a data folder with the one security PTT and copies its index
 * files into Simulate, so the working index already lists PTT when PrepareWorkingCopy runs. The
 * cut cases compare the copy read back with the first bars of the written series. The folder tests
 * compare sorted names and file contents.
 */
#include "bardata/working_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "bardata/file_use.h"
#include "bardata/replay_data_test_support.h"
#include "common/runtime_error.h"
#include "common/test_support.h"

namespace fs = std::filesystem;

namespace ml {
namespace {

using test::DailySeries;
using test::Harness;
using test::IntradaySeries;

// Binary mode writes the content byte for byte on every platform.
void WriteFile(const fs::path& p, const std::string& content) {
  std::ofstream(p, std::ios::binary) << content;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names are sorted so that comparisons do not depend on the order in which the folder is
// listed.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Month and day are zero-padded to two digits each.
TEST(StartDateTextTest, EightDigits) {
  FakeStartDate picker;
  picker.year = 2007;
  picker.month = 1;
  picker.day = 5;
  EXPECT_EQ(StartDateText(picker), "20070105");
  picker.month = 12;
  picker.day = 31;
  EXPECT_EQ(StartDateText(picker), "20071231");
}

// A data folder with one security and its working folder with the index files copied in, as
// a fresh replay start leaves them before the build.
class WorkingCopyFixture {
 public:
  // The same periodicity and interval both write PTT and read it back; they match the period code
  // that is set ("5" or "D").
  WorkingCopyFixture(const BarSeries& series, bool intraday) : series_(series) {
    opening_ = intraday ? PeriodOpening{0, 5} : PeriodOpening{1, -1};
    test::WriteFolder(dir.Path() / "Data",
                      {{"PTT", opening_.periodicity, opening_.interval, series}});
    h.state.DataFolder = (dir.Path() / "Data").string();
    h.state.WorkFolder = (dir.Path() / "Data" / "Simulate").string();
    h.state.Symbol = "PTT";
    h.period.text = intraday ? "5" : "D";
    std::string source = h.state.DataFolder, target = h.state.WorkFolder;
    // Only the index files are copied, as PrepareWorkingCopy needs the working index to list PTT
    // already.
    CopyFiles(source, target, "*MASTER*");
  }
  BarSeries WorkingCopy() const {
    return test::ReadSecurity(h.state.WorkFolder, "PTT", opening_.periodicity, opening_.interval);
  }
  test::TempDir dir;
  Harness h;

 private:
  BarSeries series_;
  PeriodOpening opening_;
};

struct CutCase {
  const char* name;
  bool intraday;
  int32_t bars;
  int y, m, d; // start date
  int32_t kept;
};

class PrepareWorkingCopyTest : public ::testing::TestWithParam<CutCase> {};

// Daily worked numbers: 1 January 2006 is bar 363 counted from 3 January 2005, so 363 bars are
// kept. Past the last bar, 1000 bars cut at bar 250; 101 bars have last index 100 and cut at 50; 6
// bars give 5 / 2 = 2.5, rounded to even 2; 8 bars give 3.5, rounded to 4.
TEST_P(PrepareWorkingCopyTest, KeepsTheBarsBeforeTheStartDate) {
  const CutCase& c = GetParam();
  BarSeries series = c.intraday ? IntradaySeries(c.bars, 5) : DailySeries(c.bars);
  WorkingCopyFixture f(series, c.intraday);
  f.h.startDate.year = c.y;
  f.h.startDate.month = c.m;
  f.h.startDate.day = c.d;
  EXPECT_TRUE(PrepareWorkingCopy(f.h.data));
  EXPECT_TRUE(f.h.dialogs.boxes.empty());
  // Intraday: a start of 4 January keeps the two whole days before it, 120 bars. With 300 bars the
  // fallback bar 250 lies in the fifth day (bars 240 to 299); the cut goes by date, so the whole
  // day goes and 240 bars stay.
  EXPECT_TRUE(test::SameBars(f.WorkingCopy(), test::Slice(series, 0, c.kept - 1)));
}

// Daily bars run one a calendar day from 3 January 2005; intraday ones sixty a day from
// 2 January 2007.
INSTANTIATE_TEST_SUITE_P(
    Cuts, PrepareWorkingCopyTest,
    ::testing::Values(CutCase{"DateInsideTheData", false, 1000, 2006, 1, 1, 363},
                      CutCase{"FirstBarsDate", false, 1000, 2005, 1, 3, 0},
                      CutCase{"BeforeTheFirstBar", false, 1000, 2004, 6, 1, 0},
                      CutCase{"AfterTheLastBarCutsAtBar250", false, 1000, 2010, 1, 1, 250},
                      CutCase{"AfterTheLastOf101CutsAt50", false, 101, 2010, 1, 1, 50},
                      CutCase{"AfterTheLastOf6CutsAt2", false, 6, 2010, 1, 1, 2},
                      CutCase{"AfterTheLastOf8CutsAt4", false, 8, 2010, 1, 1, 4},
                      CutCase{"IntradayKeepsWholeDaysBefore", true, 300, 2007, 1, 4, 120},
                      CutCase{"IntradayFallbackDropsTheWholeDay", true, 300, 2010, 1, 1, 240}),
    [](const auto& info) { return std::string(info.param.name); });

// Every path counts as held, so FilesInUse reports true.
class HeldFiles : public FileUseProbe {
 public:
  bool InUse(const std::string&) override { return true; }
};

TEST(PrepareWorkingCopyFailureTest, FilesInUseChangeNothing) {
  WorkingCopyFixture f(DailySeries(50), false);
  HeldFiles held;
  // The probe is swapped into ReplayData, from which PrepareWorkingCopy builds its writer.
  f.h.data.fileUse = &held;
  // The snapshot shows that nothing is written when the files are held.
  auto before = test::FolderContents(f.h.state.WorkFolder);
  EXPECT_FALSE(PrepareWorkingCopy(f.h.data));
  ASSERT_EQ(f.h.dialogs.boxes.size(), 1u);
  EXPECT_EQ(f.h.dialogs.boxes[0].text, "File is in used!!");
  EXPECT_EQ(f.h.dialogs.boxes[0].style, mb::kOkOnly);
  EXPECT_EQ(f.h.dialogs.boxes[0].title, "Marketloom");
  EXPECT_EQ(test::FolderContents(f.h.state.WorkFolder), before);
}

// An unknown symbol fails when it is opened; code "1" lies outside the period rule, so nothing is
// opened and reading fails. Each message starts with the error number and "\r", followed by a
// non-empty description.
TEST(PrepareWorkingCopyFailureTest, OtherFailuresAreReportedWithNumberAndDescription) {
  struct Case {
    const char* symbol;
    const char* code;
    int number;
  };
  for (const Case& c :
       {Case{"NONE", "D", err::kSecurityNotFound}, Case{"PTT", "1", err::kNoSecurityOpen}}) {
    WorkingCopyFixture f(DailySeries(50), false);
    f.h.state.Symbol = c.symbol;
    f.h.period.text = c.code;
    EXPECT_FALSE(PrepareWorkingCopy(f.h.data));
    ASSERT_EQ(f.h.dialogs.boxes.size(), 1u);
    const std::string prefix = std::to_string(c.number) + "\r";
    EXPECT_EQ(f.h.dialogs.boxes[0].text.substr(0, prefix.size()), prefix);
    EXPECT_GT(f.h.dialogs.boxes[0].text.size(), prefix.size());
    EXPECT_EQ(f.h.dialogs.boxes[0].style, mb::kOkOnly);
  }
}

// The sample is copied into a temporary folder so that its fixture stays untouched. A start of 5
// January 1982 keeps only the 4 January bar, and everything in the data folder apart from Simulate
// must be unchanged afterwards.
TEST(PrepareWorkingCopyTest, RealDailyFolder) {
  fs::path sample = test::FixturesDir() / "metastock" / "equis-daily-xmaster";
  if (!fs::exists(sample)) GTEST_SKIP() << test::kMissingData << sample;
  test::TempDir dir;
  fs::copy(sample, dir.Path() / "Data");
  Harness h;
  h.state.DataFolder = (dir.Path() / "Data").string();
  h.state.WorkFolder = (dir.Path() / "Data" / "Simulate").string();
  h.state.Symbol = ".N225";
  h.startDate.year = 1982;
  h.startDate.month = 1;
  h.startDate.day = 5;
  std::string source = h.state.DataFolder, target = h.state.WorkFolder;
  CopyFiles(source, target, "*MASTER*");
  auto data = test::FolderContents(h.state.DataFolder, "Simulate");
  ASSERT_TRUE(PrepareWorkingCopy(h.data));
  BarSeries copy = test::ReadSecurity(h.state.WorkFolder, ".N225", 1, -1);
  EXPECT_EQ(copy.Dates, std::vector<int32_t>{19820104});
  EXPECT_EQ(test::FolderContents(h.state.DataFolder, "Simulate"), data);
}

// Every file goes, README included; the MSSmart subfolder and the file inside it stay.
TEST(ClearWorkFolderTest, DeletesFilesAndKeepsFolders) {
  test::TempDir dir;
  WriteFile(dir.Path() / "MASTER", "m");
  WriteFile(dir.Path() / "F1.DAT", "d");
  WriteFile(dir.Path() / "README", "r");
  fs::create_directory(dir.Path() / "MSSmart");
  WriteFile(dir.Path() / "MSSmart" / "chart.mwc", "c");
  ReplayState state;
  state.WorkFolder = dir.Str();
  ClearWorkFolder(state);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"MSSmart"});
  EXPECT_EQ(Names(dir.Path() / "MSSmart"), std::vector<std::string>{"chart.mwc"});

  // Nothing left to delete: a failure for the caller, and the folders stay.
  try {
    ClearWorkFolder(state);
    ADD_FAILURE() << "no failure reported";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), err::kFileNotFound);
  }
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"MSSmart"});

  // An empty text throws instead of touching a root folder.
  state.WorkFolder = "";
  EXPECT_THROW(ClearWorkFolder(state), RuntimeError);
}

// The caller's texts are extended even when the copy fails, so failures are swallowed. Elsewhere
// the root lives under the temporary folder, and the backslashes in the texts make the added
// separator a backslash.
TEST(CopyFilesTest, AddsTrailingBackslashesToTheCallersTexts) {
  test::TempDir dir;
#ifdef _WIN32
  const std::string root = "C:"; // C:\Data does not exist in the test prefix
#else
  const std::string root = dir.Str() + "/C:";
  fs::create_directory(root);
#endif
  std::string source = root + "\\Data", target = root + "\\Data\\Simulate";
  try {
    CopyFiles(source, target, "*MASTER*");
  } catch (const RuntimeError&) {
  }
  EXPECT_EQ(source, root + "\\Data\\");
  EXPECT_EQ(target, root + "\\Data\\Simulate\\");

  // Texts that already end with one keep it.
  source = root + "\\Data\\";
  target = root + "\\Other\\";
  try {
    CopyFiles(source, target, "*MASTER*");
  } catch (const RuntimeError&) {
  }
  EXPECT_EQ(source, root + "\\Data\\");
  EXPECT_EQ(target, root + "\\Other\\");
}

// Four file names match "*MASTER*" in any case, F1.DAT and README do not, and the subfolder
// MASTERS matches but is skipped as a folder.
class CopyFilesFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(src());
    for (const char* name : {"MASTER", "EMASTER", "XMASTER", "master.bak", "F1.DAT", "README"}) {
      WriteFile(src() / name, std::string("new ") + name);
    }
    fs::create_directory(src() / "MASTERS");
    WriteFile(src() / "MASTERS" / "inner", "x");
  }
  fs::path src() const { return dir.Path() / "Data"; }
  test::TempDir dir;
};

TEST_F(CopyFilesFolderTest, CopiesMatchingFilesIntoANewTarget) {
  std::string source = src().string(), target = (src() / "Simulate").string();
  // The missing target is created, and only the four matching files are copied into it.
  CopyFiles(source, target, "*MASTER*");
  const char sep = fs::path::preferred_separator;
  EXPECT_EQ(source.back(), sep);
  EXPECT_EQ(target.back(), sep);
  EXPECT_EQ(Names(src() / "Simulate"),
            (std::vector<std::string>{"EMASTER", "MASTER", "XMASTER", "master.bak"}));
  EXPECT_EQ(ReadFile(src() / "Simulate" / "MASTER"), "new MASTER");
}

// The existing MASTER is replaced, "*.*" also takes README, which has no dot, and the MASTERS
// folder is still skipped.
TEST_F(CopyFilesFolderTest, ReplacesFilesAndCopiesEveryFileWithStarDotStar) {
  fs::create_directory(dir.Path() / "Work");
  WriteFile(dir.Path() / "Work" / "MASTER", "old");
  std::string source = src().string(), target = (dir.Path() / "Work").string();
  CopyFiles(source, target, "*.*");
  EXPECT_EQ(
      Names(dir.Path() / "Work"),
      (std::vector<std::string>{"EMASTER", "F1.DAT", "MASTER", "README", "XMASTER", "master.bak"}));
  EXPECT_EQ(ReadFile(dir.Path() / "Work" / "MASTER"), "new MASTER");
}

// Only the last level is created, so a missing parent gives path-not-found and no folder is made.
TEST_F(CopyFilesFolderTest, TargetWhoseParentIsMissingFails) {
  std::string source = src().string(), target = (dir.Path() / "no" / "Simulate").string();
  try {
    CopyFiles(source, target, "*MASTER*");
    ADD_FAILURE() << "no failure reported";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), err::kPathNotFound);
  }
  EXPECT_FALSE(fs::exists(dir.Path() / "no"));
}

// As a fresh start copies the Smart Charts folder: after the index files both texts end with
// a separator, and the folder name is appended with another one.
TEST_F(CopyFilesFolderTest, DoubledSeparatorsAreAccepted) {
  fs::create_directory(src() / "MSSmart");
  WriteFile(src() / "MSSmart" / "smart.mwc", "chart");
  const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
  std::string source = src().string(), target = (src() / "Simulate").string();
  CopyFiles(source, target, "*MASTER*");
  // After the first call both texts end with a separator, so appending another one doubles it; the
  // copy still succeeds.
  std::string smartSource = source + sep + "MSSmart", smartTarget = target + sep + "MSSmart";
  CopyFiles(smartSource, smartTarget, "*.*");
  EXPECT_EQ(ReadFile(src() / "Simulate" / "MSSmart" / "smart.mwc"), "chart");

  ReplayState state;
  // ClearWorkFolder adds another separator to this text and still deletes the four index files,
  // keeping MSSmart.
  state.WorkFolder = target; // ends with a separator already
  ClearWorkFolder(state);
  EXPECT_EQ(Names(src() / "Simulate"), std::vector<std::string>{"MSSmart"});
}

#ifndef _WIN32
// Names beginning with a dot count as hidden here: .MASTER.swp matches the pattern but is not
// copied.
TEST_F(CopyFilesFolderTest, HiddenFilesStay) {
  WriteFile(src() / ".MASTER.swp", "h");
  std::string source = src().string(), target = (dir.Path() / "Work").string();
  CopyFiles(source, target, "*MASTER*");
  EXPECT_FALSE(fs::exists(dir.Path() / "Work" / ".MASTER.swp"));
}
#endif

} // namespace
} // namespace ml
