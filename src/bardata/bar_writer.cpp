/*
 * Changes the bars of one security in a MetaStock folder by reading and writing only the byte
 * ranges of the data and index files that a change touches. Most public calls try a fast path
 * first: OpenEnds opens the data file, and when its state is trusted (known in order), the code
 * appends, replaces or cuts records in place. Otherwise the file is loaded whole, put into reader
 * order, changed, and written back through StoreAll and StoreRecords. Every write ends with
 * KnowInOrder on the file's new stamp and with WriteIndex, which rewrites only the security's own
 * MASTER, EMASTER or XMASTER record.
 */
#include "bardata/bar_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>

#include "bardata/bar_writer_state.h"
#include "bardata/file_io.h"
#include "bardata/metastock_folder.h"
#include "common/runtime_error.h"

namespace ml {
namespace fs = std::filesystem;

namespace {

// Tests a name without regard to ASCII case: the three index names, or "F" followed by digits and
// ".DAT" or ".MWD". For example, "f12.dat" becomes "F12.DAT", its digits are "12" and it is
// accepted; "F.DAT" is refused for having no digits.
bool IsMetaStockFileName(const std::string& name) {
  std::string up;
  for (char c : name) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (up == "MASTER" || up == "EMASTER" || up == "XMASTER") return true;
  if (up.size() < 6 || up[0] != 'F') return false;
  std::string ext = up.substr(up.size() - 4);
  if (ext != ".DAT" && ext != ".MWD") return false;
  std::string digits = up.substr(1, up.size() - 5);
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only what the deletes and tests of existence look at: the date and time of a record, read
// as the reader reads them.
Bar DateAndTime(const uint8_t* record, const ms::Layout& layout) {
  Bar bar;
  bar.Date = ms::DateFromCyymmdd(ms::FloatFromMbf(record + layout.offset[ms::kDate]));
  if (layout.offset[ms::kTime] >= 0) {
    float t = ms::FloatFromMbf(record + layout.offset[ms::kTime]);
    // A time is taken only when it is a whole number from 0 to 1e7. For example, 93000.0 gives
    // 93000, while 930.5 truncates to 930, fails the equality test and reads as 0; negative or
    // larger values also give 0.
    auto whole = static_cast<int32_t>(t >= 0.0f && t <= 1.0e7f ? t : 0.0f);
    bar.Time = static_cast<float>(whole) == t ? whole : 0; // as the reader reads it
  }
  return bar;
}

} // namespace

using Key = bar_writer_detail::Key;
using bar_writer_detail::Given;

// Returns no bars when the data file cannot be read. Only the record count taken from the header
// and the file size is decoded, so a partial record at the end is never seen.
std::vector<Bar> BarWriter::State::LoadAll(bool& inOrder) {
  const ms::IndexEntry& entry = Entry();
  fs::path path = DataFile();
  std::vector<uint8_t> bytes;
  inOrder = true;
  if (!fileio::ReadAll(path, bytes)) return {};
  int32_t count = ms::BarsHeldOf(bytes.data(), bytes.size(), entry.layout, fileio::Text(path));
  return InReaderOrder(DecodeAll(bytes, count), inOrder);
}

// OrderBars returns true only when the stored order differs from the reader's, and fills keep with
// the indices of the bars to keep, in order. inOrder then reports false, which makes later writers
// rewrite the file from its first record.
std::vector<Bar> BarWriter::State::InReaderOrder(std::vector<Bar> bars, bool& inOrder) {
  inOrder = true;
  std::vector<int32_t> dates(bars.size()), times(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    dates[i] = bars[i].Date;
    times[i] = bars[i].Time;
  }
  std::vector<uint32_t> keep;
  if (ms::OrderBars(dates.data(), times.data(), bars.size(), Intraday(), keep)) {
    inOrder = false;
    std::vector<Bar> kept;
    // The spare slot leaves room for WriteBar's single insert.
    kept.reserve(keep.size() + 1);
    for (uint32_t i : keep) kept.push_back(bars[i]);
    bars.swap(kept);
  }
  return bars;
}

std::vector<Bar> BarWriter::State::DecodeAll(const std::vector<uint8_t>& bytes, int32_t count) {
  std::vector<Bar> bars;
  bars.reserve(static_cast<size_t>(count) + 1);
  for (int32_t i = 0; i < count; ++i)
    bars.push_back(ms::DecodeBar(bytes.data(), Entry().layout, i));
  return bars;
}

// Validates before encoding, so an invalid bar throws before any byte of record is used. The time
// is checked only when the layout has a time field.
void BarWriter::State::Check(const Bar& bar, uint8_t* record) {
  const ms::IndexEntry& entry = Entry();
  if (!ms::ValidDate(bar.Date))
    throw RuntimeError(err::kBadBar, "The date " + std::to_string(bar.Date) +
                                         " is no date from 1800-01-01 to 2200-12-31.");
  if (entry.layout.offset[ms::kTime] >= 0 && !ms::ValidTime(bar.Time))
    throw RuntimeError(err::kBadBar, "The time " + std::to_string(bar.Time) + " of the bar of " +
                                         std::to_string(bar.Date) + " is no time HHMMSS.");
  ms::EncodeBar(bar, entry.layout, record);
}

// The buffer is cut to the header plus count whole records, so a trailing partial record is
// dropped. Record i of the data lives at offset (i + 1) * length.
BarWriter::State::Raw BarWriter::State::LoadRaw() {
  const ms::IndexEntry& entry = Entry();
  Raw raw;
  raw.length = static_cast<size_t>(entry.layout.RecordLength());
  raw.path = DataFile();
  if (fileio::ReadAll(raw.path, raw.bytes)) {
    raw.count =
        ms::BarsHeldOf(raw.bytes.data(), raw.bytes.size(), entry.layout, fileio::Text(raw.path));
    raw.bytes.resize((static_cast<size_t>(raw.count) + 1) * raw.length);
  }
  return raw;
}

// Deletes the bars for which remove returns true. When adjacent records are not strictly
// ascending, the bars are reordered and stored whole. Otherwise records are compacted in memory
// and only the changed tail is written.
void BarWriter::State::RemoveRaw(Raw& raw, const std::function<bool(const Bar&)>& remove) {
  const ms::Layout& layout = Entry().layout;
  bool inOrder = true;
  // The loop compares bar i-1, at offset i*length, with bar i. Ascending order fails on an equal
  // key as well as on a lower one.
  for (size_t i = 1; i < static_cast<size_t>(raw.count) && inOrder; ++i)
    inOrder = KeyOf(DateAndTime(raw.bytes.data() + i * raw.length, layout)) <
              KeyOf(DateAndTime(raw.bytes.data() + (i + 1) * raw.length, layout));
  if (!inOrder) {
    std::vector<Bar> bars = InReaderOrder(DecodeAll(raw.bytes, raw.count), inOrder);
    auto gone = std::remove_if(bars.begin(), bars.end(), remove);
    if (gone == bars.end()) return; // nothing to delete: no change
    bars.erase(gone, bars.end());
    StoreAll(bars, 0, false);
    return;
  }
  // For example, with 5 records and records 1 and 3 removed, kept ends at 3 and first at 1. Record
  // 0 stays on disk, and one region of 2 records is written from offset 2*length.
  size_t kept = 0, first = SIZE_MAX;
  for (size_t i = 0; i < static_cast<size_t>(raw.count); ++i) {
    uint8_t* record = raw.bytes.data() + (i + 1) * raw.length;
    if (remove(DateAndTime(record, layout))) {
      first = std::min(first, i);
      continue;
    }
    if (kept != i) std::memmove(raw.bytes.data() + (kept + 1) * raw.length, record, raw.length);
    ++kept;
  }
  if (first == SIZE_MAX) return; // nothing to delete: no change
  raw.count = static_cast<int32_t>(kept);
  raw.bytes.resize((kept + 1) * raw.length);
  // Records before the first deleted one stay where they are on disk.
  uint8_t header[2];
  // The header stores the records including the header itself, so 3 kept bars give 4.
  ms::PutU16(header, static_cast<uint16_t>(kept + 1));
  std::vector<fileio::Region> regions{{2, header, 2}};
  // When every record from first on was removed, only the header and the new size change.
  if (kept > first)
    regions.push_back({(first + 1) * raw.length, raw.bytes.data() + (first + 1) * raw.length,
                       (kept - first) * raw.length});
  fileio::Stamp stamp;
  fileio::WriteRegions(raw.path, regions, false, static_cast<int64_t>(raw.bytes.size()), &stamp);
  KnowInOrder(stamp);
  Bar none;
  bool hasBars = kept > 0;
  // The index's first and last dates come from the first and last kept records, or from an empty
  // Bar when none remain.
  WriteIndex(ms::UpdateIndexDates(
      folder.index, Entry(), hasBars,
      hasBars ? ms::DecodeRecord(raw.bytes.data() + raw.length, layout) : none,
      hasBars ? ms::DecodeRecord(raw.bytes.data() + kept * raw.length, layout) : none, false));
}

// A linear scan over every stored record, using only date and time.
bool BarWriter::State::AnyRaw(const std::function<bool(const Bar&)>& match) {
  Raw raw = LoadRaw();
  const ms::Layout& layout = Entry().layout;
  for (size_t i = 0; i < static_cast<size_t>(raw.count); ++i)
    if (match(DateAndTime(raw.bytes.data() + (i + 1) * raw.length, layout))) return true;
  return false;
}

// Encodes only the bars from firstChanged on, behind one header slot. For example, with 10 bars
// and firstChanged 7 the buffer holds 4 records: the header and bars 7, 8 and 9. Only the dates of
// these bars are validated. The earlier records are neither touched nor rewritten.
void BarWriter::State::StoreAll(const std::vector<Bar>& bars, size_t firstChanged, bool wasEmpty) {
  ms::IndexEntry& entry = Entry();
  if (bars.size() > static_cast<size_t>(kMaxBars))
    throw RuntimeError(err::kTooManyBars, "\"" + entry.info.Symbol + "\" would hold " +
                                              std::to_string(bars.size()) +
                                              " bars; a security holds at most 65500.");
  auto length = static_cast<size_t>(entry.layout.RecordLength());
  firstChanged = std::min(firstChanged, bars.size());
  std::vector<uint8_t> bytes((bars.size() - firstChanged + 1) * length);
  for (size_t i = firstChanged; i < bars.size(); ++i) {
    if (!ms::ValidDate(bars[i].Date))
      throw RuntimeError(err::kBadBar, "The date " + std::to_string(bars[i].Date) +
                                           " is no date from 1800-01-01 to 2200-12-31.");
    ms::EncodeBar(bars[i], entry.layout, bytes.data() + (i - firstChanged + 1) * length);
  }
  Bar none;
  StoreRecords(bytes.data(), bytes.size(), bars.size(), firstChanged,
               bars.empty() ? none : bars.front(), bars.empty() ? none : bars.back(), wasEmpty);
}

// bytes holds the header record followed by the records that start at bar firstChanged. The header
// is encoded with the new count, but for an existing file only bytes 2-3 are written. A missing
// file gets the whole header.
void BarWriter::State::StoreRecords(uint8_t* bytes, size_t size, size_t count, size_t firstChanged,
                                    const Bar& first, const Bar& last, bool wasEmpty) {
  ms::IndexEntry& entry = Entry();
  auto length = static_cast<size_t>(entry.layout.RecordLength());
  ms::EncodeHeader(static_cast<int32_t>(count), entry.layout, bytes);
  fs::path path = DataFile();
  std::vector<fileio::Region> regions;
  // The header's first two bytes (maximum records) stay as they are in an existing file.
  regions.push_back({2, bytes + 2, 2});
  if (size > length)
    regions.push_back({(firstChanged + 1) * length, bytes + length, size - length});
  std::error_code ec;
  if (!fs::exists(path, ec)) regions.front() = {0, bytes, length};
  fileio::Stamp stamp;
  // The file's size is given as count + 1 records, which cuts off any records beyond the new end.
  fileio::WriteRegions(path, regions, true, static_cast<int64_t>((count + 1) * length), &stamp);
  // The stamp returned by the write lets later calls trust this file's order without reading it
  // again.
  KnowInOrder(stamp);
  WriteIndex(ms::UpdateIndexDates(folder.index, entry, count > 0, first, last, wasEmpty));
}

// changed is a bitmask returned by UpdateIndexDates: 1 for MASTER, 2 for EMASTER, 4 for XMASTER.
// Only this entry's record is written, at entry.record times the record size, from the in-memory
// index copy.
void BarWriter::State::WriteIndex(int changed) {
  const ms::IndexEntry& entry = Entry();
  auto write = [&](const fs::path& path, const std::vector<uint8_t>& bytes, size_t size) {
    size_t offset = entry.record * size;
    fileio::WriteRegions(path, {{offset, bytes.data() + offset, size}});
  };
  if (changed & 1) write(folder.master, folder.index.master, ms::kMasterRecord);
  if (changed & 2) write(folder.emaster, folder.index.emaster, ms::kEmasterRecord);
  if (changed & 4) write(folder.xmaster, folder.index.xmaster, ms::kXmasterRecord);
}

BarWriter::BarWriter(FileUseProbe* probe)
    : state_(std::make_unique<State>()), probe_(probe ? probe : &SystemFileUseProbe()) {}
BarWriter::~BarWriter() = default;

// The old state is cleared first, and the new one is assigned only after LoadFolder returns. If
// loading throws, the writer is left with no folder open.
void BarWriter::OpenDirectory(const std::string& folder) {
  CloseDirectory();
  State fresh;
  ms::LoadFolder(fresh.folder, folder, false);
  fresh.text = folder;
  *state_ = std::move(fresh);
}

void BarWriter::CloseDirectory() { *state_ = State{}; }

bool BarWriter::FilesInUse(const std::string& folder) {
  fs::path path = fileio::FolderPath(folder);
  std::error_code ec;
  // Errors end the loop silently, so a folder that is missing or cannot be listed reports false.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsMetaStockFileName(fileio::Text(it->path().filename())) &&
        probe_->InUse(fileio::Text(it->path())))
      return true;
  }
  return false;
}

