#pragma once
// Helpers for tests: the number of the error a call raises, a temporary folder removed
// afterwards, and the shared sample data folders (and the skip message when they are absent).
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "common/runtime_error.h"

namespace ml::test {

// The number of the RuntimeError that call raises, or nullopt when it returns; any other
// exception passes through.
template <typename F>
std::optional<int> ErrorOf(F&& call) {
  try {
    call();
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return std::nullopt;
}

// A fresh empty folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    static std::atomic<unsigned> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("ml-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// How a test's skip message begins when the data it reads is absent (a shared sample folder, the
// kept fuzz inputs): scripts/test names such skips and fails the run where that data belongs.
inline constexpr char kMissingData[] = "missing test data: ";

// The folder of the shared sample MetaStock data folders; may not exist (tests then skip).
inline std::filesystem::path FixturesDir() {
#ifdef ML_FIXTURES_DIR
  return std::filesystem::path(ML_FIXTURES_DIR);
#else
  return {};
#endif
}

} // namespace ml::test
