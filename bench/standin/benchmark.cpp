/*
 * Runs the benchmarks that BENCHMARK registers into a static list. Initialize reads the filter and
 * repetition flags. RunSpecifiedBenchmarks runs each benchmark whose name matches, rebuilding its
 * State with more iterations until the timed seconds reach kMinSeconds. A State starts timing at
 * the first loop test and stops at the last, so only the loop bodies are timed, minus their paused
 * parts.
 */
#include "benchmark/benchmark.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <vector>

namespace benchmark {
namespace {

struct Options {
  std::string filter = ".";
  int repetitions = 1;
};

Options& Given() {
  static Options options;
  return options;
}

std::vector<std::unique_ptr<Benchmark>>& All() {
  static std::vector<std::unique_ptr<Benchmark>> all;
  return all;
}

constexpr double kMinSeconds = 0.5;

// The unit indexes both tables in the enum's order. For example, 2.5e-6 seconds in kMicrosecond
// prints as 2.5 us.
void Print(const std::string& name, double seconds, TimeUnit unit, int64_t iterations) {
  static const char* const kUnits[] = {"ns", "us", "ms"};
  static const double kScale[] = {1e9, 1e6, 1e3};
  std::printf("%-40s %12.1f %s %10lld\n", name.c_str(), seconds * kScale[unit], kUnits[unit],
              static_cast<long long>(iterations));
}

} // namespace

void State::PauseTiming() {
  // Time is added only while running, so a second pause counts nothing twice.
  if (running_) seconds_ += std::chrono::duration<double>(Clock::now() - since_).count();
  running_ = false;
}

void State::ResumeTiming() {
  if (!running_) since_ = Clock::now();
  running_ = true;
}

void State::SkipWithError(const char* message) {
  error_ = message;
  // Zeroing left_ makes the next KeepRunning return false and end the loop.
  left_ = 0;
}

bool State::KeepRunning() {
  if (!started_) {
    started_ = true;
    ResumeTiming();
  }
  // The post-decrement lets a State made for N iterations return true exactly N times. A reported
  // error stops it early.
  if (left_-- > 0 && error_.empty()) return true;
  PauseTiming();
  return false;
}

Benchmark* RegisterBenchmark(const char* name, void (*run)(State&)) {
  All().push_back(std::make_unique<Benchmark>(name, run));
  return All().back().get();
}

// Flags are matched by prefix. An empty value keeps the default, repetitions below 1 become 1, and
// a non-numeric count throws from stoi.
void Initialize(int* argc, char** argv) {
  for (int i = 1; i < *argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const std::string& key) {
      return arg.rfind(key, 0) == 0 ? arg.substr(key.size()) : std::string();
    };
    if (auto f = value("--benchmark_filter="); !f.empty()) Given().filter = f;
    if (auto r = value("--benchmark_repetitions="); !r.empty())
      Given().repetitions = std::max(1, std::stoi(r));
  }
}

void RunSpecifiedBenchmarks() {
  const std::regex filter(Given().filter);
  for (const auto& b : All()) {
    if (!std::regex_search(b->Name(), filter)) continue;
    std::vector<double> runs;
    for (int r = 0; r < Given().repetitions; ++r) {
      // As the library does: more iterations until the timed part lasts long enough.
      int64_t iterations = 1;
      for (;;) {
        // A fresh State for each attempt means the seconds measured belong to this iteration count
        // alone.
        State state(iterations);
        b->Run(state);
        if (!state.Error().empty()) {
          std::printf("%-40s ERROR: %s\n", b->Name().c_str(), state.Error().c_str());
          // An error ends only this repetition; the next repetition still tries again.
          break;
        }
        // The 2^30 cap stops growth for bodies too fast to register time.
        if (state.Seconds() >= kMinSeconds || iterations >= (int64_t{1} << 30)) {
          runs.push_back(state.Seconds() / static_cast<double>(iterations));
          Print(b->Name(), runs.back(), b->GetUnit(), iterations);
          break;
        }
        // This aims for 1.4 times the target, limited to between 2x and 10x. For example, 1000
        // iterations timed at 0.2 s gives a factor of 3.5, so the next attempt uses 3500. At 0.05
        // s the factor is 14, which is clamped to 10 and gives 10000.
        double grow = state.Seconds() > 0 ? kMinSeconds * 1.4 / state.Seconds() : 10;
        iterations =
            static_cast<int64_t>(static_cast<double>(iterations) * std::clamp(grow, 2.0, 10.0));
      }
    }
    if (runs.size() > 1) {
      std::sort(runs.begin(), runs.end());
      // With an even count this takes the upper middle run, for example index 2 of 4.
      Print(b->Name() + "_median", runs[runs.size() / 2], b->GetUnit(), 0);
      Print(b->Name() + "_min", runs.front(), b->GetUnit(), 0);
      Print(b->Name() + "_max", runs.back(), b->GetUnit(), 0);
    }
    std::fflush(stdout);
  }
}

void Shutdown() {}

} // namespace benchmark
