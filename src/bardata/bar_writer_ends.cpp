// Changes near the end of a data file whose bars are in order: the file's header, first and last
// bars and the bars looked up, read a record at a time instead of the whole file.
#include "bardata/bar_writer_state.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "bardata/metastock_errors.h"
#include "bardata/metastock_format.h"
#include "common/runtime_error.h"

namespace ml {
namespace {

// The data files known to hold their bars in order, each with the stamp it had then. A file
// whose stamp differs was written since, by this process or another program.
struct InOrderFiles {
  struct File {
    fileio::Stamp stamp;
    bool hasEnds = false;
    int32_t count = 0;
    std::array<uint8_t, 32> first{}, last{};
  };
  std::mutex lock;
  std::unordered_map<std::filesystem::path::string_type, File> files; // by the path as given
};

InOrderFiles& Known() {
  static InOrderFiles files;
  return files;
}

} // namespace

bool BarWriter::State::KnownInOrder(const std::filesystem::path& path, const fileio::Stamp& stamp) {
  InOrderFiles& known = Known();
  std::lock_guard hold(known.lock);
  auto it = known.files.find(path.native());
  return it != known.files.end() && it->second.stamp == stamp;
}

void BarWriter::State::KnowInOrder(const fileio::Stamp& stamp, Ends* e) {
  InOrderFiles::File file;
  file.stamp = stamp;
  if (e) {
    file.hasEnds = true;
    file.count = e->count;
    if (e->count > 0) {
      std::memcpy(file.first.data(), e->Record(0), e->length);
      std::memcpy(file.last.data(), e->Record(static_cast<size_t>(e->count) - 1), e->length);
    }
  }
  InOrderFiles& known = Known();
  std::lock_guard hold(known.lock);
  known.files[DataFile().native()] = file;
}

bool BarWriter::State::RememberedEnds(Ends& e) {
  InOrderFiles::File file;
  {
    InOrderFiles& known = Known();
    std::lock_guard hold(known.lock);
    auto it = known.files.find(e.path.native());
    if (it == known.files.end() || !it->second.hasEnds) return false;
    file = it->second;
  }
  // Asked of the file system only for a file with ends to take, so that one never seen is
  // opened without it.
  fileio::Stamp now;
  if (!fileio::StampOf(e.path, now) || !(now == file.stamp)) return false;
  e.stamp = now;
  e.count = file.count;
  if (e.count > 0) {
    auto last = static_cast<size_t>(e.count) - 1;
    e.records.emplace_back(0, file.first);
    if (last > 0) e.records.emplace_back(last, file.last);
  }
  return true;
}

bool BarWriter::State::AscendsThroughout(Ends& e) {
  // Decoded a block at a time, as the reader decodes them, so that the keys compared are the
  // ones it orders by.
  constexpr size_t kBlock = 2048;
  auto n = static_cast<size_t>(e.count);
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>((n + 1) * e.length);
  e.File().Read(e.length, bytes.get() + e.length, n * e.length);
  std::vector<int32_t> dates(kBlock + 1), times(kBlock + 1);
  std::vector<float> values(kBlock);
  const bool byTime = Intraday();
  for (size_t at = 0; at < n; at += kBlock) {
    size_t block = std::min(kBlock, n - at);
    // Slot 0 keeps the block before's last key, so that the step between blocks is looked at.
    ms::DecodeColumns(bytes.get() + at * e.length, static_cast<int32_t>(block), *e.layout,
                      dates.data() + 1, times.data() + 1, values.data(), values.data(),
                      values.data(), values.data(), values.data(), values.data());
    size_t from = at == 0 ? 1 : 0;
    if (!ms::InOrder(dates.data() + from, times.data() + from, block + 1 - from, byTime))
      return false;
    dates[0] = dates[block];
    times[0] = times[block];
  }
  return true;
}

fileio::File& BarWriter::State::Ends::File() {
  if (!opened) {
    if (!file.Open(path, mode))
      throw RuntimeError(err::kBadDataFile, "The data file " + fileio::Text(path) +
                                                " went missing while it was being changed.");
    opened = true;
  }
  return file;
}

const uint8_t* BarWriter::State::Ends::Record(size_t i) {
  for (const auto& [at, bytes] : records)
    if (at == i) return bytes.data();
  std::array<uint8_t, 32> bytes{};
  File().Read((i + 1) * length, bytes.data(), length);
  records.emplace_back(i, bytes);
  return records.back().second.data();
}

bool BarWriter::State::OpenEnds(Ends& e, fileio::File::Mode mode) {
  const ms::IndexEntry& entry = Entry();
  e.layout = &entry.layout;
  e.length = static_cast<size_t>(entry.layout.RecordLength());
  e.path = DataFile();
  e.mode = mode;
  bool fits = true, known = RememberedEnds(e);
  if (!known) {
    if (!e.file.Open(e.path, mode)) return false;
    e.opened = true;
    e.stamp = e.file.StampNow();
    uint64_t size = e.stamp.size;
    uint8_t head[64] = {};
    e.file.Read(0, head, static_cast<size_t>(std::min<uint64_t>(size, 2 * e.length)));
    // A partial record at the end is left out, as the reader leaves it out.
    e.count = ms::BarsHeldOf(head, static_cast<size_t>(size), entry.layout, fileio::Text(e.path));
    fits = size == (static_cast<uint64_t>(e.count) + 1) * e.length;
    if (e.count > 0) {
      std::array<uint8_t, 32> first{};
      std::memcpy(first.data(), head + e.length, e.length);
      e.records.emplace_back(0, first);
    }
  }
  if (e.count == 0) {
    e.trusted = fits;
    return true;
  }
  e.first = e.At(0);
  e.last = e.At(static_cast<size_t>(e.count) - 1);
  bool times = entry.layout.offset[ms::kTime] >= 0 && entry.info.PeriodicityLetter == 'I' &&
               !entry.inXmaster && folder.index.emasterInStep;
  e.trusted = fits && entry.info.FirstDate == e.first.Date && entry.info.LastDate == e.last.Date &&
              (!times || (entry.firstTime == e.first.Time && entry.lastTime == e.last.Time));
  if (e.trusted && !known) {
    if (!KnownInOrder(e.path, e.stamp)) e.trusted = AscendsThroughout(e);
    if (e.trusted) KnowInOrder(e.stamp, &e);
  }
  return true;
}

size_t BarWriter::State::FirstAtOrAfter(Ends& e, const Key& wanted) {
  auto count = static_cast<size_t>(e.count);
  // Bars told apart by date alone are keyed with time 0, so a date's earliest key is its own.
  Key key = wanted;
  if (!Intraday() && key.time == INT32_MIN) key.time = 0;
  if (count == 0 || KeyOf(e.last) < key) return count;
  if (KeyOf(e.last) == key) return count - 1; // the keys of a trusted file ascend
  if (!(KeyOf(e.first) < key)) return 0;
  // Bar lo lies before the key, bar hi not. Steps go back from the end by doubling lengths
  // first, since the replay's changes are near the end, then halve what is left.
  size_t lo = 0, hi = count - 1;
  for (size_t step = 1; hi - lo > 1; step *= 2) {
    size_t probe = hi - std::min(step, hi - lo - 1);
    if (KeyOf(e.At(probe)) < key) {
      lo = probe;
      break;
    }
    hi = probe;
  }
  while (hi - lo > 1) {
    size_t mid = lo + (hi - lo) / 2;
    if (KeyOf(e.At(mid)) < key) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

bool BarWriter::State::CutTail(Ends& e, size_t from, size_t to) {
  if (to != static_cast<size_t>(e.count)) return false;
  Bar none;
  bool hasBars = from > 0;
  Bar last = hasBars ? e.At(from - 1) : none;
  uint8_t header[2];
  ms::PutU16(header, static_cast<uint16_t>(from + 1));
  e.File().Write(2, header, 2);
  fileio::Stamp stamp;
  e.File().Finish(static_cast<int64_t>((from + 1) * e.length), &stamp);
  e.count = static_cast<int32_t>(from);
  KnowInOrder(stamp, &e);
  WriteIndex(
      ms::UpdateIndexDates(folder.index, Entry(), hasBars, hasBars ? e.first : none, last, false));
  return true;
}

bool BarWriter::State::AppendAfterLast(Ends& e, const uint8_t* record, const Bar& bar) {
  if (e.count >= kMaxBars) return false;
  auto count = static_cast<size_t>(e.count);
  uint8_t header[2];
  ms::PutU16(header, static_cast<uint16_t>(count + 2));
  e.File().Write((count + 1) * e.length, record, e.length);
  e.File().Write(2, header, 2);
  fileio::Stamp stamp;
  e.File().Finish(-1, &stamp);
  std::array<uint8_t, 32> added{};
  std::memcpy(added.data(), record, e.length);
  e.records.emplace_back(count, added);
  e.count += 1;
  KnowInOrder(stamp, &e);
  WriteIndex(ms::UpdateIndexDates(folder.index, Entry(), true, count > 0 ? e.first : bar, bar,
                                  count == 0));
  return true;
}

void BarWriter::State::ReplaceAt(Ends& e, size_t at, const uint8_t* record) {
  if (std::memcmp(e.Record(at), record, e.length) == 0) return;
  e.File().Write((at + 1) * e.length, record, e.length);
  fileio::Stamp stamp;
  e.File().Finish(-1, &stamp);
  for (auto& [i, bytes] : e.records)
    if (i == at) std::memcpy(bytes.data(), record, e.length);
  KnowInOrder(stamp, &e);
}

bool BarWriter::State::Exists(const Key& key, const std::function<bool(const Bar&)>& match) {
  {
    Ends e;
    if (!OpenEnds(e, fileio::File::kRead)) return false;
    if (e.count > 0 && (match(e.last) || match(e.first))) return true;
    if (e.trusted) {
      size_t at = FirstAtOrAfter(e, key);
      return at < static_cast<size_t>(e.count) && match(e.At(at));
    }
  }
  return AnyRaw(match);
}

} // namespace ml