bool BarWriter::SecurityExists(const std::string& symbol) const {
  state_->RequireFolder();
  return ms::FindSymbol(state_->folder.index, symbol) >= 0;
}

void BarWriter::OpenSecurity(const std::string& symbol, int32_t periodicity, int32_t interval) {
  state_->RequireFolder();
  // Clearing dataFile makes the data file's path be looked up again for the new security.
  state_->dataFile.clear();
  state_->security = ms::FindSecurity(state_->folder.index, symbol, periodicity, interval);
  if (state_->security < 0)
    throw RuntimeError(err::kSecurityNotFound,
                       "The folder " + state_->text + " has no security \"" + symbol +
                           "\" with periodicity " + std::to_string(periodicity) + " and interval " +
                           std::to_string(interval) + ".");
}

void BarWriter::CloseSecurity() {
  state_->security = -1;
  state_->dataFile.clear();
}

// Works on a copy of the folder. The writer's state takes the copy, the new security and its data
// file only after every file write has returned.
void BarWriter::CreateSecurity(const NewSecurity& security) {
  State& s = *state_;
  s.RequireFolder();
  if (ms::FindSecurity(s.folder.index, security.Symbol, security.Periodicity, security.Interval) >=
      0)
    throw RuntimeError(err::kSecurityExists,
                       "The folder " + s.text + " has \"" + security.Symbol + "\" already.");
  ms::Folder next = s.folder;
  size_t at = ms::AddSecurity(next.index, security);
  const ms::IndexEntry& entry = next.index.entries[at];
  std::vector<uint8_t> header(static_cast<size_t>(entry.layout.RecordLength()));
  ms::EncodeHeader(0, entry.layout, header.data());
  fs::path data = next.path / ms::DataFileName(entry.info.FileNumber);
  // A data file already found under that name is reused and overwritten as a header-only file of
  // one record.
  fs::path existing = fileio::Find(next.path, ms::DataFileName(entry.info.FileNumber));
  if (!existing.empty()) data = existing;
  fileio::WriteRegions(data, {{0, header.data(), header.size()}}, true,
                       static_cast<int64_t>(header.size()));
  // An existing index file gets its header record and the appended record; a new one is
  // written whole.
  auto store = [&](fs::path& path, const char* name, const std::vector<uint8_t>& bytes,
                   size_t record) {
    if (path.empty()) {
      path = next.path / name;
      fileio::WriteRegions(path, {{0, bytes.data(), bytes.size()}}, true,
                           static_cast<int64_t>(bytes.size()));
    } else {
      // AddSecurity appends the new record at the end, so the write covers the header record and
      // the last record. For example, an EMASTER of 3 records writes offsets 0 and 2*record.
      size_t last = bytes.size() - record;
      fileio::WriteRegions(path, {{0, bytes.data(), record}, {last, bytes.data() + last, record}},
                           false, static_cast<int64_t>(bytes.size()));
    }
  };
  if (entry.inXmaster) {
    store(next.xmaster, "XMASTER", next.index.xmaster, ms::kXmasterRecord);
  } else {
    // An EMASTER out of step with MASTER is left as it is; the reader does not use it.
    if (next.index.emasterInStep)
      store(next.emaster, "EMASTER", next.index.emaster, ms::kEmasterRecord);
    store(next.master, "MASTER", next.index.master, ms::kMasterRecord);
  }
  s.folder = std::move(next);
  s.security = static_cast<int>(at);
  s.dataFile = data;
}

