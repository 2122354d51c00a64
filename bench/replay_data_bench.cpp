// The replay's steps (FeedBar, RemoveBar, RemoveBars) and one working-copy build
// (PrepareWorkingCopy) on a 5-minute security of 65,000 bars whose working copy holds all but its
// last thousand bars. Each step runs next to a floor of bare system calls (open, read, write,
// truncate, close) that moves the bytes the step must move: the working folder's index files
// read, the data file's header and end changed, the index records of the security written. The
// thirty-bar step back deletes one bar per call of the data library, so its floor removes thirty
// bars one at a time. The build runs next to the data library calls it is made of.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bardata/bar_reader.h"
#include "bardata/bar_stepping.h"
#include "bardata/bar_writer.h"
#include "bardata/replay_data_test_support.h"
#include "bardata/working_copy.h"
#include "common/test_support.h"
#include "floor_index.h"
#include "floor_io.h"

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

void BM_RemoveBars(benchmark::State& st) {
  Setup& s = Shared();
  for (auto _ : st) {
    s.h.state.CurrentBar = RemoveBars(s.h.data, s.h.state.CurrentBar, s.h.state.Symbol);
    st.PauseTiming();
    s.h.state.CurrentBar = FeedBars(s.h.data, s.h.state.CurrentBar, s.h.state.Symbol);
    st.ResumeTiming();
  }
}

// Bare system calls on the working copy's files.
struct Files {
  std::filesystem::path folder;
  floorio::IndexFloor index;
  explicit Files(const std::string& work) : folder(work), index(folder) {}

  // The data file's header and its last record read; returns the bar count.
  static size_t ReadEnd(floorio::Handle file, uint8_t* header, uint8_t* last) {
    if (floorio::ReadAt(file, header, 64, 0) != 64) std::abort();
    size_t count = static_cast<size_t>(header[2] | (header[3] << 8)) - 1;
    if (floorio::ReadAt(file, last, 32, count * 32) != 32) std::abort();
    return count;
  }
  // One bar appended: the record at the end and the header's count.
  void Append() const {
    uint8_t header[64], last[32];
    floorio::Handle file = floorio::Open(folder / "F1.DAT", floorio::kUpdate);
    size_t count = ReadEnd(file, header, last);
    floorio::WriteAt(file, last, 32, (count + 1) * 32);
    auto records = static_cast<uint16_t>(count + 2);
    floorio::WriteAt(file, &records, 2, 2);
    floorio::Close(file);
    index.WriteRecords();
  }
  // The last bar removed: the header's count and a shorter file, and the new last bar read for
  // the index's last date.
  void RemoveLast() const {
    uint8_t header[64], last[32];
    floorio::Handle file = floorio::Open(folder / "F1.DAT", floorio::kUpdate);
    size_t count = ReadEnd(file, header, last);
    if (floorio::ReadAt(file, last, 32, (count - 1) * 32) != 32) std::abort();
    auto records = static_cast<uint16_t>(count);
    floorio::WriteAt(file, &records, 2, 2);
    floorio::Truncate(file, count * 32);
    floorio::Close(file);
    index.WriteRecords();
  }
};

// A floor: the index files read and step timed, undo putting the working copy back untimed.
template <class Step, class Undo>
void RunFloor(benchmark::State& st, Step step, Undo undo) {
  Files files(Shared().h.state.WorkFolder);
  for (auto _ : st) {
    files.index.Read();
    step(files);
    st.PauseTiming();
    undo(files);
    st.ResumeTiming();
  }
}

void BM_FeedBarFloor(benchmark::State& st) {
  RunFloor(
      st, [](const Files& f) { f.Append(); }, [](const Files& f) { f.RemoveLast(); });
}

void BM_RemoveBarFloor(benchmark::State& st) {
  RunFloor(
      st, [](const Files& f) { f.RemoveLast(); }, [](const Files& f) { f.Append(); });
}

void BM_RemoveBarsFloor(benchmark::State& st) {
  RunFloor(
      st,
      [](const Files& f) {
        for (int k = 0; k < 30; ++k) f.RemoveLast();
      },
      [](const Files& f) {
        for (int k = 0; k < 30; ++k) f.Append();
      });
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
BENCHMARK(BM_FeedBarFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveBar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveBarFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveBars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveBarsFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareWorkingCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_CopySecurity)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ml
