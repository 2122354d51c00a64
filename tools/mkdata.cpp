// mkdata: writes a sample MetaStock data folder with the program's own writer. The same seed
// gives the same bytes on every platform: prices move by whole ticks drawn from a fixed
// generator, with integer arithmetic only.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bardata/bar_writer.h"
#include "common/runtime_error.h"

namespace {

constexpr const char* kUsage =
    "usage: mkdata FOLDER [--seed N] [--many N]\n"
    "  Writes a sample MetaStock data folder (created when missing; it must not hold\n"
    "  MetaStock data yet): daily PTT, AOT, SET50, weekly SET, 5-minute KBANK and 60-minute\n"
    "  SCB, about two years up to 2024-12-30. --seed N (default 1) varies the prices;\n"
    "  --many N adds N small daily securities S0001... (beyond 255 they go into XMASTER).\n";

// Every number drawn comes from unsigned 64-bit arithmetic, whose wraparound is defined, so a seed
// yields the same sequence on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  // Each call advances the state by a fixed step and scrambles a copy with shifts and
  // multiplications.
  uint64_t Next() { // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // For example, Between(-1, 1) takes Next() % 3, giving 0..2, minus 1. The range must hold at
  // least one value.
  int64_t Between(int64_t lo, int64_t hi) { // lo..hi inclusive
    return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }

 private:
  uint64_t state_;
};

// Gives days since 1970-01-01; tracing (1970, 1, 1) gives 719468 - 719468 = 0. January and
// February count as the end of the previous year, so a leap day falls at the end of a counted
// year.
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// This is the inverse of DaysFromCivil, packed as YYYYMMDD; for example 0 gives 19700101.
int32_t DateFromDays(int64_t z) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp + (mp < 10 ? 3 : -9);
  int64_t y = yoe + era * 400 + (m <= 2);
  return static_cast<int32_t>(y * 10000 + m * 100 + d);
}

// Weekdays from first to last (days since 1970-01-01), oldest first.
std::vector<int32_t> TradingDays(int64_t first, int64_t last) {
  std::vector<int32_t> out;
  for (int64_t z = first; z <= last; ++z) {
    // Day 0 was a Thursday, so (0 + 4) % 7 = 4. Day 2 gives 6 (Saturday) and day 3 gives 0
    // (Sunday), and both are skipped.
    int64_t weekday = (z + 4) % 7; // 0 = Sunday
    if (weekday != 0 && weekday != 6) out.push_back(DateFromDays(z));
  }
  return out;
}

// These are parallel arrays, one entry per bar in each, in the order BarWriter::WriteBars takes
// them.
struct Series {
  std::vector<int32_t> dates, times;
  std::vector<float> opens, highs, lows, closes, volumes, oi;
};

// A random walk in ticks: each bar opens near the last close and moves a few ticks.
class Walk {
 public:
  Walk(Random& random, int64_t startTicks, int64_t step, float tick, int64_t volume)
      : random_(random), price_(startTicks), step_(step), tick_(tick), volume_(volume) {}

  void Bar(Series& s, int32_t date, int32_t time) {
    // Prices are whole ticks until they are scaled by tick_. With step 3, step_/4 is 0, so the
    // open equals the last close. The floors of 10 and 5 keep prices positive.
    int64_t open = std::max<int64_t>(10, price_ + random_.Between(-step_ / 4, step_ / 4));
    int64_t close = std::max<int64_t>(10, open + random_.Between(-step_, step_));
    // The high is at least the larger of open and close, and the low at most the smaller unless
    // the floor of 5 lifts it. Every bar is therefore consistent.
    int64_t high = std::max(open, close) + random_.Between(0, step_ / 2);
    int64_t low = std::max<int64_t>(5, std::min(open, close) - random_.Between(0, step_ / 2));
    price_ = close;
    s.dates.push_back(date);
    s.times.push_back(time);
    // For example, PTT starts at 140 ticks × 0.25 = 35.0.
    s.opens.push_back(static_cast<float>(open) * tick_);
    s.highs.push_back(static_cast<float>(high) * tick_);
    s.lows.push_back(static_cast<float>(low) * tick_);
    s.closes.push_back(static_cast<float>(close) * tick_);
    // A volume of 0, used by the indices, gives 0-volume bars without drawing a number, so no
    // random value is used.
    s.volumes.push_back(volume_ == 0 ? 0.0f : static_cast<float>(random_.Between(1, 40) * volume_));
    s.oi.push_back(0.0f);
  }

 private:
  Random& random_;
  int64_t price_, step_;
  float tick_;
  int64_t volume_;
};

void Write(ml::BarWriter& w, const ml::NewSecurity& security, const Series& s) {
  w.CreateSecurity(security);
  w.WriteBars(s.dates, s.times, s.opens, s.highs, s.lows, s.closes, s.volumes, s.oi);
  w.CloseSecurity();
}

// The session of the Thai exchange: 10:00-12:30 and 14:30-16:30, bars stamped with their start.
std::vector<int32_t> SessionTimes(int minutes) {
  std::vector<int32_t> out;
  for (int start : {10 * 60, 14 * 60 + 30}) {
    int end = start == 600 ? 12 * 60 + 30 : 16 * 60 + 30;
    // Times are HHMMSS; minute 870 gives 14·10000 + 30·100 = 143000. With 60 minutes a day has
    // 100000, 110000, 120000, 143000 and 153000.
    for (int t = start; t < end; t += minutes) out.push_back(t / 60 * 10000 + t % 60 * 100);
  }
  return out;
}