// Lengths are checked before anything else, and an empty input then changes nothing. Input that is
// already ascending goes through the path that can append without reading the stored bars.
void BarWriter::WriteBars(std::span<const int32_t> dates, std::span<const int32_t> times,
                          std::span<const float> opens, std::span<const float> highs,
                          std::span<const float> lows, std::span<const float> closes,
                          std::span<const float> volumes, std::span<const float> openInterest) {
  State& s = *state_;
  s.RequireSecurity();
  const Given given{dates, times, opens, highs, lows, closes, volumes, openInterest};
  given.CheckLengths();
  if (given.Size() == 0) return;
  if (given.InOrder(s.Intraday())) {
    s.WriteInOrder(given);
  } else {
    s.WriteAnyOrder(given);
  }
}

size_t Given::Size() const { return dates.size(); }

Bar Given::At(size_t i) const {
  return Bar{dates[i], times[i], opens[i], highs[i], lows[i], closes[i], volumes[i], oi[i]};
}

// The error reports the length of the first array that differs from dates.
void Given::CheckLengths() const {
  size_t n = dates.size();
  for (size_t size : {times.size(), opens.size(), highs.size(), lows.size(), closes.size(),
                      volumes.size(), oi.size()})
    if (size != n)
      throw RuntimeError(err::kBadBar, "The eight bar arrays are not of one length (" +
                                           std::to_string(n) + " dates, " + std::to_string(size) +
                                           " values).");
}

