// The hot loop of loading a security, in a file of its own so that it alone is built for speed
// (see metastock.cmake).
#include <algorithm>
#include <climits>
#include <cstring>

#include "bardata/metastock_format.h"

namespace ml::ms {
namespace {

// A whole number in float (MBF holds no infinity or NaN) as an integer, else `otherwise`.
inline int32_t Whole(float v, int32_t otherwise) {
  if (!(v >= -1.0e7f && v <= 1.0e7f)) return otherwise;
  auto i = static_cast<int32_t>(v);
  return static_cast<float>(i) == v ? i : otherwise;
}

} // namespace

void DecodeColumns(const uint8_t* data, int32_t count, const Layout& layout, int32_t* dates,
                   int32_t* times, float* opens, float* highs, float* lows, float* closes,
                   float* volumes, float* openInterest) {
  const auto fields = static_cast<size_t>(layout.fields);
  const uint8_t* records = data + fields * 4;
  auto n = static_cast<size_t>(count);
  float* columns[kFieldCount] = {nullptr, nullptr, opens,   highs,
                                 lows,    closes,  volumes, openInterest};
  for (int f = kOpen; f < kFieldCount; ++f)
    if (layout.offset[f] < 0) std::fill(columns[f], columns[f] + n, 0.0f);
  if (layout.offset[kTime] < 0) std::fill(times, times + n, 0);
  // Blocks of records are turned from MBF into IEEE bits in one contiguous pass (which the
  // compiler vectorises), then spread over the columns.
  constexpr size_t kBlockWords = 2048;
  uint32_t words[kBlockWords];
  const size_t blockBars = kBlockWords / fields;
  for (size_t first = 0; first < n; first += blockBars) {
    size_t bars = std::min(blockBars, n - first);
    size_t count32 = bars * fields;
    const uint8_t* p = records + first * fields * 4;
    for (size_t w = 0; w < count32; ++w) {
      const uint8_t* b = p + 4 * w;
      uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                   (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
      uint32_t exponent = u >> 24;
      uint32_t ieee = ((u << 8) & 0x80000000u) | ((exponent - 2) << 23) | (u & 0x7FFFFFu);
      words[w] = exponent <= 2 ? 0u : ieee;
    }
    for (int f = 0; f < kFieldCount; ++f) {
      if (layout.offset[f] < 0) continue;
      size_t at = static_cast<size_t>(layout.offset[f]) / 4;
      for (size_t i = 0; i < bars; ++i) {
        float v;
        std::memcpy(&v, &words[i * fields + at], 4);
        if (f == kDate) {
          int32_t d = Whole(v, INT32_MIN);
          dates[first + i] = d == INT32_MIN ? 0 : d + 19000000;
        } else if (f == kTime) {
          times[first + i] = Whole(v, 0);
        } else {
          columns[f][first + i] = v;
        }
      }
    }
  }
}

} // namespace ml::ms
