// The data library against floors measured in the same run: each floor makes the bare system
// calls that move the same bytes (open, read or write, close), without decoding or checking.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bardata/bar_reader.h"
#include "bardata/bar_writer.h"
#include "bardata/metastock_format.h"

namespace {
namespace fs = std::filesystem;

constexpr int kBars = 65000;
constexpr int kSecurities = 2846;

fs::path Scratch(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("ml-bench-" + std::to_string(::getpid())) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::vector<uint8_t> out;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return out;
  off_t size = ::lseek(fd, 0, SEEK_END);
  out.resize(static_cast<size_t>(size));
  if (::pread(fd, out.data(), out.size(), 0) != size) out.clear();
  ::close(fd);
  return out;
}

void WriteFile(const fs::path& path, const uint8_t* data, size_t size, off_t offset = 0,
               bool truncate = true) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | (truncate ? O_TRUNC : 0), 0644);
  if (fd < 0 || ::pwrite(fd, data, size, offset) != static_cast<ssize_t>(size)) std::abort();
  ::close(fd);
}

// Written to the disk, so that a timed cut of the file does not also drop its unwritten pages.
void Sync(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0 || ::fdatasync(fd) != 0) std::abort();
  ::close(fd);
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
  for (auto _ : state) {
    for (const char* name : {"MASTER", "EMASTER", "XMASTER"})
      benchmark::DoNotOptimize(ReadFile(dir / name).size());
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
  for (auto _ : state) {
    for (const char* name : {"MASTER", "EMASTER", "F1.DAT"})
      benchmark::DoNotOptimize(ReadFile(dir / name).size());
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

void BM_WriteBarsFloor(benchmark::State& state) {
  fs::path dir = BigFolder("writefloor");
  std::vector<uint8_t> data = ReadFile(dir / "F1.DAT");
  std::vector<uint8_t> master = ReadFile(dir / "MASTER"), emaster = ReadFile(dir / "EMASTER");
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadFile(dir / "MASTER").size());
    benchmark::DoNotOptimize(ReadFile(dir / "EMASTER").size());
    WriteFile(dir / "F1.DAT", data.data(), data.size());
    WriteFile(dir / "MASTER", master.data() + 53, 53, 53, false);
    WriteFile(dir / "EMASTER", emaster.data() + 192, 192, 192, false);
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

void BM_AppendBarFloor(benchmark::State& state) {
  fs::path dir = BigFolder("appendfloor");
  uint8_t record[32] = {}, header[32];
  std::vector<uint8_t> master = ReadFile(dir / "MASTER"), emaster = ReadFile(dir / "EMASTER");
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadFile(dir / "MASTER").size());
    benchmark::DoNotOptimize(ReadFile(dir / "EMASTER").size());
    int fd = ::open((dir / "F1.DAT").c_str(), O_RDWR);
    if (::pread(fd, header, 32, 0) != 32) std::abort();
    if (::pread(fd, record, 32, 32 * 1000) != 32) std::abort();
    if (::pwrite(fd, record, 32, 32 * 1000) != 32) std::abort();
    if (::pwrite(fd, header, 4, 0) != 4) std::abort();
    ::close(fd);
    WriteFile(dir / "MASTER", master.data() + 53, 53, 53, false);
    WriteFile(dir / "EMASTER", emaster.data() + 192, 192, 192, false);
  }
}
BENCHMARK(BM_AppendBarFloor)->Unit(benchmark::kMicrosecond);

// Cutting a series as the working copy does: from a date to the last bar.
void BM_DeleteRange(benchmark::State& state) {
  fs::path dir = BigFolder("delete");
  std::vector<uint8_t> full = ReadFile(dir / "F1.DAT");
  std::vector<uint8_t> master = ReadFile(dir / "MASTER"), emaster = ReadFile(dir / "EMASTER");
  for (auto _ : state) {
    state.PauseTiming(); // the security of 65,000 bars again, its index too
    WriteFile(dir / "F1.DAT", full.data(), full.size());
    WriteFile(dir / "MASTER", master.data(), master.size());
    WriteFile(dir / "EMASTER", emaster.data(), emaster.size());
    Sync(dir / "F1.DAT");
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
  std::vector<uint8_t> full = ReadFile(dir / "F1.DAT");
  std::vector<uint8_t> master = ReadFile(dir / "MASTER"), emaster = ReadFile(dir / "EMASTER");
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(dir / "F1.DAT", full.data(), full.size());
    Sync(dir / "F1.DAT");
    state.ResumeTiming();
    benchmark::DoNotOptimize(ReadFile(dir / "MASTER").size());
    benchmark::DoNotOptimize(ReadFile(dir / "EMASTER").size());
    int fd = ::open((dir / "F1.DAT").c_str(), O_RDWR);
    uint8_t header[64], record[32];
    if (::pread(fd, header, 64, 0) != 64) std::abort();
    for (size_t lo = 0, hi = kBars; hi - lo > 1;) { // the bars before 2000-03-01 stay: 27,500
      size_t mid = lo + (hi - lo) / 2;
      if (::pread(fd, record, 32, static_cast<off_t>((mid + 1) * 32)) != 32) std::abort();
      (mid < 27500 ? lo : hi) = mid;
    }
    if (::pwrite(fd, header, 4, 0) != 4 || ::ftruncate(fd, 32 * (27500 + 1)) != 0) std::abort();
    ::close(fd);
    WriteFile(dir / "MASTER", master.data() + 53, 53, 53, false);
    WriteFile(dir / "EMASTER", emaster.data() + 192, 192, 192, false);
  }
}
BENCHMARK(BM_DeleteRangeFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(fs::temp_directory_path() / ("ml-bench-" + std::to_string(::getpid())));
  return 0;
}
