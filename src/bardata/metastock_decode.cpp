// The hot loops of loading and of writing a whole security, in a file of their own so that they
// alone are built for speed (see CMakeLists.txt).
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ML_DECODE_SSE2 1
#endif
// Processors that have AVX2 decode eight bars at a time; the choice is made when running. On
// Windows the ABI keeps the stack only 16-byte aligned and GCC may spill 32-byte registers there
// with aligned moves, so the Windows build assembles this file with every aligned vector move
// made an unaligned one (see CMakeLists.txt), which runs as fast on aligned data.
#if defined(ML_DECODE_SSE2) && defined(__GNUC__)
#include <immintrin.h>
#define ML_DECODE_AVX2 1
#endif

#include "bardata/metastock_format.h"

namespace ml::ms {
namespace {

// A whole number in float (MBF holds no infinity or NaN) as an integer, else `otherwise`.
inline int32_t Whole(float v, int32_t otherwise) {
  if (!(v >= -1.0e7f && v <= 1.0e7f)) return otherwise;
  auto i = static_cast<int32_t>(v);
  return static_cast<float>(i) == v ? i : otherwise;
}

struct Columns {
  int32_t* dates;
  int32_t* times;
  float* values[kFieldCount]; // open .. open interest at their Field index
};

// Bars [first, last) one value at a time: the tail of the vector loop, and the whole job where
// there is no vector unit.
void DecodeScalar(const uint8_t* records, size_t first, size_t last, const Layout& layout,
                  const Columns& out) {
  const auto length = static_cast<size_t>(layout.RecordLength());
  for (size_t i = first; i < last; ++i) {
    const uint8_t* p = records + i * length;
    for (int f = 0; f < kFieldCount; ++f) {
      if (layout.offset[f] < 0) continue;
      float v = FloatFromMbf(p + layout.offset[f]);
      if (f == kDate) {
        int32_t d = Whole(v, INT32_MIN);
        out.dates[i] = d == INT32_MIN ? 0 : d + 19000000;
      } else if (f == kTime) {
        out.times[i] = Whole(v, 0);
      } else {
        out.values[f][i] = v;
      }
    }
  }
}

#ifdef ML_DECODE_SSE2
// Four MBF singles to IEEE bits, exactly as FloatFromMbf: exponent bytes 0..2 give zero.
inline __m128i IeeeFromMbf(__m128i u) {
  const __m128i exponent = _mm_srli_epi32(u, 24);
  const __m128i sign = _mm_and_si128(_mm_slli_epi32(u, 8), _mm_set1_epi32(INT32_MIN));
  const __m128i biased = _mm_slli_epi32(_mm_sub_epi32(exponent, _mm_set1_epi32(2)), 23);
  const __m128i mantissa = _mm_and_si128(u, _mm_set1_epi32(0x7FFFFF));
  const __m128i ieee = _mm_or_si128(_mm_or_si128(sign, biased), mantissa);
  return _mm_and_si128(ieee, _mm_cmpgt_epi32(exponent, _mm_set1_epi32(2)));
}

// Whole() on four values: the whole number where there is one, and a mask of where.
inline __m128i WholeMask(__m128 v, __m128i& whole) {
  const __m128 inRange =
      _mm_and_ps(_mm_cmpge_ps(v, _mm_set1_ps(-1.0e7f)), _mm_cmple_ps(v, _mm_set1_ps(1.0e7f)));
  whole = _mm_cvttps_epi32(v);
  return _mm_castps_si128(_mm_and_ps(inRange, _mm_cmpeq_ps(_mm_cvtepi32_ps(whole), v)));
}

// Words 0..3 of four records, turned so that vector w holds word w of each record.
inline void Transpose(__m128i a0, __m128i a1, __m128i a2, __m128i a3, __m128i* w) {
  const __m128i t0 = _mm_unpacklo_epi32(a0, a1), t1 = _mm_unpacklo_epi32(a2, a3);
  const __m128i t2 = _mm_unpackhi_epi32(a0, a1), t3 = _mm_unpackhi_epi32(a2, a3);
  w[0] = _mm_unpacklo_epi64(t0, t1);
  w[1] = _mm_unpackhi_epi64(t0, t1);
  w[2] = _mm_unpacklo_epi64(t2, t3);
  w[3] = _mm_unpackhi_epi64(t2, t3);
}

inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Four bars at a time: each record is loaded as 16 or 32 bytes, transposed into one vector per
// word, and each present field's word converted and stored. For fewer than 8 fields the loads
// reach into the following record, so the loop stops where they would pass the last one.
// Returns the number of bars decoded.
size_t DecodeVectors(const uint8_t* records, size_t n, const Layout& layout, const Columns& out) {
  const auto length = static_cast<size_t>(layout.RecordLength());
  const size_t span = layout.fields > 4 ? 32 : 16;
  const size_t bytes = n * length;
  int word[kFieldCount];
  for (int f = 0; f < kFieldCount; ++f) word[f] = layout.offset[f] < 0 ? -1 : layout.offset[f] / 4;
  size_t i = 0;
  for (; i + 4 <= n && (i + 3) * length + span <= bytes; i += 4) {
    const uint8_t* p = records + i * length;
    __m128i w[8];
    Transpose(Load(p), Load(p + length), Load(p + 2 * length), Load(p + 3 * length), w);
    if (span == 32)
      Transpose(Load(p + 16), Load(p + length + 16), Load(p + 2 * length + 16),
                Load(p + 3 * length + 16), w + 4);
    for (int f = 0; f < kFieldCount; ++f) {
      if (word[f] < 0) continue;
      const __m128i ieee = IeeeFromMbf(w[word[f]]);
      if (f == kDate) {
        __m128i whole;
        const __m128i ok = WholeMask(_mm_castsi128_ps(ieee), whole);
        const __m128i date = _mm_and_si128(ok, _mm_add_epi32(whole, _mm_set1_epi32(19000000)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.dates + i), date);
      } else if (f == kTime) {
        __m128i whole;
        const __m128i ok = WholeMask(_mm_castsi128_ps(ieee), whole);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.times + i), _mm_and_si128(ok, whole));
      } else {
        _mm_storeu_ps(out.values[f] + i, _mm_castsi128_ps(ieee));
      }
    }
  }
  return i;
}
#endif

