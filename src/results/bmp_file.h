#pragma once
// Bitmap files from device-independent bitmaps: the clipboard's CF_DIB (a BITMAPINFOHEADER or a
// later header, its colour table or masks, then the pixels) becomes a .bmp file by a 14-byte file
// header in front of it.
#include <cstdint>
#include <optional>
#include <vector>

namespace ml {

struct DibFacts {
  int32_t width = 0;
  int32_t height = 0; // negative: rows top to bottom
  uint16_t bitCount = 0;
  uint32_t pixelOffset = 0; // from the DIB's start to its pixels
  uint32_t imageSize = 0;   // bytes of pixels
};

// The facts of a packed DIB; nothing when it is not a well-formed one (too short, unknown header,
// sizes beyond the bytes given).
std::optional<DibFacts> ReadDib(const std::vector<uint8_t>& dib);

// The bytes of a .bmp file holding dib; RuntimeError 481 ("Invalid picture") for a DIB that
// ReadDib refuses.
std::vector<uint8_t> BmpFileFromDib(const std::vector<uint8_t>& dib);

// A packed 24-bit bottom-up DIB of width x height from rows of RGB pixels (top row first, three
// bytes per pixel, r g b), for pictures the program draws itself.
std::vector<uint8_t> Dib24FromRgb(int32_t width, int32_t height, const std::vector<uint8_t>& rgb);

} // namespace ml
