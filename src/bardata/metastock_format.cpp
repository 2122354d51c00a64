/*
 * Converts between the bytes of MetaStock index files (MASTER, EMASTER, XMASTER) and data files
 * and the library's entries and bars. CheckIndex checks the index bytes as a whole and records
 * counts in an IndexView; DecodeEntry, EntrySymbol, EntryLetter and EntryInterval then read single
 * entries straight from those bytes, and ParseIndex runs the check and decodes every entry into a
 * FolderIndex. Entry positions number MASTER's records first, then XMASTER's, and record 0 of
 * every file is its header. A data file is a header record followed by fixed-length bar records of
 * 4-byte MBF floats placed by a Layout. UpdateIndexDates and AddSecurity edit a FolderIndex's
 * bytes in place, for the caller to write back.
 */
#include "bardata/metastock_format.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "bardata/metastock_errors.h"
#include "common/runtime_error.h"

namespace ml::ms {
namespace {

// The bit that marks each field, in Field order, in the stored field set (EMASTER byte 7, XMASTER
// byte 70); Bitset and the layout table both use it, so the two directions agree.
constexpr uint8_t kBit[kFieldCount] = {0x01, 0x80, 0x20, 0x02, 0x04, 0x08, 0x10, 0x40};

// [[noreturn]] lets the checks below call it without a return path of their own.
[[noreturn]] void BadIndex(const std::string& file, const std::string& what) {
  throw RuntimeError(err::kBadIndex, "The index file " + file + " is damaged: " + what + ".");
}

std::string Num(size_t n) { return std::to_string(n); }

// Each byte from 0x80 up becomes two UTF-8 bytes; 0xE9, for one, becomes 0xC3 0xA9. Kept out of
// line because most fields are plain ASCII.
[[gnu::cold, gnu::noinline]] std::string Utf8FromLatin1(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = p[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Field text: up to the first NUL, without trailing blanks; the bytes are Windows ANSI text,
// taken as Latin-1 and turned into UTF-8.
// Inlined, so that a field of known length is read with no loop.
[[gnu::always_inline]] inline std::string TextField(const uint8_t* p, size_t length) {
  // The field is looked at eight bytes at a time, the last eight overlapping the ones before
  // when its length is no multiple of eight, to find the first NUL and whether a byte before it
  // lies beyond ASCII (blanks do not).
  size_t n = length;
  // OR of every byte before the NUL; bit 7 set in any lane means some byte lies beyond ASCII.
  uint64_t high = 0;
  // Only on little-endian machines does the lowest set bit of a word belong to the byte with the
  // lowest address, which the NUL search below relies on.
  if (std::endian::native == std::endian::little && length >= 8) {
    for (size_t at = 0;; at += 8) {
      // The last word is pulled back to end at the field's end. For length 14 the words start at 0
      // and then 6; bytes 6 and 7 are read twice, which changes nothing because they held no NUL.
      at = std::min(at, length - 8);
      uint64_t w;
      std::memcpy(&w, p + at, 8);
      // Sets bit 7 of each zero byte. A false flag can appear only above a real zero byte, so the
      // lowest flag is always exact.
      uint64_t zero = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
      if (zero != 0) { // the lowest flag marks the first NUL; keep only the bytes before it
        // zero & -zero isolates the lowest flag, and subtracting 1 keeps every bit below it: for a
        // NUL at byte 3 the mask is 0x7FFFFFFF, which keeps bytes 0 to 2.
        high |= w & ((zero & (~zero + 1)) - 1);
        // countr_zero gives the flag's bit, 31 for byte 3, and dividing by 8 gives the byte, 3.
        n = at + static_cast<size_t>(std::countr_zero(zero)) / 8;
        break;
      }
      high |= w;
      // Stop after the word that ends at the field's end; with no NUL, n stays the whole length.
      if (at + 8 == length) break;
    }
  } else {
    // Byte by byte on big-endian machines and for fields shorter than eight bytes.
    for (size_t i = 0; i < length; ++i) {
      if (p[i] == 0) {
        n = i;
        break;
      }
      high |= p[i];
    }
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  // Trailing blanks never set bit 7, so trimming them first does not change this test.
  if ((high & 0x8080808080808080ull) != 0) return Utf8FromLatin1(p, n);
  return std::string(reinterpret_cast<const char*>(p), n);
}

// The 14-byte symbol of an index record, which holds at least two more bytes after it: read as
// one 16-byte vector, whose masks of zero, blank and non-ASCII bytes give where the text ends.
inline std::string RecordSymbol(const uint8_t* p) {
#if defined(__SSE2__) || defined(_M_X64)
  // Reads bytes 14 and 15 too, which the record always has after the symbol.
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto mask = [](__m128i bytes) { return static_cast<uint32_t>(_mm_movemask_epi8(bytes)); };
  // First NUL's index k, capped at 14 by the extra bit; before then has one bit for each of the k
  // bytes. For "IBM" followed by NULs, k = 3 and before = 0b111.
  uint32_t before =
      (1u << std::countr_zero(mask(_mm_cmpeq_epi8(v, _mm_setzero_si128())) | (1u << 14))) - 1;
  // A sign bit among those bytes means non-ASCII text, which the general reader turns into UTF-8.
  if ((mask(v) & before) != 0) [[unlikely]]
    return TextField(p, 14);
  // Non-blank bytes before the end; the highest one gives where the trimmed text ends.
  uint32_t text = ~mask(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))) & before;
  // For "AB" followed by blanks, text = 0b11, countl_zero = 30 and end = 2; a field of blanks
  // alone gives 0.
  size_t end = text == 0 ? 0 : 32 - static_cast<size_t>(std::countl_zero(text));
  // Never more than 14: saying so spares the copy the steps of longer lengths.
  return std::string(reinterpret_cast<const char*>(p), std::min<size_t>(end, 14));
#else
  // Without SSE2 the general reader does the same work.
  return TextField(p, 14);
#endif
}

// UTF-8 to the files' single-byte text; characters beyond Latin-1 become '?'.
std::string AnsiText(const std::string& utf8) {
  // Only the lead byte is inspected: one byte stays, and a two-byte sequence is kept when its code
  // point fits a byte, C3 A9 becoming 0xE9; three- and four-byte sequences become a single '?',
  // and all of their bytes are skipped.
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<uint8_t>(utf8[i]);
    uint32_t cp = c;
    size_t len = 1;
    if (c >= 0xF0) {
      len = 4;
    } else if (c >= 0xE0) {
      len = 3;
    } else if (c >= 0xC0) {
      len = 2;
      if (i + 1 < utf8.size()) cp = ((c & 0x1F) << 6) | (static_cast<uint8_t>(utf8[i + 1]) & 0x3F);
    }
    out += (len == 1 || (len == 2 && cp <= 0xFF)) ? static_cast<char>(cp) : '?';
    i += len;
  }
  return out;
}

// The whole field takes the pad byte first, so shorter text is padded and longer text cut to
// length; MASTER's fields are padded with blanks and the other files' with zeros.
void PutText(uint8_t* p, size_t length, const std::string& ansi, uint8_t pad) {
  std::memset(p, pad, length);
  std::memcpy(p, ansi.data(), std::min(length, ansi.size()));
}

// A time stored as an IEEE float may hold anything; non-finite or very large values give 0, so
// that lround's result fits an int32.
int32_t WholeNumber(float v) {
  if (!std::isfinite(v) || std::fabs(v) > 2.0e9f) return 0;
  return static_cast<int32_t>(std::lround(v));
}

// A value that MBF cannot hold is stored as zero rather than raising an error.
void PutMbf(uint8_t* p, float v) {
  if (!MbfFromFloat(v, p)) std::memset(p, 0, 4);
}

} // namespace

namespace {
// MBF puts the exponent in byte 3 and the sign in bit 7 of byte 2. Its exponent is the IEEE one
// plus 2, so 00 00 00 81 (exponent 129) becomes IEEE exponent 127, that is 1.0.
inline float Mbf(const uint8_t* b) {
  uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  uint32_t exponent = u >> 24;
  // u << 8 moves the sign from bit 23 to bit 31.
  uint32_t ieee = ((u << 8) & 0x80000000u) | ((exponent - 2) << 23) | (u & 0x7FFFFFu);
  // Exponent 0 is MBF zero; 0 to 2 would give an IEEE exponent of zero or less (wrapping, for 0
  // and 1), so all three give zero. Selecting after computing avoids a branch.
  ieee = exponent <= 2 ? 0u : ieee;
  float f;
  std::memcpy(&f, &ieee, 4);
  return f;
}

// A whole number in float (MBF holds no infinity or NaN) as an integer, else `otherwise`.
inline int32_t Whole(float v, int32_t otherwise) {
  // The negated test also rejects NaN, for which every comparison is false. Within ±1e7 every
  // float with a fraction still shows it, so 1231.5 gives `otherwise` while 1231.0 gives 1231.
  if (!(v >= -1.0e7f && v <= 1.0e7f)) return otherwise;
  auto i = static_cast<int32_t>(v);
  return static_cast<float>(i) == v ? i : otherwise;
}
} // namespace

float FloatFromMbf(const uint8_t* b) { return Mbf(b); }

// The inverse of Mbf: 1.0f, with IEEE exponent 127, becomes 00 00 00 81. Exponent 254 would
// overflow MBF's byte once 2 is added, and 255 is infinity or NaN, so both return false.
bool MbfFromFloat(float value, uint8_t* b) {
  uint32_t ieee;
  std::memcpy(&ieee, &value, 4);
  uint32_t exponent = (ieee >> 23) & 0xFFu;
  if (exponent == 0) { // zero and subnormals: MBF zero, never 00 00 00 02
    std::memset(b, 0, 4);
    return true;
  }
  if (exponent >= 254) return false;
  uint32_t u = ((exponent + 2) << 24) | (((ieee >> 31) & 1u) << 23) | (ieee & 0x7FFFFFu);
  PutI32(b, static_cast<int32_t>(u));
  return true;
}

// An IEEE float kept in the files' byte order, read through GetI32.
float GetIeee(const uint8_t* p) {
  auto u = static_cast<uint32_t>(GetI32(p));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

void PutIeee(uint8_t* p, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  PutI32(p, static_cast<int32_t>(u));
}

// CYYMMDD counts years from 1900, so 1240315 gives 20240315 and 990101 gives 19990101; a value
// with a fraction or out of range gives 0.
int32_t DateFromCyymmdd(float value) {
  int32_t d = Whole(value, INT32_MIN);
  return d == INT32_MIN ? 0 : d + 19000000;
}

// 20240315 gives 1240315.0f, exact because every date ValidDate accepts stays below 2^24.
float CyymmddFromDate(int32_t yyyymmdd) { return static_cast<float>(yyyymmdd - 19000000); }

// 1800-01-01 to 2200-12-31; February's 29 passes the table and is then held to the leap rule, so
// 19000229 fails and 20000229 passes.
bool ValidDate(int32_t d) {
  if (d < 18000101 || d > 22001231) return false;
  int year = d / 10000, month = d / 100 % 100, day = d % 100;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

uint8_t Layout::Bitset() const {
  uint8_t bits = 0;
  for (int f = 0; f < kFieldCount; ++f)
    if (offset[f] >= 0) bits |= kBit[f];
  return bits;
}

namespace {
// Present fields get offsets 4 bytes apart in Field order, whatever order they were chosen in;
// absent ones get -1, and fields ends as the count.
constexpr void Assign(Layout& layout, const bool (&present)[kFieldCount]) {
  layout.fields = 0;
  for (int f = 0; f < kFieldCount; ++f) {
    layout.offset[f] = present[f] ? 4 * layout.fields++ : -1;
  }
}

// Built when compiling, so that checking an index of thousands of records looks up a table.
struct BitsetLayouts {
  // Each of the 256 field sets as a layout, and whether it can be used at all: it must hold the
  // date and at least four fields.
  std::array<Layout, 256> layout{};
  std::array<bool, 256> usable{};
  constexpr BitsetLayouts() {
    for (int bits = 0; bits < 256; ++bits) {
      bool present[kFieldCount] = {};
      int count = 0;
      for (int f = 0; f < kFieldCount; ++f) {
        present[f] = (bits & kBit[f]) != 0;
        count += present[f];
      }
      usable[static_cast<size_t>(bits)] = present[kDate] && count >= 4;
      Assign(layout[static_cast<size_t>(bits)], present);
    }
  }
};
// Filled in while compiling by the constexpr constructor.
constexpr BitsetLayouts kLayouts;
} // namespace

// On false, layout is left as it was.
bool LayoutFromBitset(uint8_t bitset, Layout& layout) {
  if (!kLayouts.usable[bitset]) return false;
  layout = kLayouts.layout[bitset];
  return true;
}

// Date always; time for intraday or eight fields; then high, low, close, volume, open and open
// interest until count is reached. Count 6 with 'I' gives date, time, high, low, close and volume;
// count 7 with 'D' places open at offset 4, before high, because Assign works in Field order.
bool LayoutFromCount(int count, char letter, Layout& layout) {
  if (count < 4 || count > 8) return false;
  bool present[kFieldCount] = {};
  present[kDate] = true;
  int used = 1;
  if (letter == 'I' || count == 8) {
    present[kTime] = true;
    ++used;
  }
  for (Field f : {kHigh, kLow, kClose, kVolume, kOpen, kOpenInterest}) {
    if (used == count) break;
    present[f] = true;
    ++used;
  }
  Assign(layout, present);
  return true;
}

// Any letter other than I, W or M counts as daily.
int32_t PeriodicityFromLetter(char letter) {
  switch (letter) {
    case 'I':
      return periodicity::kIntraday;
    case 'W':
      return periodicity::kWeekly;
    case 'M':
      return periodicity::kMonthly;
    default:
      return periodicity::kDaily;
  }
}

char LetterFromPeriodicity(int32_t p) {
  switch (p) {
    case periodicity::kIntraday:
      return 'I';
    case periodicity::kWeekly:
      return 'W';
    case periodicity::kMonthly:
      return 'M';
    default:
      return 'D';
  }
}

// Numbers up to kMaxMasterFileNumber name .DAT files and higher ones .MWD files, as in F7.DAT.
std::string DataFileName(int32_t n) {
  return "F" + std::to_string(n) + (n <= kMaxMasterFileNumber ? ".DAT" : ".MWD");
}

namespace {

// The record of entry `position`: MASTER's records first, then XMASTER's.
const uint8_t* RecordOf(const IndexView& view, size_t position, bool& inXmaster, size_t& number) {
  // Record numbers start at 1, past the header. With masterCount 3, position 4 is XMASTER record
  // 2.
  inXmaster = position >= view.masterCount;
  number = inXmaster ? position - view.masterCount + 1 : position + 1;
  return inXmaster ? view.xmaster.data() + number * kXmasterRecord
                   : view.master.data() + number * kMasterRecord;
}

} // namespace

// Counts and EMASTER agreement are left to CheckIndex.
IndexView ViewOf(const FolderIndex& index) {
  IndexView view;
  view.master = index.master;
  view.emaster = index.emaster;
  view.xmaster = index.xmaster;
  view.hasMaster = index.hasMaster;
  view.hasEmaster = index.hasEmaster;
  view.hasXmaster = index.hasXmaster;
  return view;
}

namespace {

// The file numbers the index has used so far (0 .. 65535), each allowed once.
class FileNumbers {
 public:
  // False when n was used before.
  bool FirstUse(int32_t n) {
    // Callers pass a byte or a 16-bit field, so n always fits; 300 is word 4, bit 44.
    auto u = static_cast<uint32_t>(n); // 0 .. 65535
    uint64_t& word = words_[u / 64];
    uint64_t bit = uint64_t{1} << (u % 64);
    bool fresh = (word & bit) == 0;
    word |= bit;
    return fresh;
  }

 private:
  // One bit for each of the 65,536 numbers, 1,024 words.
  std::vector<uint64_t> words_ = std::vector<uint64_t>(65536 / 64, 0);
};

// MASTER's size against its record count, and each record's file number and layout; returns the
// number of securities it holds.
size_t CheckMaster(std::span<const uint8_t> m, const std::string& masterName,
                   FileNumbers& numbers) {
  // The header record must exist; its bytes 0 and 1 count the records after it, at most 255, and
  // the file must be exactly that many records long.
  if (m.size() < kMasterRecord)
    BadIndex(masterName, "it holds " + Num(m.size()) + " bytes, less than its header");
  size_t n = GetU16(m.data());
  if (n > 255) BadIndex(masterName, "its header counts " + Num(n) + " securities (at most 255)");
  if (m.size() != (n + 1) * kMasterRecord)
    BadIndex(masterName, "it holds " + Num(m.size()) + " bytes, but its header counts " + Num(n) +
                             " securities, which take " + Num((n + 1) * kMasterRecord) + " bytes");
  for (size_t r = 1; r <= n; ++r) {
    const uint8_t* p = m.data() + r * kMasterRecord;
    // Each record's byte 0 is its file number: not 0 and not used before. Byte 4 counts its fields
    // and byte 3 must be four bytes for each, so 7 fields need 28.
    if (p[0] == 0) BadIndex(masterName, "record " + Num(r) + " has file number 0");
    if (!numbers.FirstUse(p[0]))
      BadIndex(masterName, "file number " + Num(p[0]) + " is used twice");
    // LayoutFromCount takes 4 to 8 fields, whatever the letter, and lays out all of them.
    int count = p[4];
    if (count < 4 || count > 8)
      BadIndex(masterName, "record " + Num(r) + " has " + Num(count) + " fields (4 to 8)");
    if (p[3] != 4 * count)
      BadIndex(masterName, "record " + Num(r) + " has record length " + Num(p[3]) + " for " +
                               Num(count) + " fields");
  }
  return n;
}

// Why an EMASTER does not agree with MASTER's n records record for record; empty when it does.
std::string EmasterProblem(const IndexView& view, size_t n, const std::string& masterName) {
  // Returns text rather than throwing, so an EMASTER that does not agree is left unused rather
  // than failing the folder. Record r's byte 2 must hold MASTER record r's file number.
  const auto& x = view.emaster;
  if (x.size() < kEmasterRecord || GetU16(x.data()) != n)
    return "its record count differs from " + masterName + "'s";
  if (x.size() != (n + 1) * kEmasterRecord)
    return "its size (" + Num(x.size()) + " bytes) does not fit its " + Num(n) + " records";
  for (size_t r = 1; r <= n; ++r)
    if (x[r * kEmasterRecord + 2] != view.master[r * kMasterRecord])
      return "record " + Num(r) + " names another file number than " + masterName;
  return {};
}

// Sets whether EMASTER is used beside MASTER's n records, and why not when it exists.
void CheckEmaster(IndexView& view, size_t n, const std::string& masterName,
                  const std::string& emasterName) {
  // emasterInStep is set only when both files exist and agree; otherwise a problem is noted for an
  // EMASTER that exists, and nothing is raised.
  if (view.hasEmaster && view.hasMaster) {
    std::string problem = EmasterProblem(view, n, masterName);
    if (problem.empty()) {
      view.emasterInStep = true;
    } else {
      view.emasterProblem = emasterName + ": " + problem;
    }
  } else if (view.hasEmaster) {
    view.emasterProblem = emasterName + " exists without " + masterName;
  }
}

// Whether XMASTER's xn records number their securities upwards above MASTER's range, each with a
// usable field set: such numbers are all different and differ from MASTER's, so a folder of
// thousands is checked without a lookup per record.
bool XmasterNumbersRise(std::span<const uint8_t> x, size_t xn) {
  // Starts at the top of MASTER's range, so the first number must lie above it; strictly rising
  // numbers are all distinct, which lets this path skip FileNumbers entirely.
  int32_t previous = kMaxMasterFileNumber;
  bool rising = true;
  for (size_t r = 1; r <= xn; ++r) {
    const uint8_t* p = x.data() + r * kXmasterRecord;
    int32_t number = GetU16(p + 65);
    // & rather than && keeps the loop free of branches; a single failing record makes it false.
    rising &= (number > previous) & kLayouts.usable[p[70]];
    previous = number;
  }
  return rising;
}

// XMASTER's size against its record count, and each record's file number and field set (record
// by record, for the message, only where they do not simply rise); returns the number of
// securities it holds.
size_t CheckXmaster(std::span<const uint8_t> x, const std::string& xmasterName,
                    FileNumbers& numbers) {
  // The header's bytes 10 and 11 count the records, and the size must match exactly.
  if (x.size() < kXmasterRecord)
    BadIndex(xmasterName, "it holds " + Num(x.size()) + " bytes, less than its header");
  size_t xn = GetU16(x.data() + 10);
  if (x.size() != (xn + 1) * kXmasterRecord)
    BadIndex(xmasterName, "it holds " + Num(x.size()) + " bytes, but its header counts " + Num(xn) +
                              " securities, which take " + Num((xn + 1) * kXmasterRecord) +
                              " bytes");
  if (XmasterNumbersRise(x, xn)) return xn;
  // The slow path runs only to name the first record that fails, in record order.
  for (size_t r = 1; r <= xn; ++r) {
    const uint8_t* p = x.data() + r * kXmasterRecord;
    int32_t number = GetU16(p + 65);
    if (number <= kMaxMasterFileNumber)
      BadIndex(xmasterName,
               "record " + Num(r) + " has file number " + Num(number) + " (256 or more)");
    if (!numbers.FirstUse(number))
      BadIndex(xmasterName, "file number " + Num(number) + " is used twice");
    if (!kLayouts.usable[p[70]])
      BadIndex(xmasterName, "record " + Num(r) + " has no usable field set");
  }
  return xn;
}

} // namespace

void CheckIndex(IndexView& view, const std::string& masterName, const std::string& emasterName,
                const std::string& xmasterName) {
  // Counts are reset first and set only after every check has passed, so a throw leaves them zero.
  // MASTER is checked before XMASTER so that a number used in both files counts as used twice, and
  // EMASTER needs MASTER's count.
  view.masterCount = view.count = 0;
  view.emasterInStep = false;
  view.emasterProblem.clear();
  FileNumbers numbers;
  size_t n = view.hasMaster ? CheckMaster(view.master, masterName, numbers) : 0;
  CheckEmaster(view, n, masterName, emasterName);
  size_t xn = view.hasXmaster ? CheckXmaster(view.xmaster, xmasterName, numbers) : 0;
  view.masterCount = n;
  view.count = n + xn;
}

// Expects a view that passed CheckIndex and a position below count.
IndexEntry DecodeEntry(const IndexView& view, size_t position) {
  IndexEntry e;
  const uint8_t* p = RecordOf(view, position, e.inXmaster, e.record);
  if (!e.inXmaster) {
    // MASTER record: 0 file number, 4 field count, 7 short name, 25 and 29 MBF first and last
    // dates, 33 letter, 34 interval, 36 symbol.
    char letter = static_cast<char>(p[33]);
    int count = p[4];
    e.info.FileNumber = p[0];
    // Cannot fail here: CheckMaster allowed only 4 to 8 fields.
    LayoutFromCount(count, letter, e.layout);
    e.info.FieldCount = count;
    e.info.PeriodicityLetter = letter;
    e.info.Periodicity = PeriodicityFromLetter(letter);
    e.info.Interval = letter == 'I' ? GetU16(p + 34) : kNoInterval;
    e.info.Name = TextField(p + 7, 16);
    e.info.Symbol = RecordSymbol(p + 36);
    e.info.FirstDate = DateFromCyymmdd(FloatFromMbf(p + 25));
    e.info.LastDate = DateFromCyymmdd(FloatFromMbf(p + 29));
    if (view.emasterInStep) {
      const uint8_t* x = view.emaster.data() + e.record * kEmasterRecord;
      Layout layout;
      // EMASTER's field set replaces the one derived from the count only when it is usable and has
      // as many fields; otherwise the count's layout stays.
      if (LayoutFromBitset(x[7], layout) && layout.fields == count) e.layout = layout;
      std::string longName = TextField(x + 139, 53);
      // The long name wins when it holds any text.
      if (!longName.empty()) e.info.Name = longName;
      if (e.layout.offset[kTime] >= 0) {
        e.firstTime = WholeNumber(GetIeee(x + 68));
        e.lastTime = WholeNumber(GetIeee(x + 76));
      }
    }
  } else {
    // XMASTER record: 1 symbol, 16 name, 62 letter, 63 interval, 65 file number, 70 field set, 108
    // and 116 dates.
    char letter = static_cast<char>(p[62]);
    e.info.FileNumber = GetU16(p + 65);
    // CheckXmaster accepted only usable field sets, so this always succeeds.
    LayoutFromBitset(p[70], e.layout);
    e.info.FieldCount = e.layout.fields;
    e.info.PeriodicityLetter = letter;
    e.info.Periodicity = PeriodicityFromLetter(letter);
    e.info.Interval = letter == 'I' ? GetU16(p + 63) : kNoInterval;
    e.info.Symbol = RecordSymbol(p + 1);
    e.info.Name = TextField(p + 16, 45);
    // XMASTER already stores its dates as YYYYMMDD integers, with no MBF or CYYMMDD conversion.
    e.info.FirstDate = GetI32(p + 108);
    e.info.LastDate = GetI32(p + 116);
  }
  return e;
}

// The symbol alone, without decoding the rest of the entry, for lookups over a large index.
std::string EntrySymbol(const IndexView& view, size_t position) {
  if (position < view.masterCount)
    return RecordSymbol(view.master.data() + (position + 1) * kMasterRecord + 36);
  return RecordSymbol(view.xmaster.data() + (position - view.masterCount + 1) * kXmasterRecord + 1);
}

char EntryLetter(const IndexView& view, size_t position) {
  bool inXmaster;
  size_t number;
  const uint8_t* p = RecordOf(view, position, inXmaster, number);
  return static_cast<char>(inXmaster ? p[62] : p[33]);
}

int32_t EntryInterval(const IndexView& view, size_t position) {
  bool inXmaster;
  size_t number;
  const uint8_t* p = RecordOf(view, position, inXmaster, number);
  // Only intraday entries carry an interval.
  if (static_cast<char>(inXmaster ? p[62] : p[33]) != 'I') return kNoInterval;
  return GetU16(inXmaster ? p + 63 : p + 34);
}

// Old entries are cleared first, and CheckIndex throws before any entry is decoded, so a damaged
// index leaves no entries.
void ParseIndex(FolderIndex& index, const std::string& masterName, const std::string& emasterName,
                const std::string& xmasterName) {
  index.entries.clear();
  index.emasterInStep = false;
  index.emasterProblem.clear();
  IndexView view = ViewOf(index);
  CheckIndex(view, masterName, emasterName, xmasterName);
  index.emasterInStep = view.emasterInStep;
  index.emasterProblem = view.emasterProblem;
  index.entries.reserve(view.count);
  for (size_t i = 0; i < view.count; ++i) index.entries.push_back(DecodeEntry(view, i));
}

namespace {

// The header's last record number (bars + 1), checked for a header that can be read.
size_t HeaderRecords(const uint8_t* data, size_t size, size_t length, const std::string& name) {
  // The header is record 0; its bytes 2 and 3 hold the last record number, bars plus one, and 0
  // counts as damage.
  if (size < length)
    throw RuntimeError(err::kBadDataFile, "The data file " + name + " holds " + Num(size) +
                                              " bytes, less than its header record.");
  size_t last = GetU16(data + 2);
  if (last == 0)
    throw RuntimeError(err::kBadDataFile,
                       "The data file " + name + " is damaged: its header counts no records.");
  return last;
}

} // namespace

// Strict: the file must hold every record its header counts, and extra bytes after them are
// allowed. With 20-byte records and a header of 11, 10 bars need 220 bytes.
int32_t BarCountOf(const uint8_t* data, size_t size, const Layout& layout,
                   const std::string& name) {
  auto length = static_cast<size_t>(layout.RecordLength());
  size_t last = HeaderRecords(data, size, length, name);
  if (size < last * length)
    throw RuntimeError(err::kBadDataFile, "The data file " + name +
                                              " is shorter than its header says: it holds " +
                                              Num(size) + " bytes, but " + Num(last - 1) +
                                              " bars take " + Num(last * length) + " bytes.");
  return static_cast<int32_t>(last - 1);
}

// Tolerant: bars stop at the last whole record present. A header of 11 in a 150-byte file of
// 20-byte records gives min(11, 7) - 1 = 6 bars.
int32_t BarsHeldOf(const uint8_t* data, size_t size, const Layout& layout,
                   const std::string& name) {
  auto length = static_cast<size_t>(layout.RecordLength());
  size_t last = HeaderRecords(data, size, length, name);
  return static_cast<int32_t>(std::min(last, size / length) - 1);
}

bool OrderBars(const int32_t* dates, const int32_t* times, size_t n, bool byTime,
               std::vector<uint32_t>& keep) {
  auto before = [&](size_t a, size_t b) {
    return dates[a] != dates[b] ? dates[a] < dates[b] : byTime && times[a] < times[b];
  };
  bool ordered = true;
  // Strictly rising keys are required, so bars sharing a key also lead to the sort.
  for (size_t i = 1; i < n && ordered; ++i) ordered = before(i - 1, i);
  // false means the caller keeps the bars as they are and keep is not touched.
  if (ordered) return false;
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  // Stable, so that bars sharing a date (and time) stay in stored order and the last is kept.
  std::stable_sort(order.begin(), order.end(), before);
  keep.clear();
  // keep lists stored positions in sorted order, one per key. Dates 5, 3, 5 sort as 1, 0, 2; bars
  // 0 and 2 share a key, so keep is {1, 2}.
  for (size_t i = 0; i < n; ++i)
    if (i + 1 == n || before(order[i], order[i + 1])) keep.push_back(order[i]);
  return true;
}

// index counts bars from 0; the +1 skips the header, so with 20-byte records bar 0 starts at byte
// 20.
Bar DecodeBar(const uint8_t* data, const Layout& layout, int32_t index) {
  return DecodeRecord(data + static_cast<size_t>(index + 1) * layout.RecordLength(), layout);
}

// Absent fields read as 0, and a time that is not whole becomes 0.
Bar DecodeRecord(const uint8_t* p, const Layout& layout) {
  auto field = [&](Field f) {
    return layout.offset[f] < 0 ? 0.0f : FloatFromMbf(p + layout.offset[f]);
  };
  Bar bar;
  bar.Date = DateFromCyymmdd(field(kDate));
  bar.Time = Whole(field(kTime), 0);
  bar.Open = field(kOpen);
  bar.High = field(kHigh);
  bar.Low = field(kLow);
  bar.Close = field(kClose);
  bar.Volume = field(kVolume);
  bar.OpenInterest = field(kOpenInterest);
  return bar;
}

// Writes only the fields the layout holds, in Field order, and leaves the record's other bytes as
// they were; unlike PutMbf, a value MBF cannot hold raises kBadBar here.
void EncodeBar(const Bar& bar, const Layout& layout, uint8_t* record) {
  const float values[kFieldCount] = {CyymmddFromDate(bar.Date),
                                     static_cast<float>(bar.Time),
                                     bar.Open,
                                     bar.High,
                                     bar.Low,
                                     bar.Close,
                                     bar.Volume,
                                     bar.OpenInterest};
  static const char* const kNames[kFieldCount] = {"date", "time",  "open",   "high",
                                                  "low",  "close", "volume", "open interest"};
  for (int f = 0; f < kFieldCount; ++f) {
    if (layout.offset[f] < 0) continue;
    if (!MbfFromFloat(values[f], record + layout.offset[f]))
      throw RuntimeError(err::kBadBar, "The bar of " + std::to_string(bar.Date) + " has a " +
                                           kNames[f] + " that cannot be stored.");
  }
}

// The whole header record is zeroed, then the last record number is set: 10 bars store 11.
void EncodeHeader(int32_t bars, const Layout& layout, uint8_t* record) {
  std::memset(record, 0, static_cast<size_t>(layout.RecordLength()));
  PutU16(record + 2, static_cast<uint16_t>(bars + 1));
}

// Returns which files' bytes changed: 1 MASTER, 2 EMASTER, 4 XMASTER. With no bars every date
// becomes kEmptyDate; times are kept only for intraday entries that have a time field.
int UpdateIndexDates(FolderIndex& index, IndexEntry& entry, bool hasBars, const Bar& first,
                     const Bar& last, bool wasEmpty) {
  int32_t firstDate = hasBars ? first.Date : kEmptyDate;
  int32_t lastDate = hasBars ? last.Date : kEmptyDate;
  bool timed = entry.layout.offset[kTime] >= 0 && entry.info.PeriodicityLetter == 'I';
  int32_t firstTime = hasBars && timed ? first.Time : 0;
  int32_t lastTime = hasBars && timed ? last.Time : 0;
  // The "collection start" date follows the first date unless it holds the 19000101
  // placeholder of a record that had bars before.
  auto startDate = [&](int32_t old) {
    if (!hasBars) return kEmptyDate;
    // A start date stays as it is only when the security had bars before and the stored value is
    // kEmptyDate.
    return (wasEmpty || old != kEmptyDate) ? firstDate : old;
  };
  entry.info.FirstDate = firstDate;
  entry.info.LastDate = lastDate;
  entry.firstTime = firstTime;
  entry.lastTime = lastTime;
  int changed = 0;
  if (!entry.inXmaster) {
    // MASTER stores MBF CYYMMDD dates at 25 and 29; EMASTER stores IEEE dates and times at 64 to
    // 76 and an integer start date at 126.
    uint8_t* m = index.master.data() + entry.record * kMasterRecord;
    PutMbf(m + 25, CyymmddFromDate(firstDate));
    PutMbf(m + 29, CyymmddFromDate(lastDate));
    changed |= 1;
    if (index.emasterInStep) {
      uint8_t* e = index.emaster.data() + entry.record * kEmasterRecord;
      PutIeee(e + 64, CyymmddFromDate(firstDate));
      PutIeee(e + 68, static_cast<float>(firstTime));
      PutIeee(e + 72, CyymmddFromDate(lastDate));
      PutIeee(e + 76, static_cast<float>(lastTime));
      PutI32(e + 126, startDate(GetI32(e + 126)));
      changed |= 2;
    }
  } else {
    // XMASTER stores integer dates: start at 104, first at 108, last at 116.
    uint8_t* x = index.xmaster.data() + entry.record * kXmasterRecord;
    PutI32(x + 104, startDate(GetI32(x + 104)));
    PutI32(x + 108, firstDate);
    PutI32(x + 116, lastDate);
    changed |= 4;
  }
  return changed;
}

namespace {

// A new security's fields as the index files store them.
struct Stored {
  std::string symbol, name; // single-byte text
  char letter;
  Layout layout;
  uint16_t interval; // 0 unless intraday
};

// Checks what a new security asks for; raises kBadBar for what the index cannot store.
Stored CheckNewSecurity(const NewSecurity& s) {
  // Lengths are checked after conversion to single-byte text, the form the fields hold. A NUL is
  // refused because readers stop text at the first NUL.
  Stored out;
  out.symbol = AnsiText(s.Symbol);
  out.name = AnsiText(s.Name);
  if (out.symbol.empty() || out.symbol.size() > 14 || out.symbol.find('\0') != std::string::npos)
    throw RuntimeError(err::kBadBar, "The symbol \"" + s.Symbol + "\" is not 1 to 14 characters.");
  if (out.name.size() > 45 || out.name.find('\0') != std::string::npos)
    throw RuntimeError(err::kBadBar, "The name \"" + s.Name + "\" is longer than 45 characters.");
  if (s.Periodicity < 0 || s.Periodicity > 3)
    throw RuntimeError(err::kBadBar,
                       "Periodicity " + std::to_string(s.Periodicity) + " is not 0 to 3.");
  bool intraday = s.Periodicity == periodicity::kIntraday;
  // The interval must fit XMASTER's and MASTER's 16-bit field; other periodicities take no
  // interval.
  if (intraday ? (s.Interval < 0 || s.Interval > 65535) : s.Interval != kNoInterval)
    throw RuntimeError(err::kBadBar, "Interval " + std::to_string(s.Interval) +
                                         " does not fit periodicity " +
                                         std::to_string(s.Periodicity) + ".");
  out.letter = LetterFromPeriodicity(s.Periodicity);
  // At least five fields, six for intraday; within these limits LayoutFromCount cannot fail.
  if (s.FieldCount < 5 || s.FieldCount > 8 || (intraday && s.FieldCount < 6) ||
      !LayoutFromCount(s.FieldCount, out.letter, out.layout))
    throw RuntimeError(err::kBadBar,
                       "A security cannot have " + std::to_string(s.FieldCount) + " fields.");
  out.interval = static_cast<uint16_t>(intraday ? s.Interval : 0);
  return out;
}

// The entry the reader will decode from the new records, without its place in the files.
IndexEntry NewEntry(const NewSecurity& s, const Stored& stored) {
  IndexEntry e;
  e.layout = stored.layout;
  // Runs the stored bytes through TextField, so symbol and name get the same trimming and Latin-1
  // conversion a reader applies.
  e.info.Symbol =
      TextField(reinterpret_cast<const uint8_t*>(stored.symbol.data()), stored.symbol.size());
  e.info.Name = TextField(reinterpret_cast<const uint8_t*>(stored.name.data()), stored.name.size());
  e.info.PeriodicityLetter = stored.letter;
  e.info.Periodicity = s.Periodicity;
  e.info.Interval = s.Periodicity == periodicity::kIntraday ? s.Interval : kNoInterval;
  e.info.FieldCount = s.FieldCount;
  e.info.FirstDate = e.info.LastDate = kEmptyDate;
  return e;
}

// Creates MASTER (and EMASTER, when it is missing too) with a header record alone.
void CreateMasterIfMissing(FolderIndex& index) {
  // A new EMASTER is made only alongside a new MASTER; both then hold zero records, which is why
  // they count as in step.
  if (index.hasMaster) return;
  index.master.assign(kMasterRecord, 0);
  index.hasMaster = true;
  if (!index.hasEmaster) {
    index.emaster.assign(kEmasterRecord, 0);
    index.hasEmaster = true;
    index.emasterInStep = true;
  }
}

// A header's count of records, and its highest file number when number is higher.
void PutCounts(std::vector<uint8_t>& file, size_t records, int32_t number) {
  // Bytes 0 and 1 take the record count; bytes 2 and 3 are raised to the file number when it is
  // higher, never lowered.
  PutU16(file.data(), static_cast<uint16_t>(records));
  if (GetU16(file.data() + 2) < number) PutU16(file.data() + 2, static_cast<uint16_t>(number));
}

// records is the count after this record is added. The name is cut to 16 bytes and padded with
// blanks, and both dates start empty.
void AppendMasterRecord(FolderIndex& index, const Stored& s, int32_t number, size_t records) {
  std::array<uint8_t, kMasterRecord> m{};
  m[0] = static_cast<uint8_t>(number);
  PutU16(m.data() + 1, 101);
  m[3] = static_cast<uint8_t>(s.layout.RecordLength());
  m[4] = static_cast<uint8_t>(s.layout.fields);
  PutText(m.data() + 7, 16, s.name, ' ');
  PutMbf(m.data() + 25, CyymmddFromDate(kEmptyDate));
  PutMbf(m.data() + 29, CyymmddFromDate(kEmptyDate));
  m[33] = static_cast<uint8_t>(s.letter);
  PutU16(m.data() + 34, s.interval);
  PutText(m.data() + 36, 14, s.symbol, ' ');
  m[50] = ' ';
  m[51] = ' ';
  index.master.insert(index.master.end(), m.begin(), m.end());
  PutCounts(index.master, records, number);
}

void AppendEmasterRecord(FolderIndex& index, const Stored& s, int32_t number, size_t records) {
  std::array<uint8_t, kEmasterRecord> x{};
  x[0] = '6';
  x[1] = '6';
  // Byte 2 must match MASTER's byte 0, as EmasterProblem checks.
  x[2] = static_cast<uint8_t>(number);
  x[6] = static_cast<uint8_t>(s.layout.fields);
  x[7] = s.layout.Bitset();
  x[9] = ' ';
  PutText(x.data() + 11, 14, s.symbol, 0);
  // Up to 16 bytes of the name, without trailing blanks.
  std::string shortName = s.name.substr(0, 16);
  while (!shortName.empty() && shortName.back() == ' ') shortName.pop_back();
  PutText(x.data() + 32, 16, shortName, 0);
  x[60] = static_cast<uint8_t>(s.letter);
  PutU16(x.data() + 62, s.interval);
  PutIeee(x.data() + 64, CyymmddFromDate(kEmptyDate));
  PutIeee(x.data() + 72, CyymmddFromDate(kEmptyDate));
  PutI32(x.data() + 126, kEmptyDate);
  // The long name is written only when the short one was cut; bytes left over stay zero from x{}.
  if (s.name.size() > 16) PutText(x.data() + 139, 45, s.name, 0);
  index.emaster.insert(index.emaster.end(), x.begin(), x.end());
  PutCounts(index.emaster, records, number);
}

// Creates XMASTER with its header record alone when it is missing.
void CreateXmasterIfMissing(FolderIndex& index) {
  if (index.hasXmaster) return;
  index.xmaster.assign(kXmasterRecord, 0);
  const uint8_t signature[4] = {0x5D, 0xFE, 0x58, 0x4D};
  std::memcpy(index.xmaster.data(), signature, 4);
  // Bytes 18 and 19 hold the next file number to give out, starting at 256.
  PutU16(index.xmaster.data() + 18, 256);
  index.hasXmaster = true;
}

// Appends the XMASTER record; returns its record number.
size_t AppendXmasterRecord(FolderIndex& index, const Stored& s, int32_t number) {
  // The size counts the header too, so it equals the new record's number: a header with two
  // records gives 3.
  size_t records = index.xmaster.size() / kXmasterRecord;
  std::array<uint8_t, kXmasterRecord> x{};
  x[0] = 0x01;
  PutText(x.data() + 1, 14, s.symbol, 0);
  PutText(x.data() + 16, 45, s.name, 0);
  x[62] = static_cast<uint8_t>(s.letter);
  PutU16(x.data() + 63, s.interval);
  PutU16(x.data() + 65, static_cast<uint16_t>(number));
  x[70] = s.layout.Bitset();
  PutI32(x.data() + 104, kEmptyDate);
  PutI32(x.data() + 108, kEmptyDate);
  PutI32(x.data() + 116, kEmptyDate);
  index.xmaster.insert(index.xmaster.end(), x.begin(), x.end());
  PutU16(index.xmaster.data() + 10, static_cast<uint16_t>(records));
  PutU16(index.xmaster.data() + 14, static_cast<uint16_t>(records));
  // The next free number becomes one above the number just used.
  PutU16(index.xmaster.data() + 18, static_cast<uint16_t>(number + 1));
  return records;
}

// Puts the entry where the reader finds it: MASTER entries come before XMASTER ones.
size_t InsertEntry(FolderIndex& index, const IndexEntry& e) {
  // A MASTER entry goes before the first XMASTER entry, so positions keep RecordOf's order, MASTER
  // first.
  auto at = index.entries.end();
  if (!e.inXmaster)
    at = std::find_if(index.entries.begin(), index.entries.end(),
                      [](const IndexEntry& x) { return x.inXmaster; });
  auto position = static_cast<size_t>(at - index.entries.begin());
  index.entries.insert(at, e);
  return position;
}

} // namespace

size_t AddSecurity(FolderIndex& index, const NewSecurity& s) {
  // Checked before anything is touched, so bad arguments leave the index unchanged.
  const Stored stored = CheckNewSecurity(s);
  IndexEntry e = NewEntry(s, stored);
  // One flag for each byte value, the range of MASTER's file numbers.
  std::vector<bool> used(256, false);
  size_t inMaster = 0;
  // Starting at 255 makes the first XMASTER number at least 256.
  int32_t highestX = 255;
  for (const auto& x : index.entries) {
    if (x.inXmaster) {
      highestX = std::max(highestX, x.info.FileNumber);
    } else {
      used[static_cast<size_t>(x.info.FileNumber)] = true;
      ++inMaster;
    }
  }
  if (inMaster < 255) {
    // The lowest number that MASTER does not use.
    int32_t number = 1;
    while (used[static_cast<size_t>(number)]) ++number;
    CreateMasterIfMissing(index);
    AppendMasterRecord(index, stored, number, inMaster + 1);
    if (index.emasterInStep) AppendEmasterRecord(index, stored, number, inMaster + 1);
    e.info.FileNumber = number;
    e.record = inMaster + 1;
  } else {
    CreateXmasterIfMissing(index);
    // The header's next number or one above the highest in use, whichever is larger, so a number
    // is never given out twice.
    int32_t number = std::max<int32_t>(GetU16(index.xmaster.data() + 18), highestX + 1);
    if (number > 65534)
      throw RuntimeError(err::kFolderFull,
                         "The folder has no file number left for \"" + s.Symbol + "\".");
    e.inXmaster = true;
    e.info.FileNumber = number;
    e.record = AppendXmasterRecord(index, stored, number);
  }
  return InsertEntry(index, e);
}

} // namespace ml::ms
