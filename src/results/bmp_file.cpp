/*
 * Turns pixel data into .bmp file bytes. ReadDib checks a packed DIB (header, optional colour
 * table or masks, then pixels) and works out where its pixels start and how many bytes they take.
 * BmpFileFromDib relies on those facts to put the 14-byte file header in front of exactly that
 * many bytes. Dib24FromRgb builds a packed DIB that ReadDib accepts, so the program's own drawings
 * go through the same path.
 */
#include "results/bmp_file.h"

#include <cstring>

#include "common/runtime_error.h"

namespace ml {

namespace {

// Little-endian reads and writes at a byte offset; callers must have checked that the bytes exist.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

} // namespace

std::optional<DibFacts> ReadDib(const std::vector<uint8_t>& dib) {
  if (dib.size() < 40) return std::nullopt;
  const uint32_t headerSize = U32(dib, 0);
  // BITMAPINFOHEADER, BITMAPV4HEADER, BITMAPV5HEADER.
  if (headerSize != 40 && headerSize != 108 && headerSize != 124) return std::nullopt;
  if (dib.size() < headerSize) return std::nullopt;
  DibFacts f;
  f.width = static_cast<int32_t>(U32(dib, 4));
  f.height = static_cast<int32_t>(U32(dib, 8));
  const uint16_t planes = U16(dib, 12);
  f.bitCount = U16(dib, 14);
  const uint32_t compression = U32(dib, 16);
  uint32_t colorsUsed = U32(dib, 32);
  if (planes != 1 || f.width <= 0 || f.height == 0 || f.height == INT32_MIN) return std::nullopt;
  switch (f.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return std::nullopt;
  }
  if (compression != kBiRgb && compression != kBiBitfields) return std::nullopt;
  // For 8 bits or fewer, a colour count of 0 means a full table: 8 bits gives 256 entries, which
  // is 1024 bytes. Above 8 bits, 0 means no table.
  if (f.bitCount <= 8 && colorsUsed == 0) colorsUsed = 1u << f.bitCount;
  if (colorsUsed > 256) return std::nullopt;
  uint64_t offset = headerSize + 4ull * colorsUsed;
  // Only the 40-byte header keeps its three 4-byte masks after the header; the 108- and 124-byte
  // headers hold them inside.
  if (compression == kBiBitfields && headerSize == 40) offset += 12; // the three masks
  // Each row is padded to a multiple of 4 bytes: 3 pixels at 24 bits is (72 + 31) / 32 * 4 = 12
  // bytes.
  const uint64_t stride = ((static_cast<uint64_t>(f.width) * f.bitCount + 31) / 32) * 4;
  const uint64_t rows = f.height < 0 ? -static_cast<int64_t>(f.height) : f.height;
  const uint64_t image = stride * rows;
  // The 64-bit sums keep large widths or heights from wrapping past this check.
  if (offset + image > dib.size()) return std::nullopt;
  f.pixelOffset = static_cast<uint32_t>(offset);
  f.imageSize = static_cast<uint32_t>(image);
  return f;
}

std::vector<uint8_t> BmpFileFromDib(const std::vector<uint8_t>& dib) {
  const auto facts = ReadDib(dib);
  if (!facts) err::ThrowInvalidPicture();
  // Only the header, table and pixels are copied; any bytes after the pixels are dropped.
  const size_t used = facts->pixelOffset + static_cast<size_t>(facts->imageSize);
  std::vector<uint8_t> file(14 + used);
  file[0] = 'B';
  file[1] = 'M';
  // Offset 2 holds the whole file's size and offset 10 the pixels' offset from the file's start.
  // Bytes 6 to 9 stay zero from the vector's initialisation.
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, 14 + facts->pixelOffset);
  std::memcpy(file.data() + 14, dib.data(), used);
  return file;
}

std::vector<uint8_t> Dib24FromRgb(int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 ||
      rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    err::ThrowInvalidPicture();
  }
  // Rows are padded to 4 bytes: width 3 gives 9 bytes, rounded up to 12. The padding stays zero.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> dib(40 + stride * static_cast<size_t>(height));
  Put32(dib, 0, 40);
  Put32(dib, 4, static_cast<uint32_t>(width));
  Put32(dib, 8, static_cast<uint32_t>(height));
  Put16(dib, 12, 1);
  Put16(dib, 14, 24);
  Put32(dib, 20, static_cast<uint32_t>(stride * static_cast<size_t>(height)));
  Put32(dib, 24, 3780); // 96 DPI in pixels per metre
  Put32(dib, 28, 3780);
  for (int32_t y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so source row 0 goes to the last stored row.
    uint8_t* row = dib.data() + 40 + stride * static_cast<size_t>(height - 1 - y);
    const uint8_t* src = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int32_t x = 0; x < width; ++x) {
      // Source bytes come in r, g, b order; DIB pixels are blue, green, red.
      row[x * 3 + 0] = src[x * 3 + 2];
      row[x * 3 + 1] = src[x * 3 + 1];
      row[x * 3 + 2] = src[x * 3 + 0];
    }
  }
  return dib;
}

} // namespace ml
