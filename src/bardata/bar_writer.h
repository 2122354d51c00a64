#pragma once
// BarWriter: changes the bars of securities in one MetaStock data folder, keeping MASTER,
// EMASTER and XMASTER consistent with the data files (first and last dates and times, record
// counts) and leaving every other byte of the index files as it was. It writes only into the
// folder it was opened on, and holds no file open between calls.
//
// Bars are kept in ascending order, one per date for daily, weekly and monthly securities and
// one per date and time for intraday ones; writing a bar whose date (and time) already exists
// replaces it. A security whose data file is missing (an index copied without its data files)
// counts as having no bars; the first write creates the file. A data file that another program
// left with bars out of order or with a date (and time) twice holds the bars BarReader reads
// from it (the one stored last of each date); the first change rewrites it whole, in order.
// The index's first and last dates (and times) are always those of the first and last bars.
//
// A partial record at the end of a data file is left out, as the reader leaves it out; the
// first change drops it.
//
// Each call reads no more of a data file than it needs: appending, replacing a bar, the tests of
// existence and deleting the last bars read its header and the records they look at, when the
// index's first and last dates agree with the file's first and last bars and the file is known
// to hold its bars in order: this process wrote it, or read it whole and found it so, and its
// size and times of writing are still those it had then. Any other file is read whole once to
// tell; one that holds bars out of order or a date (and time) twice is changed whole.
//
// Folder texts are UTF-8 and may use "\" or "/" as separators, with or without a trailing one.
// Every failure is an ml::RuntimeError with a number of metastock_errors.h. Writing, deleting
// or testing bars with no folder or no security open raises kNoFolderOpen / kNoSecurityOpen;
// closing what is not open does nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bardata/file_use.h"
#include "bardata/metastock_errors.h"
#include "bardata/metastock_types.h"

namespace ml {

class BarWriter {
 public:
  // probe answers FilesInUse; nullptr means the platform's own.
  explicit BarWriter(FileUseProbe* probe = nullptr);
  ~BarWriter();
  BarWriter(const BarWriter&) = delete;
  BarWriter& operator=(const BarWriter&) = delete;

  // Opens an existing folder for writing and reads its index files (a folder without them is
  // an empty folder to which CreateSecurity can add). Raises kNoMetaStockData when the folder
  // does not exist, kBadIndex when MASTER or XMASTER is damaged. An EMASTER that disagrees with
  // MASTER (which the reader ignores) is never written: MASTER and XMASTER are kept right and
  // that EMASTER stays byte for byte as it was.
  void OpenDirectory(const std::string& folder);
  void CloseDirectory();

  // True when another program holds one of the folder's MetaStock files (index or data files).
  // Needs no open folder; a missing folder holds nothing.
  bool FilesInUse(const std::string& folder);

  // True when the open folder has a security of that symbol (compared as BarReader does).
  bool SecurityExists(const std::string& symbol) const;

  // Opens a security for writing, matched as BarReader::OpenSecurity matches. Raises
  // kSecurityNotFound when the folder has none.
  void OpenSecurity(const std::string& symbol, int32_t periodicity, int32_t interval);
  void CloseSecurity();

  // Adds a security without bars (index records and a header-only data file) and leaves it
  // open. Used by tools and tests; the folder's index files are created when missing. Raises
  // kSecurityExists when the symbol with that periodicity and interval is there already,
  // kFolderFull when no file number is left, kBadBar for fields or texts it cannot store.
  void CreateSecurity(const NewSecurity& security);

  // Writes all bars of the eight arrays (which must be of one length) into the open security,
  // merged with the bars it holds; of given bars that share a date (and time) the one given
  // last is written. Raises kBadBar for arrays of different lengths, dates or
  // times out of range or non-finite prices, kTooManyBars beyond 65,500 bars; nothing is
  // written then.
  void WriteBars(std::span<const int32_t> dates, std::span<const int32_t> times,
                 std::span<const float> opens, std::span<const float> highs,
                 std::span<const float> lows, std::span<const float> closes,
                 std::span<const float> volumes, std::span<const float> openInterest);

  // Writes one bar; appending after the last bar touches only the end of the data file.
  void WriteBar(int32_t date, int32_t time, float open, float high, float low, float close,
                float volume, float openInterest);

  // Deletes the bars dated from `from` to `to`, both included (nothing when from > to).
  void DeleteRange(int32_t from, int32_t to);

  // Whether a bar of that date exists; deletes every bar of that date (none: no change).
  bool DailyBarExists(int32_t date);
  void DeleteDailyBar(int32_t date);

  // The same by date and time.
  bool IntradayBarExists(int32_t date, int32_t time);
  void DeleteIntradayBar(int32_t date, int32_t time);

 private:
  struct State;
  std::unique_ptr<State> state_;
  FileUseProbe* probe_;
};

} // namespace ml
