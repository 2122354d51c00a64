// One replay step (FeedBar, RemoveBar) and one working-copy build (PrepareWorkingCopy) on a
// 5-minute security of 65,000 bars whose working copy holds all but its last thousand bars,
// each next to the bare data library calls it makes (the floor).
#include <benchmark/benchmark.h>

#include <memory>

#include "bardata/bar_reader.h"
#include "bardata/bar_stepping.h"
#include "bardata/bar_writer.h"
#include "bardata/replay_data_test_support.h"
#include "bardata/working_copy.h"
#include "common/test_support.h"

namespace ml {
namespace {

constexpr int32_t kBars = 65000;

struct Setup {
  test::TempDir dir;
  test::Harness h;
  BarSeries series = test::IntradaySeries(kBars, 5, 100);

  Setup() {
    test::WriteFolder(dir.Path() / "Data", {{"PTT", periodicity::kIntraday, 5, series}});
    h.state.DataFolder = (dir.Path() / "Data").string();
    h.state.WorkFolder = (dir.Path() / "Data" / "Simulate").string();
    h.state.Symbol = "PTT";
    h.period.text = "5";
    // The 641st day: 640 days of 100 bars before it.
    int32_t date = series.Dates[64000];
    h.startDate.year = date / 10000;
    h.startDate.month = date / 100 % 100;
    h.startDate.day = date % 100;
    Rebuild();
    h.bars = series;
    h.state.CurrentBar = 63999;
  }
  void Rebuild() {
    ClearWorkFolderIfAny();
    std::string source = h.state.DataFolder, target = h.state.WorkFolder;
    CopyFiles(source, target, "*MASTER*");
    if (!PrepareWorkingCopy(h.data)) std::abort();
  }
  void ClearWorkFolderIfAny() {
    try {
      ClearWorkFolder(h.state);
    } catch (const RuntimeError&) {
    }
  }
};

Setup& Shared() {
  static Setup* setup = new Setup();
  return *setup;
}

void BM_FeedBar(benchmark::State& st) {
  Setup& s = Shared();
  for (auto _ : st) {
    ++s.h.state.CurrentBar;
    FeedBar(s.h.data, s.h.state.CurrentBar, s.h.state.Symbol);
    st.PauseTiming();
    RemoveBar(s.h.data, s.h.state.CurrentBar, s.h.state.Symbol);
    st.ResumeTiming();
  }
}

void BM_RemoveBar(benchmark::State& st) {
  Setup& s = Shared();
  for (auto _ : st) {
    RemoveBar(s.h.data, s.h.state.CurrentBar, s.h.state.Symbol);
    st.PauseTiming();
    ++s.h.state.CurrentBar;
    FeedBar(s.h.data, s.h.state.CurrentBar, s.h.state.Symbol);
    st.ResumeTiming();
  }
}

// The data library calls of one FeedBar: open, append one bar, close.
void BM_Floor_WriteBar(benchmark::State& st) {
  Setup& s = Shared();
  const BarSeries& b = s.series;
  const int32_t i = s.h.state.CurrentBar + 1;
  for (auto _ : st) {
    BarWriter w;
    w.OpenDirectory(s.h.state.WorkFolder);
    w.OpenSecurity("PTT", 0, 5);
    w.WriteBar(b.Dates[i], b.Times[i], b.Opens[i], b.Highs[i], b.Lows[i], b.Closes[i], b.Volumes[i],
               b.OpenInterest[i]);
    w.CloseSecurity();
    w.CloseDirectory();
    st.PauseTiming();
    w.OpenDirectory(s.h.state.WorkFolder);
    w.OpenSecurity("PTT", 0, 5);
    w.DeleteIntradayBar(b.Dates[i], b.Times[i]);
    w.CloseDirectory();
    st.ResumeTiming();
  }
}

// The data library calls of one RemoveBar: open, rewrite the bar, test, delete it, close.
void BM_Floor_DeleteBar(benchmark::State& st) {
  Setup& s = Shared();
  const BarSeries& b = s.series;
  const int32_t i = s.h.state.CurrentBar;
  for (auto _ : st) {
    BarWriter w;
    w.OpenDirectory(s.h.state.WorkFolder);
    w.OpenSecurity("PTT", 0, 5);
    w.WriteBar(b.Dates[i], b.Times[i], b.Opens[i], b.Highs[i], b.Lows[i], b.Closes[i], b.Volumes[i],
               b.OpenInterest[i]);
    if (w.IntradayBarExists(b.Dates[i], b.Times[i])) w.DeleteIntradayBar(b.Dates[i], b.Times[i]);
    w.CloseSecurity();
    w.CloseDirectory();
    st.PauseTiming();
    w.OpenDirectory(s.h.state.WorkFolder);
    w.OpenSecurity("PTT", 0, 5);
    w.WriteBar(b.Dates[i], b.Times[i], b.Opens[i], b.Highs[i], b.Lows[i], b.Closes[i], b.Volumes[i],
               b.OpenInterest[i]);
    w.CloseDirectory();
    st.ResumeTiming();
  }
}

void BM_PrepareWorkingCopy(benchmark::State& st) {
  Setup& s = Shared();
  for (auto _ : st) {
    st.PauseTiming();
    s.ClearWorkFolderIfAny();
    std::string source = s.h.state.DataFolder, target = s.h.state.WorkFolder;
    CopyFiles(source, target, "*MASTER*");
    st.ResumeTiming();
    if (!PrepareWorkingCopy(s.h.data)) st.SkipWithError("build failed");
  }
}

// The data library calls of one build: read every bar, write them all, seek, cut.
void BM_Floor_CopySecurity(benchmark::State& st) {
  Setup& s = Shared();
  const std::string start = StartDateText(s.h.startDate);
  for (auto _ : st) {
    st.PauseTiming();
    s.ClearWorkFolderIfAny();
    std::string source = s.h.state.DataFolder, target = s.h.state.WorkFolder;
    CopyFiles(source, target, "*MASTER*");
    st.ResumeTiming();
    BarReader r;
    BarWriter w;
    r.OpenDirectory(s.h.state.DataFolder);
    w.OpenDirectory(s.h.state.WorkFolder);
    r.OpenSecurity("PTT", 0, 5);
    w.OpenSecurity("PTT", 0, 5);
    r.ReadAllBars();
    w.WriteBars(r.Dates(), r.Times(), r.Opens(), r.Highs(), r.Lows(), r.Closes(), r.Volumes(),
                r.OpenInterest());
    r.SeekDate(start, 0);
    r.ReadRecord();
    int32_t first = r.RecordDate();
    r.MoveToEnd();
    r.MoveBy(-1);
    r.ReadRecord();
    w.DeleteRange(first, r.RecordDate());
    r.CloseDirectory();
    w.CloseDirectory();
  }
}

BENCHMARK(BM_FeedBar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_WriteBar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveBar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_DeleteBar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareWorkingCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_CopySecurity)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ml