#ifdef ML_DECODE_AVX2
#define ML_AVX2 __attribute__((target("avx2")))

ML_AVX2 inline __m256i IeeeFromMbf8(__m256i u) {
  const __m256i exponent = _mm256_srli_epi32(u, 24);
  const __m256i sign = _mm256_and_si256(_mm256_slli_epi32(u, 8), _mm256_set1_epi32(INT32_MIN));
  const __m256i biased = _mm256_slli_epi32(_mm256_sub_epi32(exponent, _mm256_set1_epi32(2)), 23);
  const __m256i mantissa = _mm256_and_si256(u, _mm256_set1_epi32(0x7FFFFF));
  const __m256i ieee = _mm256_or_si256(_mm256_or_si256(sign, biased), mantissa);
  return _mm256_and_si256(ieee, _mm256_cmpgt_epi32(exponent, _mm256_set1_epi32(2)));
}

ML_AVX2 inline __m256i WholeMask8(__m256 v, __m256i& whole) {
  const __m256 inRange = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_set1_ps(-1.0e7f), _CMP_GE_OQ),
                                       _mm256_cmp_ps(v, _mm256_set1_ps(1.0e7f), _CMP_LE_OQ));
  whole = _mm256_cvttps_epi32(v);
  return _mm256_castps_si256(
      _mm256_and_ps(inRange, _mm256_cmp_ps(_mm256_cvtepi32_ps(whole), v, _CMP_EQ_OQ)));
}

// Eight records of 32 bytes from p on, turned so that w[k] holds word k of each record.
ML_AVX2 inline void Transpose8(const uint8_t* p, size_t length, __m256i* w) {
  __m256i r[8], t[8], u[8];
  for (size_t k = 0; k < 8; ++k)
    r[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k * length));
  for (int k = 0; k < 8; k += 2) {
    t[k] = _mm256_unpacklo_epi32(r[k], r[k + 1]);
    t[k + 1] = _mm256_unpackhi_epi32(r[k], r[k + 1]);
  }
  for (int k = 0; k < 8; k += 4) {
    u[k] = _mm256_unpacklo_epi64(t[k], t[k + 2]);
    u[k + 1] = _mm256_unpackhi_epi64(t[k], t[k + 2]);
    u[k + 2] = _mm256_unpacklo_epi64(t[k + 1], t[k + 3]);
    u[k + 3] = _mm256_unpackhi_epi64(t[k + 1], t[k + 3]);
  }
  for (int k = 0; k < 4; ++k) {
    w[k] = _mm256_permute2x128_si256(u[k], u[k + 4], 0x20);
    w[k + 4] = _mm256_permute2x128_si256(u[k], u[k + 4], 0x31);
  }
}

