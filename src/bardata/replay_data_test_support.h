#pragma once
// Helpers for tests of the bar data operations: MetaStock folders written with the data
// library's writer, generated bar series, and a ReplayData wired to fakes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bardata/bar_reader.h"
#include "bardata/bar_writer.h"
#include "bardata/period_rule.h"
#include "bardata/replay_data.h"
#include "bardata/security_list.h"
#include "bardata/views_test_support.h"
#include "common/ports_test_support.h"

namespace ml::test {

struct TestSecurity {
  std::string symbol;
  int32_t periodicity = periodicity::kDaily;
  int32_t interval = kNoInterval;
  BarSeries bars;
};

inline int32_t NextDay(int32_t date) {
  int y = date / 10000, m = date / 100 % 100, d = date % 100;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int dim = (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) ? 29 : kDays[m - 1];
  if (++d > dim) {
    d = 1;
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  return y * 10000 + m * 100 + d;
}

inline void AddBar(BarSeries& s, int32_t date, int32_t time, float close) {
  s.Dates.push_back(date);
  s.Times.push_back(time);
  s.Opens.push_back(close - 0.5f);
  s.Highs.push_back(close + 1.0f);
  s.Lows.push_back(close - 1.0f);
  s.Closes.push_back(close);
  s.Volumes.push_back(1000.0f + static_cast<float>(s.Dates.size()));
  s.OpenInterest.push_back(0.0f);
}

// count daily bars, one per calendar day from first.
inline BarSeries DailySeries(int32_t count, int32_t first = 20050103) {
  BarSeries s;
  int32_t date = first;
  for (int32_t i = 0; i < count; ++i, date = NextDay(date)) {
    AddBar(s, date, 0, 100.0f + static_cast<float>(i % 97) * 0.25f);
  }
  return s;
}

// count intraday bars of minutes each, perDay bars a day from 09:00 on, days from first.
inline BarSeries IntradaySeries(int32_t count, int32_t minutes, int32_t perDay = 60,
                                int32_t first = 20070102) {
  BarSeries s;
  int32_t date = first;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0 && i % perDay == 0) date = NextDay(date);
    int32_t t = 9 * 60 + (i % perDay) * minutes;
    AddBar(s, date, (t / 60) * 10000 + (t % 60) * 100, 50.0f + static_cast<float>(i % 89) * 0.5f);
  }
  return s;
}

// A MetaStock folder at folder (created when missing) holding the securities, in this order.
inline void WriteFolder(const std::filesystem::path& folder,
                        const std::vector<TestSecurity>& securities) {
  std::filesystem::create_directories(folder);
  BarWriter writer;
  writer.OpenDirectory(folder.string());
  for (const TestSecurity& t : securities) {
    NewSecurity n;
    n.Symbol = t.symbol;
    n.Name = t.symbol;
    n.Periodicity = t.periodicity;
    n.Interval = t.interval;
    n.FieldCount = t.periodicity == periodicity::kIntraday ? 8 : 7;
    writer.CreateSecurity(n);
    const BarSeries& b = t.bars;
    if (!b.Dates.empty()) {
      writer.WriteBars(b.Dates, b.Times, b.Opens, b.Highs, b.Lows, b.Closes, b.Volumes,
                       b.OpenInterest);
    }
    writer.CloseSecurity();
  }
  writer.CloseDirectory();
}

// Every bar of symbol in folder, opened with periodicity and interval.
inline BarSeries ReadSecurity(const std::string& folder, const std::string& symbol,
                              int32_t periodicity, int32_t interval) {
  BarReader reader;
  reader.OpenDirectory(folder);
  reader.OpenSecurity(symbol, periodicity, interval);
  reader.ReadAllBars();
  return BarSeries{reader.Dates(), reader.Times(),  reader.Opens(),   reader.Highs(),
                   reader.Lows(),  reader.Closes(), reader.Volumes(), reader.OpenInterest()};
}

// Bars first to last (both included) of s; empty when last < first.
inline BarSeries Slice(const BarSeries& s, int32_t first, int32_t last) {
  BarSeries out;
  for (int32_t i = first; i <= last; ++i) {
    out.Dates.push_back(s.Dates[i]);
    out.Times.push_back(s.Times[i]);
    out.Opens.push_back(s.Opens[i]);
    out.Highs.push_back(s.Highs[i]);
    out.Lows.push_back(s.Lows[i]);
    out.Closes.push_back(s.Closes[i]);
    out.Volumes.push_back(s.Volumes[i]);
    out.OpenInterest.push_back(s.OpenInterest[i]);
  }
  return out;
}

inline bool SameBars(const BarSeries& a, const BarSeries& b) {
  return a.Dates == b.Dates && a.Times == b.Times && a.Opens == b.Opens && a.Highs == b.Highs &&
         a.Lows == b.Lows && a.Closes == b.Closes && a.Volumes == b.Volumes &&
         a.OpenInterest == b.OpenInterest;
}

// The content of every file under folder, by relative path, leaving out the subfolder skip:
// what "unchanged" is checked with.
inline std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder,
                                                         const std::string& skip = "") {
  std::map<std::string, std::string> out;
  for (auto it = std::filesystem::recursive_directory_iterator(folder);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const auto& e = *it;
    if (!skip.empty() && e.is_directory() && e.path().filename() == skip) {
      it.disable_recursion_pending();
      continue;
    }
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[std::filesystem::relative(e.path(), folder).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// The shared records, the setup window's views and the ports, all fakes. The security list's
// click does what the setup window does: the entry becomes the symbol, its code the period.
struct Harness {
  BarSeries bars;
  ReplayState state;
  FakeSecurityList list;
  FakePeriodBox period;
  FakeStartDate startDate;
  FakeFolderBox folderBox;
  FakeDialogs dialogs;
  FakeSettingsStore settings;
  ReplayData data{bars, state, list, period, startDate, folderBox, dialogs, settings};

  Harness() {
    list.onClick = [this](int index, const std::string& text) {
      state.Symbol = text;
      NormalizeSymbol(state.Symbol);
      if (state.PeriodCodes.size() > 1) period.text = state.PeriodCodes[index];
    };
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;
};

} // namespace ml::test