bool Given::InOrder(bool intraday) const {
  return ms::InOrder(dates.data(), times.data(), dates.size(), intraday);
}

// All given bars are encoded and validated before the file is looked at, so a bad bar throws
// before anything is written.
void BarWriter::State::WriteInOrder(const Given& given) {
  const size_t n = given.Size();
  auto length = static_cast<size_t>(Entry().layout.RecordLength());
  // Not zeroed: the header and every field of every record are written into it.
  auto records = std::make_unique_for_overwrite<uint8_t[]>((n + 1) * length);
  EncodeInOrder(given, records.get() + length);
  Bar first = given.At(0), last = given.At(n - 1);
  size_t count = 0;
  if (!AllAfterLast(first, count)) {
    // The buffer is freed before the stored bars are loaded for the merge.
    records.reset();
    MergeGiven(given.Bars());
    return;
  }
  // After the last bar: the file's records stay as they are.
  if (count + n > static_cast<size_t>(kMaxBars))
    throw RuntimeError(err::kTooManyBars, "\"" + Entry().info.Symbol + "\" would hold " +
                                              std::to_string(count + n) +
                                              " bars; a security holds at most 65500.");
  // For example, a file of 100 bars plus 5 given ones gives a count of 105 and firstChanged 100.
  // The new records then go to offset 101*length. first now holds the file's first bar, so the
  // index keeps its first date.
  StoreRecords(records.get(), (n + 1) * length, count + n, count, first, last, count == 0);
}

