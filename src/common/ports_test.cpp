#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/fakes.h"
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
    EXPECT_STREQ(e.what(), "6: Overflow");
  }
}

TEST(FakeDialogsTest, RecordsBoxesAndGivesScriptedAnswers) {
  FakeDialogs d;
  d.answers = {mb::kYes};
  EXPECT_EQ(d.ShowMessage("Sure?", mb::kYesNo | mb::kQuestion), mb::kYes);
  EXPECT_EQ(d.ShowMessage("Done", mb::kOkOnly), mb::kOk);
  ASSERT_EQ(d.boxes.size(), 2u);
  EXPECT_EQ(d.boxes[0].title, "Marketloom");
  EXPECT_EQ(d.BrowseForFolder(nullptr, "Pick"), "");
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
