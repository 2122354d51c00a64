#pragma once
// The writer's state while a folder is open, shared by its two source files: bar_writer.cpp (the
// operations, and the whole-file paths) and bar_writer_ends.cpp (the reading of a data file's
// ends, which changes near the end of a file in order take instead of the whole file).
#include <array>
#include <climits>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bardata/bar_writer.h"
#include "bardata/file_io.h"
#include "bardata/metastock_folder.h"
#include "common/runtime_error.h"

namespace ml {

namespace bar_writer_detail {
// The order of bars: by date, and for intraday securities by date and time.
struct Key {
  int32_t date, time;
  bool operator<(const Key& o) const { return date != o.date ? date < o.date : time < o.time; }
  bool operator==(const Key& o) const { return date == o.date && time == o.time; }
};
// The eight arrays given to WriteBars.
struct Given {
  std::span<const int32_t> dates, times;
  std::span<const float> opens, highs, lows, closes, volumes, oi;
  size_t Size() const;
  Bar At(size_t i) const;
  std::vector<Bar> Bars() const;
  // Raises kBadBar for arrays of different lengths.
  void CheckLengths() const;
  // Whether the bars ascend by date (and time where intraday), none twice.
  bool InOrder(bool intraday) const;
};
} // namespace bar_writer_detail

struct BarWriter::State {
  using Key = bar_writer_detail::Key;
  using Given = bar_writer_detail::Given;
  ms::Folder folder;
  std::string text;
  int security = -1;

  void RequireFolder() const {
    if (text.empty())
      throw RuntimeError(err::kNoFolderOpen, "No MetaStock folder is open for writing.");
  }
  void RequireSecurity() const {
    RequireFolder();
    if (security < 0) throw RuntimeError(err::kNoSecurityOpen, "No security is open for writing.");
  }
  ms::IndexEntry& Entry() { return folder.index.entries[static_cast<size_t>(security)]; }
  // The open security's data file, looked for in the folder once per opening.
  std::filesystem::path dataFile;
  const std::filesystem::path& DataFile() {
    if (dataFile.empty()) dataFile = folder.DataFile(Entry());
    return dataFile;
  }
  bool Intraday() { return ms::KeyedByTime(Entry().info); }
  Key KeyOf(const Bar& b) { return Key{b.Date, Intraday() ? b.Time : 0}; }

  // Every bar of the open security as the reader gives them (none when its data file is
  // missing): in order, one per date (and time), the one stored last. inOrder tells whether the
  // file stores them so already; when it does not, a change rewrites the whole file.
  std::vector<Bar> LoadAll(bool& inOrder);
  // Bars as stored put into the reader's order.
  std::vector<Bar> InReaderOrder(std::vector<Bar> bars, bool& inOrder);
  // The first `count` bars of a data file's bytes.
  std::vector<Bar> DecodeAll(const std::vector<uint8_t>& bytes, int32_t count);
  // Merges sorted, unique `input` into `bars` (the given bar wins on equal keys) and stores them;
  // inOrder as LoadAll gave it.
  void Merge(std::vector<Bar>& bars, const std::vector<Bar>& input, bool inOrder);
  // Replaces the open security's bars; records before firstChanged are known to be unchanged.
  void StoreAll(const std::vector<Bar>& bars, size_t firstChanged, bool wasEmpty);
  // Writes the `size` bytes at `bytes` (a header record, then the encoded records from
  // firstChanged on) for a security of `count` bars from `first` to `last`.
  void StoreRecords(uint8_t* bytes, size_t size, size_t count, size_t firstChanged,
                    const Bar& first, const Bar& last, bool wasEmpty);

