// Inputs that once made the MetaStock fuzzer fail, run again on every build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/test_support.h"
#include "metastock_harness.h"

namespace {

// Each regular file in the folder named by ML_FUZZ_REGRESSIONS, except those named README..., is
// fed whole to the MetaStock harness and must not throw. A missing folder or one with no inputs
// skips the test rather than passing.
TEST(MetaStockRegressionTest, KeptFuzzInputsRunCleanly) {
  std::filesystem::path dir(ML_FUZZ_REGRESSIONS);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) GTEST_SKIP() << ml::test::kMissingData << dir;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // rfind from position 0 only checks for a prefix, so "README", "README.md" and similar are all
    // left out.
    if (!entry.is_regular_file() || entry.path().filename().string().rfind("README", 0) == 0)
      continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NO_THROW(ml::fuzz::RunMetaStockInput(bytes.data(), bytes.size()));
    ++count;
  }
  // count counts only the inputs actually run.
  if (count == 0) GTEST_SKIP() << ml::test::kMissingData << dir;
}

} // namespace
