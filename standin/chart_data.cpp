/*
 * Reads a MetaStock folder through ml::BarReader into plain values. ListSecurities walks the
 * folder's index entries, and LoadBars copies one security's per-field arrays into Bar records.
 * FindSecurity and PeriodText work only on entries already listed. Each call builds a reader of
 * its own, so nothing is kept between calls.
 */
#include "chart_data.h"

#include <algorithm>

#include "bardata/bar_reader.h"

namespace standin {

namespace {

// Strips leading and trailing spaces and tabs and upper-cases ASCII letters only, so " msft\t"
// becomes "MSFT". A text of nothing but blanks gives an empty string.
std::string TrimUpper(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  std::string out = text.substr(first, last - first + 1);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return out;
}

} // namespace

std::vector<SecurityEntry> ListSecurities(const std::string& folder) {
  ml::BarReader reader;
  reader.OpenDirectory(folder);
  std::vector<SecurityEntry> entries;
  // Each pass moves the reader to the next entry before reading it, so the loop ends once
  // EntriesLeft reaches 0.
  while (reader.EntriesLeft() > 0) {
    reader.NextEntry();
    const ml::SecurityInfo& info = reader.Entry();
    entries.push_back({info.Symbol, info.Name, info.Periodicity, info.Interval});
  }
  reader.CloseDirectory();
  return entries;
}

std::vector<ml::Bar> LoadBars(const std::string& folder, const SecurityEntry& security) {
  ml::BarReader reader;
  reader.OpenDirectory(folder);
  reader.OpenSecurity(security.symbol, security.periodicity, security.interval);
  // A security listed in the index whose data file is not there yet (the simulator copies the
  // index into its working folder before it writes the bars) simply has no bars.
  if (reader.BarCount() == 0) return {};
  reader.ReadAllBars();
  // The reader holds one array per field. The count is taken from Dates, and bar i joins element i
  // of every array.
  std::vector<ml::Bar> bars(reader.Dates().size());
  for (size_t i = 0; i < bars.size(); ++i) {
    bars[i] = {reader.Dates()[i],   reader.Times()[i],       reader.Opens()[i],
               reader.Highs()[i],   reader.Lows()[i],        reader.Closes()[i],
               reader.Volumes()[i], reader.OpenInterest()[i]};
  }
  reader.CloseSecurity();
  reader.CloseDirectory();
  return bars;
}

const SecurityEntry* FindSecurity(const std::vector<SecurityEntry>& entries,
                                  const std::string& symbol) {
  std::string wanted = TrimUpper(symbol);
  // A blank symbol matches nothing, not even an entry whose own symbol is blank.
  if (wanted.empty()) return nullptr;
  for (const auto& entry : entries) {
    if (TrimUpper(entry.symbol) == wanted) return &entry;
  }
  return nullptr;
}

std::string PeriodText(const SecurityEntry& security) {
  switch (security.periodicity) {
    case ml::periodicity::kWeekly:
      return "Weekly";
    case ml::periodicity::kMonthly:
      return "Monthly";
    case ml::periodicity::kIntraday:
      // An intraday interval of 0 or less is treated as tick data. Any periodicity value not
      // listed here falls through to Daily.
      return security.interval <= 0 ? "Tick" : std::to_string(security.interval) + " min";
    default:
      return "Daily";
  }
}

} // namespace standin
