// The data library against floors measured in the same run: each floor makes exactly the bare
// system calls that move the bytes the operation must move (open, read or write, cut, close),
// from the same starting state as the operation, into buffers kept across runs, without decoding
// or checking.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bardata/bar_reader.h"
#include "bardata/bar_writer.h"
#include "bardata/metastock_format.h"
#include "floor_index.h"
#include "floor_io.h"

namespace {
namespace fs = std::filesystem;

constexpr int kBars = 65000;
constexpr int kSecurities = 2846;

// A scratch folder of this run's own.
const fs::path& RunFolder() {
  static const fs::path folder =
      fs::temp_directory_path() /
      ("ml-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  return folder;
}

fs::path Scratch(const std::string& name) {
  fs::path p = RunFolder() / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Untimed set-up reads.
std::vector<uint8_t> ReadFile(const fs::path& path) {
  floorio::Handle file = floorio::Open(path, floorio::kRead);
  std::vector<uint8_t> out(static_cast<size_t>(floorio::Size(file)));
  if (floorio::ReadAt(file, out.data(), out.size(), 0) != out.size()) std::abort();
  floorio::Close(file);
  return out;
}

// Writes bytes at offset into a file, created when missing and emptied first when truncate is
// set.
void WriteFile(const fs::path& path, const uint8_t* data, size_t size, uint64_t offset = 0,
               bool truncate = true) {
  floorio::Handle file = floorio::Open(path, truncate ? floorio::kCreateEmpty : floorio::kCreate);
  floorio::WriteAt(file, data, size, offset);
  floorio::Close(file);
}

void Sync(const fs::path& path) {
  floorio::Handle file = floorio::Open(path, floorio::kUpdate);
  floorio::Sync(file);
  floorio::Close(file);
}

struct Series {
  std::vector<int32_t> dates, times;
  std::vector<float> opens, highs, lows, closes, volumes, oi;
};

// 65,000 one-minute bars: 500 minutes a day on consecutive valid dates.
Series MakeSeries() {
  Series s;
  int day = 0;
  for (int i = 0; i < kBars; ++i) {
    if (i % 500 == 0) ++day;
    int32_t date = 20000101 + (day / 336) * 10000 + (day / 28 % 12) * 100 + day % 28;
    int minute = 9 * 60 + i % 500;
    s.dates.push_back(date);
    s.times.push_back(minute / 60 * 10000 + minute % 60 * 100);
    float p = 100.0f + static_cast<float>(i % 977) * 0.25f;
    s.opens.push_back(p);
    s.highs.push_back(p + 1);
    s.lows.push_back(p - 1);
    s.closes.push_back(p + 0.5f);
    s.volumes.push_back(static_cast<float>(i % 5000));
    s.oi.push_back(0);
  }
  return s;
}

// A folder with one 8-field intraday security of 65,000 bars.
fs::path BigFolder(const std::string& name) {
  static const Series series = MakeSeries();
  fs::path dir = Scratch(name);
  ml::BarWriter w;
  w.OpenDirectory(dir.string());
  w.CreateSecurity({"BIG", "Sixty-five thousand bars", ml::periodicity::kIntraday, 1, 8});
  w.WriteBars(series.dates, series.times, series.opens, series.highs, series.lows, series.closes,
              series.volumes, series.oi);
  return dir;
}

// A folder of 2,846 securities without bars (255 in MASTER, the rest in XMASTER), its index
// built in memory and written once.
fs::path ManyFolder() {
  static fs::path dir;
  if (!dir.empty()) return dir;
  dir = Scratch("many");
  ml::ms::FolderIndex index;
  for (int i = 0; i < kSecurities; ++i)
    ml::ms::AddSecurity(index, {"S" + std::to_string(i), "Security " + std::to_string(i),
                                ml::periodicity::kDaily, ml::kNoInterval, 7});
  WriteFile(dir / "MASTER", index.master.data(), index.master.size());
  WriteFile(dir / "EMASTER", index.emaster.data(), index.emaster.size());
  WriteFile(dir / "XMASTER", index.xmaster.data(), index.xmaster.size());
  return dir;
}

void BM_ListSecurities(benchmark::State& state) {
  std::string dir = ManyFolder().string();
  for (auto _ : state) {
    ml::BarReader r;
    r.OpenDirectory(dir);
    size_t symbols = 0;
    while (r.EntriesLeft() > 0) {
      r.NextEntry();
      symbols += r.Symbol().size() + static_cast<size_t>(r.Interval() + 1);
      r.CloseSecurity();
    }
    r.CloseDirectory();
    benchmark::DoNotOptimize(symbols);
  }
}
BENCHMARK(BM_ListSecurities);

void BM_ListSecuritiesFloor(benchmark::State& state) {
  fs::path dir = ManyFolder();
  floorio::Kept kept;
  for (auto _ : state) {
    int slot = 0;
    for (const char* name : {"MASTER", "EMASTER", "XMASTER"})
      benchmark::DoNotOptimize(kept.Read(slot++, dir / name));
  }
}
BENCHMARK(BM_ListSecuritiesFloor);

void BM_LoadBars(benchmark::State& state) {
  std::string dir = BigFolder("load").string();
  for (auto _ : state) {
    ml::BarReader r;
    r.OpenDirectory(dir);
    r.OpenSecurity("BIG", ml::periodicity::kIntraday, 1);
    r.ReadAllBars();
    benchmark::DoNotOptimize(r.Closes().data());
    r.CloseSecurity();
    r.CloseDirectory();
  }
}
BENCHMARK(BM_LoadBars)->Unit(benchmark::kMicrosecond);

void BM_LoadBarsFloor(benchmark::State& state) {
  fs::path dir = BigFolder("loadfloor");
  floorio::Kept kept;
  for (auto _ : state) {
    int slot = 0;
    for (const char* name : {"MASTER", "EMASTER", "F1.DAT"})
      benchmark::DoNotOptimize(kept.Read(slot++, dir / name));
  }
}
BENCHMARK(BM_LoadBarsFloor)->Unit(benchmark::kMicrosecond);

void BM_WriteBars(benchmark::State& state) {
  static const Series s = MakeSeries();
  fs::path dir = BigFolder("write");
  std::vector<uint8_t> header(32, 0);
  header[2] = 1;
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(dir / "F1.DAT", header.data(), header.size()); // no bars again
    state.ResumeTiming();
    ml::BarWriter w;
    w.OpenDirectory(dir.string());
    w.OpenSecurity("BIG", ml::periodicity::kIntraday, 1);
    w.WriteBars(s.dates, s.times, s.opens, s.highs, s.lows, s.closes, s.volumes, s.oi);
    w.CloseSecurity();
    w.CloseDirectory();
  }
}
BENCHMARK(BM_WriteBars)->Unit(benchmark::kMicrosecond);

// From the same emptied data file as the writer: the index files read, the header read, the
// records and the header's count written, the index records written.
void BM_WriteBarsFloor(benchmark::State& state) {
  fs::path dir = BigFolder("writefloor");
  std::vector<uint8_t> data = ReadFile(dir / "F1.DAT");
  floorio::IndexFloor index(dir);
  std::vector<uint8_t> header(32, 0);
  header[2] = 1;
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(dir / "F1.DAT", header.data(), header.size()); // no bars again
    state.ResumeTiming();
    index.Read();
    floorio::Handle file = floorio::Open(dir / "F1.DAT", floorio::kUpdate);
    uint8_t head[64];
    if (floorio::ReadAt(file, head, 64, 0) != 32) std::abort();
    floorio::WriteAt(file, data.data() + 32, data.size() - 32, 32);
    floorio::WriteAt(file, data.data() + 2, 2, 2);
    floorio::Close(file);
    index.WriteRecords();
  }
}
BENCHMARK(BM_WriteBarsFloor)->Unit(benchmark::kMicrosecond);

// What the feed loop pays per bar: open the folder and the security, append, close.
void BM_AppendBar(benchmark::State& state) {
  fs::path dir = BigFolder("append");
  ml::BarWriter w;
  w.OpenDirectory(dir.string());
  w.OpenSecurity("BIG", ml::periodicity::kIntraday, 1);
  w.DeleteRange(20000101, 20991231);
  w.CloseDirectory();
  int i = 0, day = 0;
  auto dateOf = [](int d) { return 20000101 + d / 336 * 10000 + d / 28 % 12 * 100 + d % 28; };
  int32_t date = dateOf(0);
  for (auto _ : state) {
    ml::BarWriter feed;
    feed.OpenDirectory(dir.string());
    feed.OpenSecurity("BIG", ml::periodicity::kIntraday, 1);
    feed.WriteBar(date, (i % 1440) / 60 * 10000 + (i % 1440) % 60 * 100, 1, 2, 0.5f, 1.5f, 10, 0);
    feed.CloseSecurity();
    feed.CloseDirectory();
    if (++i % 1440 == 0) date = dateOf(++day);
    if (i >= 60000) { // keep below the bar limit
      state.PauseTiming();
      ml::BarWriter reset;
      reset.OpenDirectory(dir.string());
      reset.OpenSecurity("BIG", ml::periodicity::kIntraday, 1);
      reset.DeleteRange(20000101, 20991231);
      i = day = 0;
      date = dateOf(0);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_AppendBar)->Unit(benchmark::kMicrosecond);

// From the same start as the writer (the bars cut away, then appended one by one): the index
// files read, the header and the first and last records read, a record written after the last
// (the file grows) and the header's count, the index records written.
void BM_AppendBarFloor(benchmark::State& state) {
  fs::path dir = BigFolder("appendfloor");
  floorio::IndexFloor index(dir);
  auto empty = [&] {
    uint8_t header[32] = {0, 0, 1, 0};
    WriteFile(dir / "F1.DAT", header, 32);
  };
  empty();
  uint8_t head[64], last[32], record[32] = {};
  size_t count = 0;
  for (auto _ : state) {
    index.Read();
    floorio::Handle file = floorio::Open(dir / "F1.DAT", floorio::kUpdate);
    if (floorio::ReadAt(file, head, 64, 0) < 32) std::abort();
    count = static_cast<size_t>(head[2] | (head[3] << 8)) - 1;
    if (count > 0 && floorio::ReadAt(file, last, 32, count * 32) != 32) std::abort();
    record[0] = static_cast<uint8_t>(count);
    auto records = static_cast<uint16_t>(count + 2);
    floorio::WriteAt(file, record, 32, (count + 1) * 32);
    floorio::WriteAt(file, &records, 2, 2);
    floorio::Close(file);
    index.WriteRecords();
    if (count + 1 >= 60000) { // as the writer's run starts again below the bar limit
      state.PauseTiming();
      empty();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_AppendBarFloor)->Unit(benchmark::kMicrosecond);

// The security of 65,000 bars again, as the working copy's build leaves it before its cut: written
// whole by the writer into an emptied data file.
void Refill(const fs::path& dir) {
  static const Series s = MakeSeries();
  uint8_t header[32] = {0, 0, 1, 0};
  WriteFile(dir / "F1.DAT", header, 32);
  ml::BarWriter w;
  w.OpenDirectory(dir.string());
  w.OpenSecurity("BIG", ml::periodicity::kIntraday, 1);
  w.WriteBars(s.dates, s.times, s.opens, s.highs, s.lows, s.closes, s.volumes, s.oi);
  Sync(dir / "F1.DAT");
}

// Cutting a series as the working copy does: from a date to the last bar.
void BM_DeleteRange(benchmark::State& state) {
  fs::path dir = BigFolder("delete");
  for (auto _ : state) {
    state.PauseTiming();
    Refill(dir);
    state.ResumeTiming();
    ml::BarWriter w;
    w.OpenDirectory(dir.string());
    w.OpenSecurity("BIG", ml::periodicity::kIntraday, 1);
    w.DeleteRange(20000301, 20991231);
    w.CloseSecurity();
    w.CloseDirectory();
  }
}
BENCHMARK(BM_DeleteRange)->Unit(benchmark::kMicrosecond);

// Cutting the bars from a date on needs the header, the records a binary search for the cut
// reads, a new header count, a shorter file and the index records.
void BM_DeleteRangeFloor(benchmark::State& state) {
  fs::path dir = BigFolder("deletefloor");
  floorio::IndexFloor index(dir);
  for (auto _ : state) {
    state.PauseTiming();
    Refill(dir);
    state.ResumeTiming();
    index.Read();
    floorio::Handle file = floorio::Open(dir / "F1.DAT", floorio::kUpdate);
    uint8_t header[64], record[32];
    if (floorio::ReadAt(file, header, 64, 0) != 64) std::abort();
    for (size_t lo = 0, hi = kBars; hi - lo > 1;) { // the bars before 2000-03-01 stay: 27,500
      size_t mid = lo + (hi - lo) / 2;
      if (floorio::ReadAt(file, record, 32, (mid + 1) * 32) != 32) std::abort();
      (mid < 27500 ? lo : hi) = mid;
    }
    floorio::WriteAt(file, header, 4, 0);
    floorio::Truncate(file, 32 * (27500 + 1));
    floorio::Close(file);
    index.WriteRecords();
  }
}
BENCHMARK(BM_DeleteRangeFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  using ml::ms::DecodeUnit;
  const char* unit = ml::ms::HasDecodeUnit(DecodeUnit::kAvx512) ? "AVX-512"
                     : ml::ms::HasDecodeUnit(DecodeUnit::kAvx2) ? "AVX2"
                     : ml::ms::HasDecodeUnit(DecodeUnit::kSse2) ? "SSE2"
                                                                : "scalar";
  std::fprintf(stderr, "Decoding with %s.\n", unit);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(RunFolder());
  return 0;
}
