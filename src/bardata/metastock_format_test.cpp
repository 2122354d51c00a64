#include "bardata/metastock_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bardata/metastock_errors.h"
#include "common/runtime_error.h"

namespace ml::ms {
namespace {

struct MbfCase {
  float value;
  uint8_t bytes[4];
};

// The worked examples of the format, value and bytes in file order.
const MbfCase kMbf[] = {
    {0.0f, {0x00, 0x00, 0x00, 0x00}},       {0.5f, {0x00, 0x00, 0x00, 0x80}},
    {1.0f, {0x00, 0x00, 0x00, 0x81}},       {-1.0f, {0x00, 0x00, 0x80, 0x81}},
    {2.0f, {0x00, 0x00, 0x00, 0x82}},       {-2.5f, {0x00, 0x00, 0xa0, 0x82}},
    {10.0f, {0x00, 0x00, 0x20, 0x84}},      {0.1f, {0xcd, 0xcc, 0x4c, 0x7d}},
    {100.25f, {0x00, 0x80, 0x48, 0x87}},    {79.97f, {0xa4, 0xf0, 0x1f, 0x87}},
    {1308.62f, {0xd7, 0x93, 0x23, 0x8b}},   {203038.0f, {0x80, 0x47, 0x46, 0x92}},
    {970923.0f, {0xb0, 0x0a, 0x6d, 0x94}},  {1111227.0f, {0xd8, 0xa5, 0x07, 0x95}},
    {3001231.0f, {0x3c, 0x2e, 0x37, 0x96}}, {-8770.0f, {0x00, 0x08, 0x89, 0x8e}},
    {91600.0f, {0x00, 0xe8, 0x32, 0x91}},   {235900.0f, {0x00, 0x5f, 0x66, 0x92}},
};

TEST(MbfTest, WorkedExamplesBothWays) {
  for (const auto& c : kMbf) {
    uint8_t out[4];
    ASSERT_TRUE(MbfFromFloat(c.value, out)) << c.value;
    EXPECT_EQ(0, std::memcmp(out, c.bytes, 4)) << c.value;
    EXPECT_EQ(c.value, FloatFromMbf(c.bytes)) << c.value;
  }
}

TEST(MbfTest, ZeroAndTinyExponentsReadAsZero) {
  const uint8_t vendorZero[4] = {0x00, 0x00, 0x00, 0x02};
  const uint8_t zeroWithBits[4] = {0x12, 0x34, 0x56, 0x00};
  EXPECT_EQ(0.0f, FloatFromMbf(vendorZero));
  EXPECT_EQ(0.0f, FloatFromMbf(zeroWithBits));
  uint8_t out[4];
  ASSERT_TRUE(MbfFromFloat(-0.0f, out));
  EXPECT_EQ(0, std::memcmp(out, "\0\0\0\0", 4));
  ASSERT_TRUE(MbfFromFloat(std::numeric_limits<float>::denorm_min(), out));
  EXPECT_EQ(0, std::memcmp(out, "\0\0\0\0", 4));
}

TEST(MbfTest, RefusesWhatItCannotHold) {
  uint8_t out[4];
  EXPECT_FALSE(MbfFromFloat(std::numeric_limits<float>::infinity(), out));
  EXPECT_FALSE(MbfFromFloat(std::numeric_limits<float>::quiet_NaN(), out));
  EXPECT_FALSE(MbfFromFloat(std::ldexp(1.0f, 127), out));
  EXPECT_TRUE(MbfFromFloat(std::ldexp(1.9f, 126), out));
}

TEST(DateTest, ConversionsAndValidity) {
  EXPECT_EQ(19970923, DateFromCyymmdd(970923.0f));
  EXPECT_EQ(20111227, DateFromCyymmdd(1111227.0f));
  EXPECT_EQ(18991230, DateFromCyymmdd(-8770.0f));
  EXPECT_EQ(0, DateFromCyymmdd(1.5f));
  EXPECT_EQ(0, DateFromCyymmdd(std::numeric_limits<float>::infinity()));
  EXPECT_EQ(1240102.0f, CyymmddFromDate(20240102));
  EXPECT_TRUE(ValidDate(20240229));
  EXPECT_FALSE(ValidDate(20230229));
  EXPECT_FALSE(ValidDate(19001301));
  EXPECT_FALSE(ValidDate(22010101));
  EXPECT_TRUE(ValidTime(235959));
  EXPECT_FALSE(ValidTime(126000));
  EXPECT_FALSE(ValidTime(-1));
}

TEST(LayoutTest, BitsetsAndCountsAgree) {
  struct Case {
    int count;
    char letter;
    uint8_t bitset;
  } cases[] = {{5, 'D', 0x1F}, {6, 'D', 0x3F}, {7, 'D', 0x7F}, {6, 'I', 0x9F},
               {7, 'I', 0xBF}, {8, 'I', 0xFF}, {8, 'D', 0xFF}};
  for (const auto& c : cases) {
    Layout fromCount, fromBits;
    ASSERT_TRUE(LayoutFromCount(c.count, c.letter, fromCount));
    ASSERT_TRUE(LayoutFromBitset(c.bitset, fromBits));
    EXPECT_EQ(c.bitset, fromCount.Bitset()) << c.count << c.letter;
    EXPECT_EQ(fromCount.offset, fromBits.offset) << c.count << c.letter;
    EXPECT_EQ(c.count * 4, fromCount.RecordLength());
  }
  Layout l;
  EXPECT_FALSE(LayoutFromCount(3, 'D', l));
  EXPECT_FALSE(LayoutFromCount(9, 'D', l));
  EXPECT_FALSE(LayoutFromBitset(0x7E, l)); // no date
}

TEST(DataFileNameTest, DatUpTo255ThenMwd) {
  EXPECT_EQ("F1.DAT", DataFileName(1));
  EXPECT_EQ("F255.DAT", DataFileName(255));
  EXPECT_EQ("F256.MWD", DataFileName(256));
  EXPECT_EQ("F2853.MWD", DataFileName(2853));
}

// Symbols and names as the index files hold them: padded with NULs (XMASTER) or blanks
// (MASTER), Windows ANSI bytes. Each case is put into a MASTER and an XMASTER symbol and an
// XMASTER name, read whole (ParseIndex) and alone (EntrySymbol).
TEST(IndexTextTest, EndsAtNulDropsTrailingBlanksAndTurnsLatin1IntoUtf8) {
  const struct {
    const char* bytes; // up to 14, the rest of the field NULs
    size_t size;
    const char* text;
  } cases[] = {
      {"ABC", 3, "ABC"},
      {"ABC   ", 6, "ABC"},
      {"ABC           ", 14, "ABC"},
      {"              ", 14, ""},
      {"", 0, ""},
      {"ABCDEFGHIJKLMN", 14, "ABCDEFGHIJKLMN"},
      {"ABCDEFGH", 8, "ABCDEFGH"},
      {"ABCDEFG", 7, "ABCDEFG"},
      {"ABCDEFGHI", 9, "ABCDEFGHI"},
      {" A B ", 5, " A B"},
      {"AB\0CD", 5, "AB"},
      {"ABCDEFGHIJ\0KL", 13, "ABCDEFGHIJ"},
      {"AB\xE9", 3, "AB\xC3\xA9"},
      {"ABCDEFGHIJK\xE9", 12, "ABCDEFGHIJK\xC3\xA9"},
      {"\xFF\x80 ", 3, "\xC3\xBF\xC2\x80"},
      {"AB\0\xE9", 4, "AB"},
      {"ABCDEFGH\0\xE9", 10, "ABCDEFGH"},
  };
  FolderIndex index;
  for (int i = 0; i < 256; ++i)
    AddSecurity(index, {"S" + std::to_string(i), "Name", periodicity::kDaily, kNoInterval, 7});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    uint8_t* master = index.master.data() + kMasterRecord + 36;
    uint8_t* xmaster = index.xmaster.data() + kXmasterRecord + 1;
    uint8_t* name = index.xmaster.data() + kXmasterRecord + 16;
    std::memset(master, 0, 14);
    std::memset(xmaster, 0, 14);
    std::memset(name, 0, 45);
    std::memcpy(master, c.bytes, c.size);
    std::memcpy(xmaster, c.bytes, c.size);
    master[14] = master[15] = xmaster[14] = 'X'; // the bytes after each field are not its own
    std::memcpy(name + 31, c.bytes, c.size);     // a long name that ends as the case does
    std::memset(name, 'N', 31);
    ParseIndex(index, "MASTER", "EMASTER", "XMASTER");
    ASSERT_EQ(256u, index.entries.size());
    EXPECT_EQ(c.text, index.entries[0].info.Symbol);
    EXPECT_EQ(c.text, index.entries[255].info.Symbol);
    EXPECT_EQ(std::string(31, 'N') + c.text, index.entries[255].info.Name);
    IndexView view = ViewOf(index);
    CheckIndex(view, "MASTER", "EMASTER", "XMASTER");
    EXPECT_EQ(c.text, EntrySymbol(view, 0));
    EXPECT_EQ(c.text, EntrySymbol(view, 255));
  }
}

// MASTER's names fill their 16 bytes when they are that long; without EMASTER they are used.
TEST(IndexTextTest, MasterNameOfSixteenBytes) {
  const struct {
    const char* bytes; // 16
    const char* text;
  } cases[] = {
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"ABCDEFGHIJKLMN  ", "ABCDEFGHIJKLMN"},
      {"ABCDEFGHIJKLMNO\xE9", "ABCDEFGHIJKLMNO\xC3\xA9"},
      {"ABCDEFGHI\0KLMNOP", "ABCDEFGHI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FolderIndex index;
    AddSecurity(index, {"S", "Name", periodicity::kDaily, kNoInterval, 7});
    index.hasEmaster = false;
    std::memcpy(index.master.data() + kMasterRecord + 7, c.bytes, 16);
    ParseIndex(index, "MASTER", "EMASTER", "XMASTER");
    ASSERT_EQ(1u, index.entries.size());
    EXPECT_EQ(c.text, index.entries[0].info.Name);
  }
}

// XMASTER's file numbers need only differ from each other and lie above MASTER's; producers
// number upwards, but any order is taken.
TEST(IndexCheckTest, XmasterFileNumbersInAnyOrderButEachOnce) {
  FolderIndex base;
  for (int i = 0; i < 260; ++i)
    AddSecurity(base, {"S" + std::to_string(i), "Name", periodicity::kDaily, kNoInterval, 7});
  auto numberAt = [](FolderIndex& index, size_t record) {
    return index.xmaster.data() + record * kXmasterRecord + 65;
  };
  const struct {
    const char* what;
    int32_t numbers[5]; // of XMASTER's five records
    uint8_t fieldSet;   // of its last record
    bool opens;
  } cases[] = {
      {"rising", {256, 300, 301, 999, 65535}, 0x7F, true},
      {"falling", {999, 301, 300, 257, 256}, 0x7F, true},
      {"a gap and a step back", {256, 400, 300, 301, 302}, 0x7F, true},
      {"the first again at the end", {256, 257, 258, 259, 256}, 0x7F, false},
      {"one of MASTER's numbers", {256, 257, 258, 259, 255}, 0x7F, false},
      {"rising with a field set lacking the date", {256, 257, 258, 259, 260}, 0x7E, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FolderIndex index = base;
    for (size_t r = 0; r < 5; ++r)
      PutU16(numberAt(index, r + 1), static_cast<uint16_t>(c.numbers[r]));
    index.xmaster[5 * kXmasterRecord + 70] = c.fieldSet;
    bool opened = true;
    try {
      ParseIndex(index, "MASTER", "EMASTER", "XMASTER");
    } catch (const RuntimeError& e) {
      opened = false;
      EXPECT_EQ(err::kBadIndex, e.Number());
      EXPECT_NE(std::string::npos, e.Description().find("XMASTER")) << e.Description();
    }
    EXPECT_EQ(c.opens, opened);
    if (opened) {
      EXPECT_EQ(c.numbers[4], index.entries[259].info.FileNumber);
    }
  }
}

// Decoding a whole security column by column must give exactly what decoding each bar does, in
// each way the processor offers, for every usable field set and every count (the fast path works on
// groups of bars and finishes the rest one by one), on values whole and not, in range and not, and
// on raw random bytes.
TEST(DecodeColumnsTest, AgreesWithDecodeBarForEveryLayoutAndCount) {
  std::mt19937 random(7);
  const float interesting[] = {970923.0f, 1111227.0f, -8770.0f, 93000.0f,   0.0f,   1.5f,
                               -0.5f,     1.0e7f,     -1.0e7f,  1.0e7f + 1, 2.0e9f, 3.0e38f};
  std::vector<DecodeUnit> units;
  for (DecodeUnit unit :
       {DecodeUnit::kAvx512, DecodeUnit::kAvx2, DecodeUnit::kSse2, DecodeUnit::kScalar})
    if (HasDecodeUnit(unit)) units.push_back(unit);
  std::vector<uint8_t> bytes;
  for (int bits = 0; bits < 256; ++bits) {
    Layout layout;
    if (!LayoutFromBitset(static_cast<uint8_t>(bits), layout)) continue;
    const auto length = static_cast<size_t>(layout.RecordLength());
    for (int32_t count : {0, 1, 3, 4, 5, 7, 8, 9, 13, 64, 1001}) {
      SCOPED_TRACE(testing::Message() << "bitset " << bits << ", " << count << " bars");
      // Exactly the header and the bars, so that reading past them shows under sanitizers.
      bytes.assign((static_cast<size_t>(count) + 1) * length, 0);
      for (size_t at = length; at < bytes.size(); at += 4) {
        uint32_t pick = random();
        if (pick % 3 == 0) {
          for (int k = 0; k < 4; ++k) bytes[at + static_cast<size_t>(k)] = random() & 0xFF;
        } else {
          float v = interesting[pick % std::size(interesting)];
          if (!MbfFromFloat(v, &bytes[at])) std::memset(&bytes[at], 0, 4);
        }
      }
      auto n = static_cast<size_t>(count);
      std::vector<int32_t> dates, times;
      std::vector<float> values[6];
      for (DecodeUnit unit : units) {
        SCOPED_TRACE(testing::Message() << "unit " << static_cast<int>(unit));
        // Values no decode gives (a NaN; whole numbers beyond any date or time), so that a unit
        // that leaves an element unwritten fails instead of passing on the unit before it.
        dates.assign(n, INT32_MIN);
        times.assign(n, INT32_MIN);
        for (auto& v : values) v.assign(n, std::bit_cast<float>(0x7FC0DEADu));
        DecodeColumnsWith(unit, bytes.data(), count, layout, dates.data(), times.data(),
                          values[0].data(), values[1].data(), values[2].data(), values[3].data(),
                          values[4].data(), values[5].data());
        for (int32_t i = 0; i < count; ++i) {
          Bar want = DecodeBar(bytes.data(), layout, i);
          auto k = static_cast<size_t>(i);
          ASSERT_EQ(want.Date, dates[k]) << "bar " << i;
          ASSERT_EQ(want.Time, times[k]) << "bar " << i;
          const float wanted[6] = {want.Open,  want.High,   want.Low,
                                   want.Close, want.Volume, want.OpenInterest};
          for (int f = 0; f < 6; ++f)
            ASSERT_EQ(0, std::memcmp(&wanted[f], &values[f][k], 4))
                << "bar " << i << " field " << f;
        }
      }
    }
  }
}

// The column encoder of WriteBars against EncodeBar, for every field set and for counts around
// its blocks and its four-record steps; a value MBF cannot hold is reported.
TEST(EncodeColumnsTest, AgreesWithEncodeBarForEveryLayoutAndCount) {
  std::mt19937 random(11);
  const float values[] = {0.0f, -0.0f, 1.5f, -2.5f, 79.97f, 1.0e-39f, 1.0e38f, 1308.62f};
  for (int bits = 0; bits < 256; ++bits) {
    Layout layout;
    if (!LayoutFromBitset(static_cast<uint8_t>(bits), layout)) continue;
    const auto length = static_cast<size_t>(layout.RecordLength());
    for (size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{255},
                     size_t{256}, size_t{257}, size_t{1001}}) {
      SCOPED_TRACE(testing::Message() << "bitset " << bits << ", " << n << " bars");
      std::vector<int32_t> dates(n), times(n);
      std::vector<float> columns[6];
      for (auto& c : columns) c.resize(n);
      for (size_t i = 0; i < n; ++i) {
        dates[i] = 19700101 + static_cast<int32_t>(random() % 3000000);
        times[i] = static_cast<int32_t>(random() % 240000);
        for (auto& c : columns) c[i] = values[random() % std::size(values)];
      }
      std::vector<uint8_t> got(n * length, 0xAB), want(n * length);
      ASSERT_TRUE(EncodeColumns(dates.data(), times.data(), columns[0].data(), columns[1].data(),
                                columns[2].data(), columns[3].data(), columns[4].data(),
                                columns[5].data(), n, layout, got.data()));
      for (size_t i = 0; i < n; ++i)
        EncodeBar(Bar{dates[i], times[i], columns[0][i], columns[1][i], columns[2][i],
                      columns[3][i], columns[4][i], columns[5][i]},
                  layout, want.data() + i * length);
      ASSERT_EQ(want, got);
      if (n > 0 && layout.offset[kClose] >= 0) {
        columns[3][n - 1] = std::numeric_limits<float>::infinity();
        EXPECT_FALSE(EncodeColumns(dates.data(), times.data(), columns[0].data(), columns[1].data(),
                                   columns[2].data(), columns[3].data(), columns[4].data(),
                                   columns[5].data(), n, layout, got.data()));
      }
    }
  }
}

} // namespace
} // namespace ml::ms
