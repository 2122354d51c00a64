#pragma once
// BarReader: reads a MetaStock data folder (MASTER, EMASTER, XMASTER and the Fn.DAT / Fn.MWD
// data files). It never changes a file: every file is opened read-only, shared with other
// programs, read and closed again within the call that needs it.
//
// Folder texts are UTF-8 and may use "\" or "/" as separators, with or without a trailing one.
// File names inside the folder are matched without regard to case.
//
// Every failure is an ml::RuntimeError with a number of metastock_errors.h. Reading with no
// folder or no security open raises kNoFolderOpen / kNoSecurityOpen; closing what is not open
// does nothing.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bardata/metastock_errors.h"
#include "bardata/metastock_types.h"

namespace ml {

// The allocator of BarColumn: elements added by growing are left as they are (a plain vector
// would zero them first), for arrays that are filled right after they grow.
template <class T>
struct UnzeroedAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = UnzeroedAllocator<U>;
  };
  UnzeroedAllocator() = default;
  template <class U>
  UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// One array of the bars read. It compares equal to a plain vector of the same values and
// converts to one (a copy).
template <class T>
class BarColumn : public std::vector<T, UnzeroedAllocator<T>> {
 public:
  using std::vector<T, UnzeroedAllocator<T>>::vector;
  operator std::vector<T>() const { return std::vector<T>(this->begin(), this->end()); }
  friend bool operator==(const BarColumn& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};

class BarReader {
 public:
  BarReader();
  ~BarReader();
  BarReader(const BarReader&) = delete;
  BarReader& operator=(const BarReader&) = delete;

  // Reads the folder's index. Raises kNoMetaStockData (1617) when the folder does not exist or
  // holds no MASTER file, kBadIndex when an index file is damaged. An EMASTER that disagrees with
  // MASTER is ignored (MASTER holds); so are .bak files. Closes any folder open before.
  void OpenDirectory(const std::string& folder);
  void CloseDirectory();

  // The number of securities: MASTER's records, then XMASTER's.
  int32_t SecurityCount() const;

  // Entries not yet visited. NextEntry moves to the next one (MASTER order, then XMASTER order)
  // and makes it the open security, so that its bars can be read at once; kNoMoreEntries after
  // the last.
  int32_t EntriesLeft() const;
  void NextEntry();

  // Of the entry moved to (kNoRecord before the first NextEntry). Interval is -1 for
  // daily, weekly and monthly securities, else the minutes (0 for tick data).
  std::string Symbol() const;
  int32_t Interval() const;
  const SecurityInfo& Entry() const;

  // Opens the first security whose symbol is the one given exactly (as Symbol gives it) and
  // that matches, else the first whose symbol equals it without surrounding blanks, regardless
  // of case, and that matches: so a folder holding "aam" and "AAM" opens "AAM" for "AAM".
  // Interval -1 matches any non-intraday security when periodicity is kDaily, else only that
  // periodicity; intraday (periodicity 0) needs the same interval. Raises kSecurityNotFound
  // otherwise. The position is then on the first bar.
  void OpenSecurity(const std::string& symbol, int32_t periodicity, int32_t interval);
  void CloseSecurity();

  // The open security's index facts, and the number of bars its data file holds: its header's
  // count, or the whole records that follow the header when the file is shorter than that
  // (reads only the data file's header and size; 0 when the data file is missing). Once the
  // bars are read, the number of bars read.
  const SecurityInfo& Security() const;
  int32_t BarCount();

  // Reads every bar of the open security into the eight arrays below (replacing them), in the
  // order the writer keeps: ascending by date, and for intraday securities by date and time,
  // one bar per date (and time). Bars the file holds out of that order are put into it; of bars
  // that share a date (and time) the one stored last is kept, as the writer keeps the bar
  // written last. A data file shorter than its header says gives the bars it holds. Raises
  // kBadDataFile when the data file is missing or its header is damaged.
  void ReadAllBars();
  const BarColumn<int32_t>& Dates() const { return dates_; }
  const BarColumn<int32_t>& Times() const { return times_; }
  const BarColumn<float>& Opens() const { return opens_; }
  const BarColumn<float>& Highs() const { return highs_; }
  const BarColumn<float>& Lows() const { return lows_; }
  const BarColumn<float>& Closes() const { return closes_; }
  const BarColumn<float>& Volumes() const { return volumes_; }
  const BarColumn<float>& OpenInterest() const { return openInterest_; }

  // Positions on the first bar dated on or after date (YYYYMMDD) and, for equal dates, timed
  // at or after time (HHMMSS). A date before the first bar's date raises kSeekBeforeFirst
  // (1659); a date and time after the last bar, or a security without bars, raise kSeekPastEnd
  // (1604). A date equal to the first bar's date is found normally. The text form takes the
  // date as eight digits; anything else raises kBadBar.
  void SeekDate(int32_t date, int32_t time = 0);
  void SeekDate(const std::string& date, int32_t time = 0);

  // The position: MoveFirst goes to bar 0, MoveToEnd past the last bar, MoveBy n bars on
  // (negative n goes back). Moving is never an error; reading off the bars is.
  void MoveFirst();
  void MoveToEnd();
  void MoveBy(int32_t n);
  int32_t Position() const { return position_; }

  // Reads the bar at the position (kNoRecord when the position is not on a bar); RecordDate and
  // Record give the bar last read (kNoRecord before any).
  void ReadRecord();
  int32_t RecordDate() const;
  const Bar& Record() const;

 private:
  struct Folder;
  void RequireFolder() const {
    if (!folder_) NoFolder();
  }
  [[noreturn]] static void NoFolder();
  [[noreturn]] static void NoMoreEntries();
  void RequireSecurity() const;
  void ClearBars();
  size_t VisitedEntry() const; // the entry moved to, or kNoRecord
  void LoadBars();             // reads the open security's data file once
  int32_t BarsLoaded() const { return static_cast<int32_t>(dates_.size()); }

  std::unique_ptr<Folder> folder_; // its decoded entries are filled in as they are asked for
  int32_t count_ = 0;              // its number of securities
  int32_t nextEntry_ = 0;
  int32_t entry_ = -1;    // index of the entry moved to, -1 for none
  int32_t security_ = -1; // index of the open security, -1 for none
  bool barsLoaded_ = false;
  int32_t position_ = 0;
  bool haveRecord_ = false;
  Bar record_;
  BarColumn<int32_t> dates_, times_;
  BarColumn<float> opens_, highs_, lows_, closes_, volumes_, openInterest_;
};

// Listing calls these once per entry of folders with thousands, so they are inline.
inline int32_t BarReader::SecurityCount() const {
  RequireFolder();
  return count_;
}

inline int32_t BarReader::EntriesLeft() const { return SecurityCount() - nextEntry_; }

inline void BarReader::NextEntry() {
  if (EntriesLeft() < 1) NoMoreEntries();
  CloseSecurity();
  entry_ = nextEntry_++;
  security_ = entry_;
}

inline void BarReader::CloseSecurity() {
  security_ = -1;
  barsLoaded_ = false;
  position_ = 0;
  haveRecord_ = false;
  if (!dates_.empty()) ClearBars();
}

} // namespace ml
