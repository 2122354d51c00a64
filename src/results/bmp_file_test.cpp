/*
 * Checks that Dib24FromRgb's output passes through ReadDib and BmpFileFromDib with the expected
 * header fields and pixel order. Checks the pixel offset for each kind of colour table or mask.
 * Checks that malformed DIBs are refused, with error 481 from BmpFileFromDib.
 */
#include "results/bmp_file.h"

#include <gtest/gtest.h>

#include "common/runtime_error.h"

namespace ml {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(BmpFileTest, A24BitPictureBecomesAFileWithItsPixelsBottomUp) {
  // 3 x 2 pixels: rows padded to 12 bytes.
  const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, // top row
                                    1,   2, 3, 4, 5,   6, 7, 8, 9};
  const auto dib = Dib24FromRgb(3, 2, rgb);
  ASSERT_EQ(dib.size(), 40u + 24u);
  const auto facts = ReadDib(dib);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->width, 3);
  EXPECT_EQ(facts->height, 2);
  EXPECT_EQ(facts->bitCount, 24);
  EXPECT_EQ(facts->pixelOffset, 40u);

  const auto file = BmpFileFromDib(dib);
  // 14 file-header bytes + 40 header bytes + 2 rows of 12 padded bytes.
  ASSERT_EQ(file.size(), 14u + 64u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(U32(file, 2), file.size());
  // 54 = 14 + 40: no colour table at 24 bits.
  EXPECT_EQ(U32(file, 10), 54u);
  // The bottom row comes first, each pixel blue, green, red.
  EXPECT_EQ(file[54], 3);
  EXPECT_EQ(file[55], 2);
  EXPECT_EQ(file[56], 1);
  // The stored top row starts one 12-byte stride later; its first pixel (255, 0, 0) is stored as
  // 0, 0, 255.
  EXPECT_EQ(file[54 + 12], 0); // top row, first pixel: red
  EXPECT_EQ(file[54 + 12 + 2], 255);
}

TEST(BmpFileTest, PixelOffsetCountsColourTablesAndMasks) {
  struct Case {
    uint16_t bits;
    uint32_t compression, colorsUsed, offset;
  };
  // Expected offsets: 8 bits with count 0 gives 256 * 4 = 1024; a count of 16 gives 64; 4 bits
  // with count 0 gives 16 * 4 = 64; 32-bit bitfields add 12 mask bytes; 32-bit RGB has no table.
  for (const Case& c : {Case{8, 0, 0, 40 + 1024}, Case{8, 0, 16, 40 + 64}, Case{4, 0, 0, 40 + 64},
                        Case{32, 3, 0, 40 + 12}, Case{32, 0, 0, 40}}) {
    // 2000 zero bytes cover the largest table plus the 4 x 4 pixels.
    std::vector<uint8_t> dib(2000, 0);
    dib[0] = 40;
    dib[4] = 4;  // width
    dib[8] = 4;  // height
    dib[12] = 1; // planes
    dib[14] = static_cast<uint8_t>(c.bits);
    dib[16] = static_cast<uint8_t>(c.compression);
    dib[32] = static_cast<uint8_t>(c.colorsUsed);
    const auto facts = ReadDib(dib);
    ASSERT_TRUE(facts) << c.bits;
    EXPECT_EQ(facts->pixelOffset, c.offset) << c.bits;
    EXPECT_EQ(U32(BmpFileFromDib(dib), 10), 14 + c.offset);
  }
}

TEST(BmpFileTest, MalformedPicturesAreRefused) {
  auto dib = Dib24FromRgb(2, 2, std::vector<uint8_t>(12, 7));
  auto truncated = dib;
  truncated.resize(dib.size() - 1);
  auto badHeader = dib;
  // A 12-byte header is not one of the three sizes accepted.
  badHeader[0] = 12;
  auto badBits = dib;
  badBits[14] = 7;
  auto compressed = dib;
  compressed[16] = 1; // run-length encoded
  // A 10-byte vector is shorter than any header.
  for (const auto& bad : {truncated, badHeader, badBits, compressed, std::vector<uint8_t>(10)}) {
    EXPECT_FALSE(ReadDib(bad));
    try {
      BmpFileFromDib(bad);
      ADD_FAILURE() << "refused picture accepted";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 481);
    }
  }
}

} // namespace
} // namespace ml
