#include "bardata/bar_reader.h"

#include <algorithm>
#include <climits>
#include <type_traits>

#include "bardata/file_io.h"
#include "bardata/metastock_folder.h"
#include "common/runtime_error.h"

namespace ml {

// The index is checked whole when the folder is opened, but an entry is decoded only when it is
// asked for: listing a large folder then costs little more than reading its index files.
struct BarReader::Folder : ms::IndexFolder {
  std::vector<std::unique_ptr<ms::IndexEntry>> decoded; // by position, once asked for

  const ms::IndexEntry& At(size_t position) {
    if (decoded.empty()) decoded.resize(view.count);
    auto& slot = decoded[position];
    if (!slot) slot = std::make_unique<ms::IndexEntry>(ms::DecodeEntry(view, position));
    return *slot;
  }
};

namespace {

// The failures that listing checks for on every call, raised out of line so that the calls
// themselves stay small.
[[noreturn, gnu::noinline]] void Fail(int number, const char* description) {
  throw RuntimeError(number, description);
}

} // namespace

BarReader::BarReader() = default;
BarReader::~BarReader() = default;

void BarReader::OpenDirectory(const std::string& folder) {
  CloseDirectory();
  auto opened = std::make_unique<Folder>();
  ms::OpenIndexFolder(*opened, folder);
  count_ = static_cast<int32_t>(opened->view.count);
  folder_ = std::move(opened);
}

void BarReader::CloseDirectory() {
  CloseSecurity();
  folder_.reset();
  count_ = 0;
  nextEntry_ = 0;
  entry_ = -1;
}

void BarReader::NoFolder() { Fail(err::kNoFolderOpen, "No MetaStock folder is open for reading."); }

void BarReader::NoMoreEntries() {
  Fail(err::kNoMoreEntries, "Every security of the folder has been visited.");
}

void BarReader::RequireSecurity() const {
  RequireFolder();
  if (security_ < 0) Fail(err::kNoSecurityOpen, "No security is open for reading.");
}

size_t BarReader::VisitedEntry() const {
  RequireFolder();
  if (entry_ < 0) Fail(err::kNoRecord, "No entry of the folder has been visited.");
  return static_cast<size_t>(entry_);
}

const SecurityInfo& BarReader::Entry() const { return folder_->At(VisitedEntry()).info; }

// Listing asks each entry for these alone; they are read straight from the index bytes.
std::string BarReader::Symbol() const {
  size_t at = VisitedEntry();
  return ms::EntrySymbol(folder_->view, at);
}
int32_t BarReader::Interval() const {
  size_t at = VisitedEntry();
  return ms::EntryInterval(folder_->view, at);
}

void BarReader::OpenSecurity(const std::string& symbol, int32_t periodicity, int32_t interval) {
  RequireFolder();
  CloseSecurity();
  int found = ms::FindSecurity(folder_->view, symbol, periodicity, interval);
  if (found < 0)
    throw RuntimeError(err::kSecurityNotFound,
                       "The folder " + fileio::Text(folder_->path) + " has no security \"" +
                           symbol + "\" with periodicity " + std::to_string(periodicity) +
                           " and interval " + std::to_string(interval) + ".");
  security_ = found;
}

void BarReader::ClearBars() {
  for (auto* v : {&dates_, &times_}) v->clear();
  for (auto* v : {&opens_, &highs_, &lows_, &closes_, &volumes_, &openInterest_}) v->clear();
}

const SecurityInfo& BarReader::Security() const {
  RequireSecurity();
  return folder_->At(static_cast<size_t>(security_)).info;
}

int32_t BarReader::BarCount() {
  RequireSecurity();
  if (barsLoaded_) return BarsLoaded();
  const ms::IndexEntry& entry = folder_->At(static_cast<size_t>(security_));
  auto path = folder_->DataFile(entry.info.FileNumber);
  uint8_t header[32] = {};
  auto length = static_cast<size_t>(entry.layout.RecordLength());
  int64_t size = fileio::ReadAt(path, 0, header, length);
  if (size < 0) return 0;
  return ms::BarsHeldOf(header, static_cast<size_t>(size), entry.layout, fileio::Text(path));
}

void BarReader::LoadBars() {
  RequireSecurity();
  if (barsLoaded_) return;
  const ms::IndexEntry& entry = folder_->At(static_cast<size_t>(security_));
  auto path = folder_->DataFile(entry.info.FileNumber);
  fileio::InputFile file;
  if (!file.Open(path))
    throw RuntimeError(err::kBadDataFile, "The data file " + fileio::Text(path) + " of \"" +
                                              entry.info.Symbol + "\" is missing.");
  // The header first, then the bars in chunks that stay in the cache (few large reads cost less
  // than many small ones). The eight arrays grow by a block at a time and each block is decoded
  // straight into them; growing leaves the new elements unzeroed, so each is written once.
  auto length = static_cast<size_t>(entry.layout.RecordLength());
  constexpr size_t kChunkBars = 8192, kBlockBars = 2048;
  // Not zeroed first: every byte looked at is read into it.
  auto chunk = std::make_unique_for_overwrite<uint8_t[]>((kChunkBars + 1) * length);
  auto size = static_cast<size_t>(std::min<uint64_t>(file.Size(), length));
  file.Read(0, chunk.get(), size);
  // Only the header's bytes are looked at; a file shorter than its header says gives the bars
  // it holds.
  int32_t count = ms::BarsHeldOf(chunk.get(), static_cast<size_t>(file.Size()), entry.layout,
                                 fileio::Text(path));
  auto n = static_cast<size_t>(count);
  for (auto* v : {&dates_, &times_}) {
    v->clear();
    v->reserve(n);
  }
  for (auto* v : {&opens_, &highs_, &lows_, &closes_, &volumes_, &openInterest_}) {
    v->clear();
    v->reserve(n);
  }
  BarColumn<float>* values[6] = {&opens_, &highs_, &lows_, &closes_, &volumes_, &openInterest_};
  // Folders from some producers hold bars out of order or twice. The order is noticed block by
  // block while the block is still in the cache, so that only such a file is sorted.
  const bool byTime = ms::KeyedByTime(entry.info);
  bool ordered = true;
  for (size_t done = 0; done < n;) {
    size_t bars = std::min(kChunkBars, n - done);
    // Decoding expects a header record before the first bar; the chunk keeps one slot free.
    file.Read((done + 1) * length, chunk.get() + length, bars * length);
    for (size_t at = 0; at < bars; at += kBlockBars) {
      size_t block = std::min(kBlockBars, bars - at);
      size_t from = dates_.size();
      for (auto* v : {&dates_, &times_}) v->resize(from + block);
      for (auto* v : values) v->resize(from + block);
      ms::DecodeColumns(chunk.get() + at * length, static_cast<int32_t>(block), entry.layout,
                        dates_.data() + from, times_.data() + from, opens_.data() + from,
                        highs_.data() + from, lows_.data() + from, closes_.data() + from,
                        volumes_.data() + from, openInterest_.data() + from);
      // From the bar before the block, so that the step between blocks is looked at too.
      size_t check = from > 0 ? from - 1 : 0;
      ordered &=
          ms::InOrder(dates_.data() + check, times_.data() + check, dates_.size() - check, byTime);
    }
    done += bars;
  }
  // The writer keeps bars in order, one per date (and time), so the bars of a file that holds
  // them otherwise are put the same way for both to agree.
  std::vector<uint32_t> keep;
  if (!ordered && ms::OrderBars(dates_.data(), times_.data(), dates_.size(), byTime, keep)) {
    auto pick = [&keep](auto& column) {
      std::remove_reference_t<decltype(column)> kept;
      kept.reserve(keep.size());
      for (uint32_t i : keep) kept.push_back(column[i]);
      column.swap(kept);
    };
    pick(dates_);
    pick(times_);
    for (auto* v : values) pick(*v);
  }
  barsLoaded_ = true;
}

void BarReader::ReadAllBars() {
  RequireSecurity();
  barsLoaded_ = false;
  LoadBars();
}

void BarReader::SeekDate(int32_t date, int32_t time) {
  LoadBars();
  int32_t n = BarsLoaded();
  if (n == 0)
    throw RuntimeError(err::kSeekPastEnd, "The security \"" + Security().Symbol +
                                              "\" holds no bar, so no bar is dated " +
                                              std::to_string(date) + " or later.");
  if (date < dates_[0])
    throw RuntimeError(err::kSeekBeforeFirst,
                       "The date " + std::to_string(date) + " lies before the first bar of \"" +
                           Security().Symbol + "\" (" + std::to_string(dates_[0]) + ").");
  int32_t lo = 0, hi = n; // first bar with (date, time) >= the wanted one
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    bool before = dates_[mid] < date || (dates_[mid] == date && times_[mid] < time);
    if (before) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == n)
    throw RuntimeError(err::kSeekPastEnd, "The date " + std::to_string(date) +
                                              " lies after the last bar of \"" + Security().Symbol +
                                              "\" (" + std::to_string(dates_[n - 1]) + ").");
  position_ = lo;
}