// The AVX2 form of DecodeVectors: eight records of 32 bytes each, transposed 8 x 8.
ML_AVX2 size_t DecodeVectors8(const uint8_t* records, size_t n, const Layout& layout,
                              const Columns& out) {
  const auto length = static_cast<size_t>(layout.RecordLength());
  const size_t bytes = n * length;
  int word[kFieldCount];
  for (int f = 0; f < kFieldCount; ++f) word[f] = layout.offset[f] < 0 ? -1 : layout.offset[f] / 4;
  size_t i = 0;
  for (; i + 8 <= n && (i + 7) * length + 32 <= bytes; i += 8) {
    const uint8_t* p = records + i * length;
    __m256i w[8];
    Transpose8(p, length, w);
    for (int f = 0; f < kFieldCount; ++f) {
      if (word[f] < 0) continue;
      const __m256i ieee = IeeeFromMbf8(w[word[f]]);
      if (f == kDate) {
        __m256i whole;
        const __m256i ok = WholeMask8(_mm256_castsi256_ps(ieee), whole);
        const __m256i date =
            _mm256_and_si256(ok, _mm256_add_epi32(whole, _mm256_set1_epi32(19000000)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.dates + i), date);
      } else if (f == kTime) {
        __m256i whole;
        const __m256i ok = WholeMask8(_mm256_castsi256_ps(ieee), whole);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.times + i), _mm256_and_si256(ok, whole));
      } else {
        _mm256_storeu_ps(out.values[f] + i, _mm256_castsi256_ps(ieee));
      }
    }
  }
  return i;
}

// DecodeVectors8 for one field set known when compiling (the common ones), so that each field's
// word is a constant: no spilled registers and no branch per field.
constexpr uint8_t kFieldBit[kFieldCount] = {0x01, 0x80, 0x20, 0x02, 0x04, 0x08, 0x10, 0x40};
constexpr int WordOf(unsigned bits, int field) {
  if ((bits & kFieldBit[field]) == 0) return -1;
  int word = 0;
  for (int f = 0; f < field; ++f) word += (bits & kFieldBit[f]) != 0;
  return word;
}
constexpr size_t LengthOf(unsigned bits) {
  size_t fields = 0;
  for (int f = 0; f < kFieldCount; ++f) fields += (bits & kFieldBit[f]) != 0;
  return fields * 4;
}

template <unsigned kBits, int kField>
ML_AVX2 inline void Put8(const __m256i* w, const Columns& out, size_t i) {
  constexpr int word = WordOf(kBits, kField);
  if constexpr (word >= 0) {
    const __m256i ieee = IeeeFromMbf8(w[word]);
    if constexpr (kField == kDate) {
      __m256i whole;
      const __m256i ok = WholeMask8(_mm256_castsi256_ps(ieee), whole);
      const __m256i date =
          _mm256_and_si256(ok, _mm256_add_epi32(whole, _mm256_set1_epi32(19000000)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.dates + i), date);
    } else if constexpr (kField == kTime) {
      __m256i whole;
      const __m256i ok = WholeMask8(_mm256_castsi256_ps(ieee), whole);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.times + i), _mm256_and_si256(ok, whole));
    } else {
      _mm256_storeu_ps(out.values[kField] + i, _mm256_castsi256_ps(ieee));
    }
  }
}

