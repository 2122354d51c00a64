#pragma once
// The bytes of a MetaStock data folder: MBF floats, the three index files and the data files.
// Pure functions over byte buffers, so that the reader, the writer, the tools and the fuzzer
// share one decoder. Damaged input raises ml::RuntimeError (kBadIndex, kBadDataFile) naming the
// file; nothing here reads past the end of a buffer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bardata/metastock_types.h"

namespace ml::ms {

inline constexpr size_t kMasterRecord = 53;
inline constexpr size_t kEmasterRecord = 192;
inline constexpr size_t kXmasterRecord = 150;
inline constexpr int32_t kMaxMasterFileNumber = 255;
inline constexpr int32_t kEmptyDate = 19000101; // the dates of a security without bars

// MBF single <-> IEEE float. Exponent bytes 0..2 read as 0 (one vendor writes zero as 00 00 00
// 02). MbfFromFloat returns false for values MBF cannot hold (infinite, NaN, |x| >= 2^127).
float FloatFromMbf(const uint8_t* bytes);
bool MbfFromFloat(float value, uint8_t* bytes);

// Dates as the files hold them (CYYMMDD: (year - 1900) * 10000 + month * 100 + day) and as the
// program passes them (YYYYMMDD).
int32_t DateFromCyymmdd(float value); // 0 for a value that is no whole number in range
float CyymmddFromDate(int32_t yyyymmdd);
bool ValidDate(int32_t yyyymmdd); // 1800-01-01 .. 2200-12-31 with a real month and day
// 000000 .. 235959 (inline: the writer checks every bar's time).
inline bool ValidTime(int32_t t) {
  return t >= 0 && t <= 235959 && t / 100 % 100 < 60 && t % 100 < 60;
}

// Fields of a bar record in their fixed record order.
enum Field { kDate, kTime, kOpen, kHigh, kLow, kClose, kVolume, kOpenInterest, kFieldCount };

// Which fields a security's records hold: offset[f] is the byte offset of field f in a record,
// -1 when absent.
struct Layout {
  std::array<int, kFieldCount> offset{};
  int fields = 0;
  int RecordLength() const { return fields * 4; }
  uint8_t Bitset() const;
};
// From EMASTER's / XMASTER's bitset (false when it lacks the date or holds too few fields).
bool LayoutFromBitset(uint8_t bitset, Layout& layout);
// From MASTER's field count and periodicity letter (false for counts outside 4..8).
bool LayoutFromCount(int count, char periodicityLetter, Layout& layout);

int32_t PeriodicityFromLetter(char letter); // 'I' 0, 'W' 2, 'M' 3, anything else 1
char LetterFromPeriodicity(int32_t periodicity);

// One security of the index, and where its records are.
struct IndexEntry {
  SecurityInfo info;
  Layout layout;
  bool inXmaster = false;
  size_t record = 0;                   // 1-based record number in MASTER (and EMASTER) or XMASTER
  int32_t firstTime = 0, lastTime = 0; // EMASTER's, when it is used
};

// The decoded index of a folder. The raw bytes are kept so that a writer changes only its own.
struct FolderIndex {
  std::vector<uint8_t> master, emaster, xmaster;
  bool hasMaster = false, hasEmaster = false, hasXmaster = false;
  bool emasterInStep = false; // EMASTER exists and agrees with MASTER record for record
  std::string emasterProblem; // why EMASTER is not used, when it exists
  std::vector<IndexEntry> entries;
};

// Decodes the index files' bytes (names are used in messages). Raises kBadIndex for a MASTER or
// XMASTER whose size disagrees with its record count, a record without a usable layout or file
// number. An EMASTER that disagrees leaves emasterInStep false and is otherwise ignored.
void ParseIndex(FolderIndex& index, const std::string& masterName, const std::string& emasterName,
                const std::string& xmasterName);

// ParseIndex in two steps, for a reader that lists large folders: the index files' bytes, kept
// wherever the caller keeps them, are checked whole, but an entry is decoded only when asked for.
struct IndexView {
  std::span<const uint8_t> master, emaster, xmaster;
  bool hasMaster = false, hasEmaster = false, hasXmaster = false;
  // Set by CheckIndex: the number of entries (MASTER's first, then XMASTER's) and what
  // ParseIndex sets in a FolderIndex.
  size_t masterCount = 0, count = 0;
  bool emasterInStep = false;
  std::string emasterProblem;
};
IndexView ViewOf(const FolderIndex& index); // its bytes, not yet checked
// Raises what ParseIndex raises.
void CheckIndex(IndexView& view, const std::string& masterName, const std::string& emasterName,
                const std::string& xmasterName);
// Entry `position` (below view.count) of a view that passed CheckIndex, as ParseIndex puts it
// into entries; EntrySymbol, EntryLetter and EntryInterval give one part of it (info.Symbol,
// info.PeriodicityLetter, info.Interval) for less.
IndexEntry DecodeEntry(const IndexView& view, size_t position);
std::string EntrySymbol(const IndexView& view, size_t position);
char EntryLetter(const IndexView& view, size_t position);
int32_t EntryInterval(const IndexView& view, size_t position);

// The name of a security's data file: F<n>.DAT up to 255, F<n>.MWD above.
std::string DataFileName(int32_t fileNumber);

// The number of bars a data file's bytes hold. Raises kBadDataFile when the header's record
// number is 0 or the file is shorter than the header says; bytes beyond it are ignored.
int32_t BarCountOf(const uint8_t* data, size_t size, const Layout& layout, const std::string& name);
// The number of bars a reader takes from a data file of `size` bytes whose header is at data:
// the header's count, or the whole records that follow it when the file is shorter. Raises
// kBadDataFile as BarCountOf does for a header that is missing or counts no record.
int32_t BarsHeldOf(const uint8_t* data, size_t size, const Layout& layout, const std::string& name);

// Decodes one bar record.
Bar DecodeRecord(const uint8_t* record, const Layout& layout);
// Decodes bar `index` (0-based) of a data file whose bytes hold at least that many bars.
Bar DecodeBar(const uint8_t* data, const Layout& layout, int32_t index);

// Decodes `count` bars of a data file (whose bytes hold at least that many) into eight arrays
// of at least count elements each: the fast path of reading a whole security.
void DecodeColumns(const uint8_t* data, int32_t count, const Layout& layout, int32_t* dates,
                   int32_t* times, float* opens, float* highs, float* lows, float* closes,
                   float* volumes, float* openInterest);

// The order of a security's bars: ascending by date, and by time within a date where byTime
// (intraday securities), one bar per date (and time). Of bars that share one, the one stored
// last is kept, as writing a bar over an existing one replaces it. Returns false when the n
// bars are in that order already; else true, with keep holding the positions of the bars to
// keep, in order.
bool OrderBars(const int32_t* dates, const int32_t* times, size_t n, bool byTime,
               std::vector<uint32_t>& keep);
// Whether n bars are in the order OrderBars puts them in already (no bar repeats or comes
// before the bar stored before it). Cheap enough to run on each block of bars as it is decoded.
bool InOrder(const int32_t* dates, const int32_t* times, size_t n, bool byTime);
// Whether a security's bars are told apart by date and time rather than by date alone.
inline bool KeyedByTime(const SecurityInfo& info) { return info.PeriodicityLetter == 'I'; }

// The ways DecodeColumns can work: eight bars at a time where the processor has AVX-512 (with
// fewer instructions per field) or AVX2, else four with SSE2, else one value at a time. Each gives
// exactly the same results; DecodeColumns takes the best one present, DecodeColumnsWith the one
// asked for (the scalar one when it is absent).
enum class DecodeUnit { kAvx512, kAvx2, kSse2, kScalar };
bool HasDecodeUnit(DecodeUnit unit);
void DecodeColumnsWith(DecodeUnit unit, const uint8_t* data, int32_t count, const Layout& layout,
                       int32_t* dates, int32_t* times, float* opens, float* highs, float* lows,
                       float* closes, float* volumes, float* openInterest);

// Whether ValidTime takes each of n times.
bool ValidTimes(const int32_t* times, size_t n);

// Encodes n bars of eight arrays into consecutive records at out (layout.RecordLength() bytes
// each), the encoding of EncodeBar without its checks: the fast path of writing a whole security.
// Returns false when a value cannot be held in MBF (its field then holds no meaningful value).
bool EncodeColumns(const int32_t* dates, const int32_t* times, const float* opens,
                   const float* highs, const float* lows, const float* closes, const float* volumes,
                   const float* openInterest, size_t n, const Layout& layout, uint8_t* out);

// Encodes a bar into a record of layout.RecordLength() bytes. Raises kBadBar for values MBF
// cannot hold.
void EncodeBar(const Bar& bar, const Layout& layout, uint8_t* record);

// Builds a data file header for `bars` bars (the rest of the record zero).
void EncodeHeader(int32_t bars, const Layout& layout, uint8_t* record);

// Little-endian helpers.
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutI32(uint8_t* p, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
float GetIeee(const uint8_t* p);
void PutIeee(uint8_t* p, float v);

// Writes the index dates of entry for bars [first .. last] (none when hasBars is false) into
// the raw index bytes, as the writer's rules say; wasEmpty tells whether the security had no
// bars before the change. Returns which files changed: bit 0 MASTER, 1 EMASTER, 2 XMASTER.
int UpdateIndexDates(FolderIndex& index, IndexEntry& entry, bool hasBars, const Bar& first,
                     const Bar& last, bool wasEmpty);

// Appends a new security's records to the raw index bytes (creating the files' headers when
// missing) and to entries. Raises kBadBar for texts or fields it cannot store, kFolderFull when
// no file number is left. Returns the new entry's position in entries.
size_t AddSecurity(FolderIndex& index, const NewSecurity& security);

} // namespace ml::ms