void BarReader::SeekDate(const std::string& date, int32_t time) {
  bool digits = date.size() == 8 &&
                std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits)
    throw RuntimeError(err::kBadBar, "The date \"" + date + "\" is not eight digits YYYYMMDD.");
  SeekDate(std::stoi(date), time);
}

void BarReader::MoveFirst() {
  RequireSecurity();
  position_ = 0;
}

void BarReader::MoveToEnd() {
  LoadBars();
  position_ = BarsLoaded();
}

void BarReader::MoveBy(int32_t n) {
  RequireSecurity();
  int64_t p = static_cast<int64_t>(position_) + n;
  position_ = static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

void BarReader::ReadRecord() {
  LoadBars();
  if (position_ < 0 || position_ >= BarsLoaded())
    throw RuntimeError(err::kNoRecord, "There is no bar at position " + std::to_string(position_) +
                                           " of \"" + Security().Symbol + "\", which holds " +
                                           std::to_string(BarsLoaded()) + " bars.");
  auto i = static_cast<size_t>(position_);
  record_ = Bar{dates_[i], times_[i],  opens_[i],   highs_[i],
                lows_[i],  closes_[i], volumes_[i], openInterest_[i]};
  haveRecord_ = true;
}

const Bar& BarReader::Record() const {
  RequireSecurity();
  if (!haveRecord_) throw RuntimeError(err::kNoRecord, "No bar has been read.");
  return record_;
}

int32_t BarReader::RecordDate() const { return Record().Date; }

} // namespace ml