template <unsigned kBits>
ML_AVX2 size_t DecodeFixed8(const uint8_t* records, size_t n, const Columns& out) {
  constexpr size_t length = LengthOf(kBits);
  const size_t bytes = n * length;
  size_t i = 0;
  for (; i + 8 <= n && (i + 7) * length + 32 <= bytes; i += 8) {
    const uint8_t* p = records + i * length;
    __m256i w[8];
    Transpose8(p, length, w);
    Put8<kBits, kDate>(w, out, i);
    Put8<kBits, kTime>(w, out, i);
    Put8<kBits, kOpen>(w, out, i);
    Put8<kBits, kHigh>(w, out, i);
    Put8<kBits, kLow>(w, out, i);
    Put8<kBits, kClose>(w, out, i);
    Put8<kBits, kVolume>(w, out, i);
    Put8<kBits, kOpenInterest>(w, out, i);
  }
  return i;
}

// DecodeFixed8 and DecodeFixed8x by their field set.
struct FixedAvx2 {
  template <unsigned kBits>
  static size_t Decode(const uint8_t* records, size_t n, const Columns& out) {
    return DecodeFixed8<kBits>(records, n, out);
  }
};

// Where the processor has AVX-512 (VL), the same eight bars with its 256-bit forms: a bit select
// of three inputs and mask registers take a field in six instructions instead of ten.
#define ML_AVX512 __attribute__((target("avx2,avx512f,avx512vl")))

ML_AVX512 inline __m256i IeeeFromMbf8x(__m256i u) {
  // Exponent bytes 0..2 give zero: only words from 0x03000000 on (unsigned) are numbers.
  const __mmask8 number = _mm256_cmp_epu32_mask(u, _mm256_set1_epi32(0x03000000), _MM_CMPINT_NLT);
  // The exponent less two at bits 30..23, the mantissa from u, the sign from bit 23 of u; each
  // select takes the bits of its third input from its second, the others from its first.
  const __m256i lowered = _mm256_srli_epi32(_mm256_sub_epi32(u, _mm256_set1_epi32(0x02000000)), 1);
  const __m256i magnitude =
      _mm256_ternarylogic_epi32(lowered, u, _mm256_set1_epi32(0x7FFFFF), 0xD8);
  return _mm256_maskz_ternarylogic_epi32(number, magnitude, _mm256_slli_epi32(u, 8),
                                         _mm256_set1_epi32(INT32_MIN), 0xD8);
}

// Whole() on eight values, plus bias where there is a whole number, else 0.
ML_AVX512 inline __m256i Whole8x(__m256 v, int32_t bias) {
  const __m256i whole = _mm256_cvttps_epi32(v);
  __mmask8 ok = _mm256_cmp_ps_mask(_mm256_cvtepi32_ps(whole), v, _CMP_EQ_OQ);
  ok = _mm256_mask_cmp_ps_mask(ok, v, _mm256_set1_ps(1.0e7f), _CMP_LE_OQ);
  ok = _mm256_mask_cmp_ps_mask(ok, v, _mm256_set1_ps(-1.0e7f), _CMP_GE_OQ);
  return _mm256_maskz_add_epi32(ok, whole, _mm256_set1_epi32(bias));
}

template <unsigned kBits, int kField>
ML_AVX512 inline void Put8x(const __m256i* w, const Columns& out, size_t i) {
  constexpr int word = WordOf(kBits, kField);
  if constexpr (word >= 0) {
    const __m256 value = _mm256_castsi256_ps(IeeeFromMbf8x(w[word]));
    if constexpr (kField == kDate) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.dates + i), Whole8x(value, 19000000));
    } else if constexpr (kField == kTime) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.times + i), Whole8x(value, 0));
    } else {
      _mm256_storeu_ps(out.values[kField] + i, value);
    }
  }
}

template <unsigned kBits>
ML_AVX512 size_t DecodeFixed8x(const uint8_t* records, size_t n, const Columns& out) {
  constexpr size_t length = LengthOf(kBits);
  const size_t bytes = n * length;
  size_t i = 0;
  for (; i + 8 <= n && (i + 7) * length + 32 <= bytes; i += 8) {
    __m256i w[8];
    Transpose8(records + i * length, length, w);
    Put8x<kBits, kDate>(w, out, i);
    Put8x<kBits, kTime>(w, out, i);
    Put8x<kBits, kOpen>(w, out, i);
    Put8x<kBits, kHigh>(w, out, i);
    Put8x<kBits, kLow>(w, out, i);
    Put8x<kBits, kClose>(w, out, i);
    Put8x<kBits, kVolume>(w, out, i);
    Put8x<kBits, kOpenInterest>(w, out, i);
  }
  return i;
}

