/*
 * Checks the helpers other tests rely on: a RuntimeError's number and text, FakeDialogs' recorded
 * boxes and scripted answers, FakeWaiter's zero write-back and one click per wait under re-entry,
 * and TempDir's cleanup.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "common/test_support.h"

namespace ml {
namespace {

TEST(RuntimeErrorTest, CarriesNumberAndDescription) {
  try {
    throw RuntimeError(err::kOverflow, "Overflow");
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 6);
    EXPECT_EQ(e.Description(), "Overflow");
    // what() joins number and description as "6: Overflow".
    EXPECT_STREQ(e.what(), "6: Overflow");
  }
}

TEST(FakeDialogsTest, RecordsBoxesAndGivesScriptedAnswers) {
  FakeDialogs d;
  d.answers = {mb::kYes};
  EXPECT_EQ(d.ShowMessage("Sure?", mb::kYesNo | mb::kQuestion), mb::kYes);
  // The single scripted answer is used up, so the default kOk comes back.
  EXPECT_EQ(d.ShowMessage("Done", mb::kOkOnly), mb::kOk);
  ASSERT_EQ(d.boxes.size(), 2u);
  // No title was passed, so ShowMessage used kProgramTitle.
  EXPECT_EQ(d.boxes[0].title, "Marketloom");
  // No folders queued, so the fake answers as a cancel.
  EXPECT_EQ(d.BrowseForFolder(nullptr, "Pick"), "");
}

TEST(FakeWaiterTest, WritesBackZeroAndRunsOneClickPerWaitAlsoWhenReentered) {
  FakeWaiter w;
  std::vector<std::string> log;
  // The empty first entry makes the first wait pass with no click.
  w.clicks = {{},
              [&] {
                log.push_back("pause");
                int16_t inner = 5;
                w.Delay(inner); // a handler that waits takes the next click
              },
              [&] { log.push_back("next"); }};
  int16_t ms = 0;
  w.Delay(ms);
  EXPECT_EQ(ms, 1000);
  EXPECT_TRUE(log.empty());
  ms = 3000;
  // This wait runs "pause", whose nested Delay(5) takes the "next" click, so delays read 1000,
  // 3000, 5.
  w.Delay(ms);
  EXPECT_EQ(log, (std::vector<std::string>{"pause", "next"}));
  EXPECT_EQ(w.delays, (std::vector<int16_t>{1000, 3000, 5}));
  w.Delay(ms); // no click left
  EXPECT_EQ(w.delays.size(), 4u);
}

TEST(TempDirTest, IsRemovedWithItsFiles) {
  std::filesystem::path kept;
  {
    test::TempDir dir;
    kept = dir.Path();
    std::ofstream(kept / "a.txt") << "x";
    EXPECT_TRUE(std::filesystem::exists(kept / "a.txt"));
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

} // namespace
} // namespace ml