  // The steps of WriteBars. Bars given in order are encoded straight into the records to write
  // and, when they all come after the file's last bar, written after it as they are; any other
  // bars are checked, put in order (the one given last of a date wins) and merged.
  void WriteInOrder(const Given& given);
  // Encodes given bars in order into consecutive records at out, raising kBadBar for the first
  // one that cannot be stored.
  void EncodeInOrder(const Given& given, uint8_t* out);
  // Whether bars from `first` on all come after the last bar of a file known to be in order
  // (or an empty or missing one); sets count to the file's bars and first to its first bar.
  bool AllAfterLast(Bar& first, size_t& count);
  void WriteAnyOrder(const Given& given);
  // The file's bars (as the reader gives them) merged with sorted, unique input, and stored.
  void MergeGiven(const std::vector<Bar>& input);
  // Checks a bar before anything is written, encoding it into record (RecordLength bytes).
  void Check(const Bar& bar, uint8_t* record);

  // The data file's bytes as they are (header and bar records; none when it is missing).
  struct Raw {
    std::vector<uint8_t> bytes;
    int32_t count = 0;
    size_t length = 0;
    std::filesystem::path path;
  };
  Raw LoadRaw();
  // Deletes the bars that remove() picks: in a file whose bars are in order by moving later
  // records up, without re-encoding the rest; else by rewriting the reader's bars without them.
  void RemoveRaw(Raw& raw, const std::function<bool(const Bar&)>& remove);
  bool AnyRaw(const std::function<bool(const Bar&)>& match);
  void WriteIndex(int changed);

  // The data file as far as a change near its end needs it: its header, its first and last
  // bars, and the bars looked up, read one record at a time from the file kept open.
  struct Ends {
    // Opened at the first read or write that the ends remembered from an earlier call do not
    // answer.
    fileio::File& File();
    fileio::File file;
    bool opened = false;
    fileio::File::Mode mode = fileio::File::kRead;
    std::filesystem::path path;
    const ms::Layout* layout = nullptr;
    size_t length = 0;
    int32_t count = 0;
    Bar first, last;
    // The bars are in order, one per date (and time), the header fits the file's size, and the
    // index's first and last dates (and times) are those of its first and last bars, as this
    // writer leaves them. The order is known without reading the bars when this process wrote
    // the file or read it whole and found it so, and the file's stamp is still the one it had
    // then; any other file is read whole once to tell. A file that fails this (stale index
    // dates, bars out of order or twice, a partial last record) takes the whole-file paths.
    bool trusted = false;
    fileio::Stamp stamp;
    std::deque<std::pair<size_t, std::array<uint8_t, 32>>> records; // read so far, kept in place
    const uint8_t* Record(size_t i);
    Bar At(size_t i) { return ms::DecodeRecord(Record(i), *layout); }
  };
  // False when the data file is missing.
  bool OpenEnds(Ends& ends, fileio::File::Mode mode);
  // Whether the bars of an opened file ascend by date (and time) throughout; reads it whole.
  bool AscendsThroughout(Ends& ends);
  // Notes that the open security's data file, with this stamp, holds its bars in order (every
  // change of this writer leaves it so); with ends, also its bar count and its first and last
  // records, which a later call then takes instead of reading them.
  void KnowInOrder(const fileio::Stamp& stamp, Ends* ends = nullptr);
  static bool KnownInOrder(const std::filesystem::path& path, const fileio::Stamp& stamp);
  // Fills ends from what KnowInOrder kept when the file's stamp is still the one it had then.
  bool RememberedEnds(Ends& ends);
  // The first bar of a trusted file whose key is not below key (count when there is none).
  size_t FirstAtOrAfter(Ends& ends, const Key& key);
  // Removes bars [from, to) of a trusted file when they are its last: a new header count, a
  // shorter file and the index's last date. False when they are not its last.
  bool CutTail(Ends& ends, size_t from, size_t to);
  // Appends an encoded record (its bar, bar) after the last bar of a trusted file: the record,
  // the header's count and the index's dates. False, writing nothing, when the file holds the
  // most bars a security may.
  bool AppendAfterLast(Ends& ends, const uint8_t* record, const Bar& bar);
  // Puts an encoded record in place of bar `at` of a trusted file; one that holds the same bytes
  // is not written again.
  void ReplaceAt(Ends& ends, size_t at, const uint8_t* record);
  // Whether a bar matching key and match exists: a lookup in a trusted file, else a scan.
  bool Exists(const Key& key, const std::function<bool(const Bar&)>& match);
};

} // namespace ml