struct FixedAvx512 {
  template <unsigned kBits>
  static size_t Decode(const uint8_t* records, size_t n, const Columns& out) {
    return DecodeFixed8x<kBits>(records, n, out);
  }
};

// The field sets MetaStock and the writer make (8 fields, 7 daily, 7 intraday, 6 daily) by the
// fixed decoders of Unit, any other field set by DecodeVectors8.
template <class Unit>
size_t DecodeEight(const uint8_t* records, size_t n, const Layout& layout, const Columns& out) {
  switch (layout.Bitset()) {
    case 0xFF:
      return Unit::template Decode<0xFF>(records, n, out);
    case 0x7F:
      return Unit::template Decode<0x7F>(records, n, out);
    case 0xBF:
      return Unit::template Decode<0xBF>(records, n, out);
    case 0x3F:
      return Unit::template Decode<0x3F>(records, n, out);
    default:
      return DecodeVectors8(records, n, layout, out);
  }
}

bool HaveAvx512() {
  static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
  return have;
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

} // namespace

bool HasDecodeUnit(DecodeUnit unit) {
  switch (unit) {
    case DecodeUnit::kAvx512:
#ifdef ML_DECODE_AVX2
      return HaveAvx2() && HaveAvx512();
#else
      return false;
#endif
    case DecodeUnit::kAvx2:
#ifdef ML_DECODE_AVX2
      return HaveAvx2();
#else
      return false;
#endif
    case DecodeUnit::kSse2:
#ifdef ML_DECODE_SSE2
      return true;
#else
      return false;
#endif
    case DecodeUnit::kScalar:
      return true;
  }
  return false;
}

void DecodeColumnsWith(DecodeUnit unit, const uint8_t* data, int32_t count, const Layout& layout,
                       int32_t* dates, int32_t* times, float* opens, float* highs, float* lows,
                       float* closes, float* volumes, float* openInterest) {
  if (count <= 0) return;
  const uint8_t* records = data + static_cast<size_t>(layout.RecordLength());
  auto n = static_cast<size_t>(count);
  const Columns out{
      dates, times, {nullptr, nullptr, opens, highs, lows, closes, volumes, openInterest}};
  for (int f = kOpen; f < kFieldCount; ++f)
    if (layout.offset[f] < 0) std::fill(out.values[f], out.values[f] + n, 0.0f);
  if (layout.offset[kTime] < 0) std::fill(times, times + n, 0);
  size_t done = 0;
  if (!HasDecodeUnit(unit)) unit = DecodeUnit::kScalar;
#ifdef ML_DECODE_AVX2
  if (unit == DecodeUnit::kAvx512) done = DecodeEight<FixedAvx512>(records, n, layout, out);
  if (unit == DecodeUnit::kAvx2) done = DecodeEight<FixedAvx2>(records, n, layout, out);
#endif
#ifdef ML_DECODE_SSE2
  if (unit == DecodeUnit::kSse2) done = DecodeVectors(records, n, layout, out);
#endif
  DecodeScalar(records, done, n, layout, out);
}

