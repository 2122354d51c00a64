#pragma once
// The part of Google Benchmark's interface that our benchmarks use, for the Windows build, where
// the library is not at hand: each benchmark runs until it has been timed for half a second
// (paused parts left out), as many times as --benchmark_repetitions says, and its wall time per
// iteration is printed for each run and, with repetitions, as the median and the spread.
// --benchmark_filter takes a regular expression as the library's does.
#include <chrono>
#include <cstdint>
#include <string>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond };

template <class T>
inline void DoNotOptimize(T&& value) {
  asm volatile("" : : "g"(&value) : "memory");
}

class State {
 public:
  explicit State(int64_t iterations) : left_(iterations) {}
  // Not trivial, so that the loop's unused variable draws no warning.
  struct Value {
    Value() {}
    ~Value() {}
  };
  struct Iterator {
    State* state;
    bool operator!=(const Iterator&) const { return state->KeepRunning(); }
    void operator++() {}
    Value operator*() const { return {}; }
  };
  Iterator begin() { return {this}; }
  Iterator end() { return {this}; }
  void PauseTiming();
  void ResumeTiming();
  void SkipWithError(const char* message);
  // Timed seconds so far, and the error when one was reported.
  double Seconds() const { return seconds_; }
  const std::string& Error() const { return error_; }

 private:
  bool KeepRunning();
  using Clock = std::chrono::steady_clock;
  int64_t left_;
  bool started_ = false, running_ = false;
  Clock::time_point since_;
  double seconds_ = 0;
  std::string error_;
};

class Benchmark {
 public:
  Benchmark(std::string name, void (*run)(State&)) : name_(std::move(name)), run_(run) {}
  Benchmark* Unit(TimeUnit unit) {
    unit_ = unit;
    return this;
  }
  const std::string& Name() const { return name_; }
  TimeUnit GetUnit() const { return unit_; }
  void Run(State& state) const { run_(state); }

 private:
  std::string name_;
  void (*run_)(State&);
  TimeUnit unit_ = kNanosecond;
};

Benchmark* RegisterBenchmark(const char* name, void (*run)(State&));
void Initialize(int* argc, char** argv);
void RunSpecifiedBenchmarks();
void Shutdown();

} // namespace benchmark

#define ML_BENCHMARK_JOIN2(a, b) a##b
#define ML_BENCHMARK_JOIN(a, b) ML_BENCHMARK_JOIN2(a, b)
#define BENCHMARK(function)                                                                    \
  [[maybe_unused]] static ::benchmark::Benchmark* ML_BENCHMARK_JOIN(ml_benchmark_, __LINE__) = \
      ::benchmark::RegisterBenchmark(#function, function)
