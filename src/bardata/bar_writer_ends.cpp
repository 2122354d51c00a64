// Changes near the end of a data file whose bars are in order: the file's header, first and last
// bars and the bars looked up, read a record at a time instead of the whole file.
#include "bardata/bar_writer_state.h"

#include <algorithm>
#include <cstring>

namespace ml {

const uint8_t* BarWriter::State::Ends::Record(size_t i) {
  for (const auto& [at, bytes] : records)
    if (at == i) return bytes.data();
  std::array<uint8_t, 32> bytes{};
  file.Read((i + 1) * length, bytes.data(), length);
  records.emplace_back(i, bytes);
  return records.back().second.data();
}

bool BarWriter::State::OpenEnds(Ends& e, fileio::File::Mode mode) {
  const ms::IndexEntry& entry = Entry();
  e.layout = &entry.layout;
  e.length = static_cast<size_t>(entry.layout.RecordLength());
  e.path = DataFile();
  if (!e.file.Open(e.path, mode)) return false;
  uint64_t size = e.file.Size();
  uint8_t head[64] = {};
  e.file.Read(0, head, static_cast<size_t>(std::min<uint64_t>(size, 2 * e.length)));
  e.count = ms::BarCountOf(head, static_cast<size_t>(size), entry.layout, fileio::Text(e.path));
  bool fits = size == (static_cast<uint64_t>(e.count) + 1) * e.length;
  if (e.count == 0) {
    e.trusted = fits;
    return true;
  }
  e.first = ms::DecodeRecord(head + e.length, entry.layout);
  e.last = e.At(static_cast<size_t>(e.count) - 1);
  bool times = entry.layout.offset[ms::kTime] >= 0 && entry.info.PeriodicityLetter == 'I' &&
               !entry.inXmaster && folder.index.emasterInStep;
  e.trusted = fits && entry.info.FirstDate == e.first.Date && entry.info.LastDate == e.last.Date &&
              (!times || (entry.firstTime == e.first.Time && entry.lastTime == e.last.Time));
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
  e.file.Write(2, header, 2);
  e.file.Finish(static_cast<int64_t>((from + 1) * e.length));
  WriteIndex(
      ms::UpdateIndexDates(folder.index, Entry(), hasBars, hasBars ? e.first : none, last, false));
  return true;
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