namespace {

#ifdef ML_DECODE_AVX2
ML_AVX2 inline __m256i Load8(const int32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// InOrder eight bars at a time; returns the number of bars looked at, and clears ordered where
// one is out of order.
ML_AVX2 size_t InOrder8(const int32_t* dates, const int32_t* times, size_t n, bool byTime,
                        bool& ordered) {
  __m256i bad = _mm256_setzero_si256();
  size_t i = 1;
  for (; i + 8 <= n; i += 8) {
    const __m256i date = Load8(dates + i), before = Load8(dates + i - 1);
    // Out of order: the date goes back, or (by time) stays while the time does not go on.
    __m256i back = _mm256_cmpgt_epi32(before, date);
    __m256i same = _mm256_cmpeq_epi32(before, date);
    if (byTime)
      same = _mm256_andnot_si256(_mm256_cmpgt_epi32(Load8(times + i), Load8(times + i - 1)), same);
    bad = _mm256_or_si256(bad, _mm256_or_si256(back, same));
  }
  ordered = ordered && _mm256_testz_si256(bad, bad);
  return i - 1;
}
#endif

} // namespace

// Without a branch per bar, so that the compiler turns the loops into vector compares.
bool InOrder(const int32_t* dates, const int32_t* times, size_t n, bool byTime) {
  bool ordered = true;
#ifdef ML_DECODE_AVX2
  if (n > 8 && HaveAvx2()) {
    size_t done = InOrder8(dates, times, n, byTime, ordered);
    dates += done;
    times += done;
    n -= done;
  }
#endif
  uint32_t out = 0;
  if (byTime) {
    for (size_t i = 1; i < n; ++i)
      out |= static_cast<uint32_t>(dates[i] < dates[i - 1]) |
             (static_cast<uint32_t>(dates[i] == dates[i - 1]) &
              static_cast<uint32_t>(times[i] <= times[i - 1]));
  } else {
    for (size_t i = 1; i < n; ++i) out |= static_cast<uint32_t>(dates[i] <= dates[i - 1]);
  }
  return ordered && out == 0;
}

void DecodeColumns(const uint8_t* data, int32_t count, const Layout& layout, int32_t* dates,
                   int32_t* times, float* opens, float* highs, float* lows, float* closes,
                   float* volumes, float* openInterest) {
  static const DecodeUnit best = HasDecodeUnit(DecodeUnit::kAvx512) ? DecodeUnit::kAvx512
                                 : HasDecodeUnit(DecodeUnit::kAvx2) ? DecodeUnit::kAvx2
                                 : HasDecodeUnit(DecodeUnit::kSse2) ? DecodeUnit::kSse2
                                                                    : DecodeUnit::kScalar;
  DecodeColumnsWith(best, data, count, layout, dates, times, opens, highs, lows, closes, volumes,
                    openInterest);
}

namespace {

// One value's MBF bits as MbfFromFloat makes them; `refused` gains a bit for values MBF cannot
// hold. Without a branch, so that the loops below run on vector registers.
inline uint32_t MbfBits(float value, uint32_t& refused) {
  auto ieee = std::bit_cast<uint32_t>(value);
  uint32_t exponent = (ieee >> 23) & 0xFFu;
  refused |= static_cast<uint32_t>(exponent >= 254);
  uint32_t u = ((exponent + 2) << 24) | ((ieee >> 8) & 0x800000u) | (ieee & 0x7FFFFFu);
  return exponent == 0 ? 0u : u;
}

// The most bars encoded at a time: each field's MBF words are made in one loop, then the block's
// records are put together from them while they are in the cache.
constexpr size_t kEncodeBlock = 256;
using Words = uint32_t[kEncodeBlock];

// The words of one block's fields by their slot in the record.
[[gnu::always_inline]] inline void BlockWords(const int32_t* dates, const int32_t* times,
                                              const float* const* columns, size_t n,
                                              const Layout& layout, Words* slot,
                                              uint32_t& refused) {
  uint32_t any = 0;
  for (int f = 0; f < kFieldCount; ++f) {
    if (layout.offset[f] < 0) continue;
    uint32_t* words = slot[layout.offset[f] / 4];
    if (f == kDate || f == kTime) {
      // Whole numbers as floats: dates as CYYMMDD, times as they are.
      const int32_t* whole = f == kDate ? dates : times;
      const int32_t bias = f == kDate ? 19000000 : 0;
      for (size_t i = 0; i < n; ++i) words[i] = MbfBits(static_cast<float>(whole[i] - bias), any);
    } else {
      const float* values = columns[f];
      for (size_t i = 0; i < n; ++i) words[i] = MbfBits(values[i], any);
    }
  }
  refused |= any;
}

void BlockWordsBase(const int32_t* dates, const int32_t* times, const float* const* columns,
                    size_t n, const Layout& layout, Words* slot, uint32_t& refused) {
  BlockWords(dates, times, columns, n, layout, slot, refused);
}

#ifdef ML_DECODE_AVX2
ML_AVX2 void BlockWordsAvx2(const int32_t* dates, const int32_t* times, const float* const* columns,
                            size_t n, const Layout& layout, Words* slot, uint32_t& refused) {
  BlockWords(dates, times, columns, n, layout, slot, refused);
}
#endif

// The words of one record slot (4 bytes at slot * 4) into n records of `length` bytes.
void PutSlot(const uint32_t* words, size_t n, uint8_t* out, size_t length) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t* b = out + i * length;
    uint32_t u = words[i];
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(b, &u, 4);
    } else {
      b[0] = static_cast<uint8_t>(u);
      b[1] = static_cast<uint8_t>(u >> 8);
      b[2] = static_cast<uint8_t>(u >> 16);
      b[3] = static_cast<uint8_t>(u >> 24);
    }
  }
}