void BarWriter::State::EncodeInOrder(const Given& given, uint8_t* out) {
  const ms::Layout& layout = Entry().layout;
  const size_t n = given.Size();
  const bool timed = layout.offset[ms::kTime] >= 0;
  // Bars in order repeat their date: each run of one date is checked once.
  bool valid = true;
  for (size_t i = 0; i < n; ++i)
    if (i == 0 || given.dates[i] != given.dates[i - 1]) valid &= ms::ValidDate(given.dates[i]);
  // ValidTimes runs over all n times, whether or not the dates were valid.
  if (timed) valid &= ms::ValidTimes(given.times.data(), n);
  // Only when a value is refused are the bars checked one by one, for the error of the first.
  bool stored = ms::EncodeColumns(given.dates.data(), given.times.data(), given.opens.data(),
                                  given.highs.data(), given.lows.data(), given.closes.data(),
                                  given.volumes.data(), given.oi.data(), n, layout, out);
  // The per-bar pass exists only to throw the error of the first bar that is refused.
  if (!valid || !stored) {
    for (size_t i = 0; i < n; ++i) {
      uint8_t record[32];
      Check(given.At(i), record);
    }
  }
}

// Returns true with count 0 when there is no data file or it holds no bars. When the file has
// bars, first is replaced by the stored first bar, for the index. An untrusted file always returns
// false, which sends the caller to the full merge.
bool BarWriter::State::AllAfterLast(Bar& first, size_t& count) {
  Ends ends;
  if (!OpenEnds(ends, fileio::File::kRead)) return true;
  count = static_cast<size_t>(ends.count);
  if (count == 0) return true;
  bool after = ends.trusted && KeyOf(ends.last) < KeyOf(first);
  first = ends.first;
  return after;
}