void MakeFolder(const std::string& folder, uint64_t seed, int many) {
  // All securities share one generator, so their order here fixes every price; reordering them
  // changes the output for a seed.
  Random random(seed);
  int64_t last = DaysFromCivil(2024, 12, 30);
  std::vector<int32_t> days = TradingDays(DaysFromCivil(2023, 1, 2), last);
  ml::BarWriter w;
  w.OpenDirectory(folder);

  auto daily = [&](const char* symbol, const char* name, int64_t start, int64_t step, float tick,
                   int64_t volume) {
    Series s;
    Walk walk(random, start, step, tick, volume);
    for (int32_t d : days) walk.Bar(s, d, 0);
    Write(w, {symbol, name, ml::periodicity::kDaily, ml::kNoInterval, 7}, s);
  };
  daily("PTT", "PTT PUBLIC COMPANY LIMITED", 140, 3, 0.25f, 100000);
  daily("AOT", "AIRPORTS OF THAILAND PUBLIC COMPANY LIMITED", 280, 5, 0.25f, 50000);
  daily("SET50", "SET50 INDEX", 100000, 900, 0.01f, 0);

  Series weekly;
  Walk weeklyWalk(random, 160000, 2500, 0.01f, 0);
  for (int32_t d : days)
    if ((DaysFromCivil(d / 10000, d / 100 % 100, d % 100) + 4) % 7 == 5)
      weeklyWalk.Bar(weekly, d, 0);
  Write(w, {"SET", "SET INDEX (WEEKLY)", ml::periodicity::kWeekly, ml::kNoInterval, 7}, weekly);

  auto intraday = [&](const char* symbol, const char* name, int minutes, size_t dayCount,
                      int64_t start, int64_t step) {
    Series s;
    Walk walk(random, start, step, 0.25f, 1000);
    std::vector<int32_t> times = SessionTimes(minutes);
    // The last dayCount trading days are used, or all of them when fewer exist. KBANK gets 120
    // days × 54 five-minute bars.
    for (size_t i = days.size() - std::min(dayCount, days.size()); i < days.size(); ++i)
      for (int32_t t : times) walk.Bar(s, days[i], t);
    Write(w, {symbol, name, ml::periodicity::kIntraday, minutes, 8}, s);
  };
  intraday("KBANK", "KASIKORNBANK PUBLIC COMPANY LIMITED", 5, 120, 520, 2);
  intraday("SCB", "SCB X PUBLIC COMPANY LIMITED", 60, days.size(), 400, 3);

  // The extra securities cover the last 60 trading days.
  std::vector<int32_t> recent(days.end() - std::min<size_t>(60, days.size()), days.end());
  for (int i = 1; i <= many; ++i) {
    char symbol[16];
    std::snprintf(symbol, sizeof symbol, "S%04d", i);
    Series s;
    // The start price is drawn from the shared generator, before the walk draws its own numbers.
    Walk walk(random, random.Between(20, 2000), 4, 0.25f, 100);
    for (int32_t d : recent) walk.Bar(s, d, 0);
    Write(w,
          {symbol, std::string("SAMPLE SECURITY ") + symbol, ml::periodicity::kDaily,
           ml::kNoInterval, 7},
          s);
  }
  w.CloseDirectory();
}

bool ParseNumber(const char* text, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  // end != text rejects an empty argument, and *end == '\0' rejects trailing characters such as
  // "7x".
  return end != text && *end == '\0' && out >= lo && out <= hi;
}

} // namespace

int main(int argc, char** argv) {
  std::string folder;
  long long seed = 1, many = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A flag without a following value falls through to the unexpected-argument branch, since it
    // begins with '-'.
    if ((arg == "--seed" || arg == "--many") && i + 1 < argc) {
      long long& target = arg == "--seed" ? seed : many;
      if (!ParseNumber(argv[++i], 0, arg == "--seed" ? 0x7FFFFFFFFFFFFFFFll : 60000, target)) {
        std::fprintf(stderr, "mkdata: %s needs a whole number\n%s", arg.c_str(), kUsage);
        return 2;
      }
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (folder.empty() && !arg.empty() && arg[0] != '-') {
      // Only the first argument not starting with '-' is taken as the folder; a second is
      // rejected.
      folder = arg;
    } else {
      std::fprintf(stderr, "mkdata: unexpected argument \"%s\"\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (folder.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    // The argument's bytes are taken as UTF-8 for the path, so non-ASCII folder names are read the
    // same way on every platform.
    std::filesystem::path path(std::u8string(folder.begin(), folder.end()));
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
      std::fprintf(stderr, "mkdata: cannot create the folder %s: %s\n", folder.c_str(),
                   ec.message().c_str());
      return 1;
    }
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      std::string name = entry.path().filename().string();
      // Names are compared in upper case, so "master" and "Master" are caught too.
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name == "MASTER" || name == "XMASTER") {
        std::fprintf(stderr, "mkdata: the folder %s holds MetaStock data already\n",
                     folder.c_str());
        return 1;
      }
    }
    MakeFolder(folder, static_cast<uint64_t>(seed), static_cast<int>(many));
  } catch (const ml::RuntimeError& e) {
    std::fprintf(stderr, "mkdata: %d %s\n", e.Number(), e.Description().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkdata: %s\n", e.what());
    return 1;
  }
  // Exit codes: 0 on success, 2 for a usage error, 1 for a failure while writing.
  return 0;
}