// n records from the words of their `slots` slots: four slots of four records at a time turned
// from columns into rows where SSE2 is present, the rest one word at a time.
void PutRecords(const Words* slot, int slots, size_t n, uint8_t* out, size_t length) {
  int k = 0;
#ifdef ML_DECODE_SSE2
  for (; k + 4 <= slots; k += 4) {
    uint8_t* at = out + 4 * static_cast<size_t>(k);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      auto load = [&](int q) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(slot[k + q] + i));
      };
      const __m128i a = load(0), b = load(1), c = load(2), d = load(3);
      const __m128i abLow = _mm_unpacklo_epi32(a, b), abHigh = _mm_unpackhi_epi32(a, b);
      const __m128i cdLow = _mm_unpacklo_epi32(c, d), cdHigh = _mm_unpackhi_epi32(c, d);
      const __m128i rows[4] = {_mm_unpacklo_epi64(abLow, cdLow), _mm_unpackhi_epi64(abLow, cdLow),
                               _mm_unpacklo_epi64(abHigh, cdHigh),
                               _mm_unpackhi_epi64(abHigh, cdHigh)};
      for (size_t r = 0; r < 4; ++r)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + (i + r) * length), rows[r]);
    }
    for (int q = 0; q < 4; ++q)
      PutSlot(slot[k + q] + i, n - i, at + 4 * static_cast<size_t>(q) + i * length, length);
  }
#endif
  for (; k < slots; ++k) PutSlot(slot[k], n, out + 4 * static_cast<size_t>(k), length);
}

// Whether every time is one ValidTime takes, with no branch per time.
[[gnu::always_inline]] inline bool TimesValid(const int32_t* times, size_t n) {
  uint32_t bad = 0;
  for (size_t i = 0; i < n; ++i) {
    // A negative time is refused by its sign; the unsigned remainders then do not matter.
    auto t = static_cast<uint32_t>(times[i]);
    bad |= static_cast<uint32_t>(times[i] < 0) | static_cast<uint32_t>(times[i] > 235959) |
           static_cast<uint32_t>(t / 100u % 100u >= 60u) | static_cast<uint32_t>(t % 100u >= 60u);
  }
  return bad == 0;
}

bool TimesValidBase(const int32_t* times, size_t n) { return TimesValid(times, n); }

#ifdef ML_DECODE_AVX2
ML_AVX2 bool TimesValidAvx2(const int32_t* times, size_t n) { return TimesValid(times, n); }
#endif

} // namespace

bool ValidTimes(const int32_t* times, size_t n) {
#ifdef ML_DECODE_AVX2
  if (HaveAvx2()) return TimesValidAvx2(times, n);
#endif
  return TimesValidBase(times, n);
}

bool EncodeColumns(const int32_t* dates, const int32_t* times, const float* opens,
                   const float* highs, const float* lows, const float* closes, const float* volumes,
                   const float* openInterest, size_t n, const Layout& layout, uint8_t* out) {
  auto length = static_cast<size_t>(layout.RecordLength());
  const float* columns[kFieldCount] = {nullptr, nullptr, opens,   highs,
                                       lows,    closes,  volumes, openInterest};
  Words slot[kFieldCount];
  uint32_t refused = 0;
  auto words = BlockWordsBase;
#ifdef ML_DECODE_AVX2
  if (HaveAvx2()) words = BlockWordsAvx2;
#endif
  for (size_t at = 0; at < n; at += kEncodeBlock) {
    size_t block = std::min(kEncodeBlock, n - at);
    const float* from[kFieldCount] = {};
    for (int f = kOpen; f < kFieldCount; ++f) from[f] = columns[f] + at;
    words(dates + at, times + at, from, block, layout, slot, refused);
    PutRecords(slot, layout.fields, block, out + at * length, length);
  }
  return refused == 0;
}

} // namespace ml::ms