void BarWriter::State::WriteAnyOrder(const Given& given) {
  std::vector<Bar> input = given.Bars();
  // Every bar is validated before any reordering or file access, so nothing is written on error.
  for (const Bar& bar : input) {
    uint8_t record[32];
    Check(bar, record);
  }
  std::vector<uint32_t> keep; // of equal keys the one given last wins
  // keep lists one index for each distinct key, in key order, and of duplicates the one given
  // last.
  if (ms::OrderBars(given.dates.data(), given.times.data(), input.size(), Intraday(), keep)) {
    std::vector<Bar> kept;
    kept.reserve(keep.size());
    for (uint32_t i : keep) kept.push_back(input[i]);
    input.swap(kept);
  }
  if (input.empty()) return;
  MergeGiven(input);
}

std::vector<Bar> Given::Bars() const {
  std::vector<Bar> bars(Size());
  for (size_t i = 0; i < bars.size(); ++i) bars[i] = At(i);
  return bars;
}

void BarWriter::State::MergeGiven(const std::vector<Bar>& input) {
  bool inOrder;
  std::vector<Bar> bars = LoadAll(inOrder);
  Merge(bars, input, inOrder);
}

// input must be ascending with distinct keys. On an equal key the given bar replaces the stored
// one. For example, stored keys 1,3,5 and given 3,4 merge to 1,3(given),4,5, and firstChanged is
// 1, the position of the first given key in the old bars.
void BarWriter::State::Merge(std::vector<Bar>& bars, const std::vector<Bar>& input, bool inOrder) {
  State& s = *this;
  bool wasEmpty = bars.empty();
  size_t firstChanged;
  // When every given bar follows the last stored bar, the merge is just an append, and
  // firstChanged is the old count.
  if (bars.empty() || s.KeyOf(bars.back()) < s.KeyOf(input.front())) {
    firstChanged = bars.size();
    bars.insert(bars.end(), input.begin(), input.end());
  } else {
    std::vector<Bar> merged;
    merged.reserve(bars.size() + input.size());
    size_t i = 0, j = 0;
    while (i < bars.size() || j < input.size()) {
      if (j == input.size() || (i < bars.size() && s.KeyOf(bars[i]) < s.KeyOf(input[j]))) {
        merged.push_back(bars[i++]);
      } else {
        if (i < bars.size() && s.KeyOf(bars[i]) == s.KeyOf(input[j])) ++i;
        merged.push_back(input[j++]);
      }
    }
    firstChanged = static_cast<size_t>(
        std::lower_bound(bars.begin(), bars.end(), input.front(),
                         [&](const Bar& a, const Bar& b) { return s.KeyOf(a) < s.KeyOf(b); }) -
        bars.begin());
    bars.swap(merged);
  }
  // A file whose bars were out of order is written whole, in order.
  s.StoreAll(bars, inOrder ? firstChanged : 0, wasEmpty);
}

void BarWriter::WriteBar(int32_t date, int32_t time, float open, float high, float low, float close,
                         float volume, float openInterest) {
  State& s = *state_;
  s.RequireSecurity();
  Bar bar{date, time, open, high, low, close, volume, openInterest};
  std::vector<uint8_t> record(32);
  // Check throws on a bad bar before any file is opened.
  s.Check(bar, record.data());
  const Key key = s.KeyOf(bar);
  // Appending after the last bar touches the header, the new record and the index records;
  // replacing a bar of a trusted file its record alone; through one open of the data file.
  {
    // The scope closes the data file opened by OpenEnds before the full path reads it again.
    State::Ends e;
    if (s.OpenEnds(e, fileio::File::kUpdate) && e.trusted) {
      auto count = static_cast<size_t>(e.count);
      if (count == 0 || s.KeyOf(e.last) < key) {
        // When AppendAfterLast returns false, the code falls through to the full rewrite below.
        if (s.AppendAfterLast(e, record.data(), bar)) return;
      } else {
        size_t at = s.FirstAtOrAfter(e, key);
        // The same date (and time), the bar after it later (a repeat stored next would be the
        // one read): the first and last dates stay.
        if (s.KeyOf(e.At(at)) == key && (at + 1 == count || key < s.KeyOf(e.At(at + 1)))) {
          s.ReplaceAt(e, at, record.data());
          return;
        }
      }
    }
  }
  bool inOrder;
  std::vector<Bar> bars = s.LoadAll(inOrder);
  bool wasEmpty = bars.empty();
  auto at = std::lower_bound(bars.begin(), bars.end(), bar,
                             [&](const Bar& a, const Bar& b) { return s.KeyOf(a) < s.KeyOf(b); });
  size_t index = static_cast<size_t>(at - bars.begin());
  // An equal key replaces the stored bar and keeps the count; otherwise the bar is inserted at its
  // sorted place.
  if (at != bars.end() && s.KeyOf(*at) == key) {
    *at = bar;
  } else {
    bars.insert(at, bar);
  }
  // A file whose bars were out of order is written whole, in order.
  s.StoreAll(bars, inOrder ? index : 0, wasEmpty);
}

void BarWriter::DeleteRange(int32_t from, int32_t to) {
  State& s = *state_;
  s.RequireSecurity();
  // from > to deletes nothing and opens no file.
  if (from > to) return;
  {
    State::Ends e;
    if (!s.OpenEnds(e, fileio::File::kUpdate)) return; // no data file: no bars
    if (e.trusted) {
      // The keys span every time of both dates. [first, last) is the run of bars dated from `from`
      // to `to`. For example, one bar a day on dates 1..10 with from 3 and to 5 gives first 2 and
      // last 5.
      size_t first = s.FirstAtOrAfter(e, Key{from, INT32_MIN});
      size_t last = s.FirstAtOrAfter(e, Key{to, INT32_MAX});
      // An empty range returns without writing. When CutTail does not finish the deletion and
      // returns false, the raw path below removes the bars.
      if (first >= last || s.CutTail(e, first, last)) return;
    }
  }
  State::Raw raw = s.LoadRaw();
  s.RemoveRaw(raw, [&](const Bar& b) { return b.Date >= from && b.Date <= to; });
}

bool BarWriter::DailyBarExists(int32_t date) {
  state_->RequireSecurity();
  // The key serves the fast lookup and the predicate serves the full scan. Both match any time of
  // the date.
  return state_->Exists(Key{date, INT32_MIN}, [&](const Bar& b) { return b.Date == date; });
}

// Removes every bar of that date, whatever its time.
void BarWriter::DeleteDailyBar(int32_t date) { DeleteRange(date, date); }

bool BarWriter::IntradayBarExists(int32_t date, int32_t time) {
  State& s = *state_;
  s.RequireSecurity();
  // For non-intraday securities the key ignores the time, but the predicate still requires an
  // equal time.
  return s.Exists(Key{date, s.Intraday() ? time : INT32_MIN},
                  [&](const Bar& b) { return b.Date == date && b.Time == time; });
}

void BarWriter::DeleteIntradayBar(int32_t date, int32_t time) {
  State& s = *state_;
  s.RequireSecurity();
  auto match = [&](const Bar& b) { return b.Date == date && b.Time == time; };
  {
    State::Ends e;
    if (!s.OpenEnds(e, fileio::File::kUpdate)) return; // no data file: no bars
    if (e.trusted) {
      // One bar at most: a trusted file holds one per date (and time).
      size_t at = s.FirstAtOrAfter(e, Key{date, s.Intraday() ? time : INT32_MIN});
      // The lookup lands on the one candidate, and a key past the end or a bar that does not match
      // leaves the file as it is.
      if (at == static_cast<size_t>(e.count) || !match(e.At(at)) || s.CutTail(e, at, at + 1))
        return;
    }
  }
  State::Raw raw = s.LoadRaw();
  s.RemoveRaw(raw, match);
}

} // namespace ml
