#include "common/conversions.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "common/ports.h"
#include "common/runtime_error.h"

namespace ml {
namespace {

const std::string& DecimalOf(const NumberSeparators& seps) {
  static const std::string point = ".";
  return seps.decimal.empty() ? point : seps.decimal;
}

// A non-negative number as decimal digits: value = digits x 10^(point - digits.size()). The
// digits carry no leading and no trailing zeros; zero has no digits.
struct Decimal {
  std::string digits;
  int point = 0;

  bool IsZero() const { return digits.empty(); }
};

// Unsigned big integer in base 10^9, least significant limb first. Only what an exact binary to
// decimal expansion needs: multiplication by small factors and printing.
class BigDecimalInt {
 public:
  explicit BigDecimalInt(uint64_t v) {
    do {
      limbs_.push_back(static_cast<uint32_t>(v % kBase));
      v /= kBase;
    } while (v != 0);
  }

  void MulSmall(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      uint64_t t = static_cast<uint64_t>(limb) * factor + carry;
      limb = static_cast<uint32_t>(t % kBase);
      carry = t / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }

  void MulPow(uint32_t base, int exponent, uint32_t chunkFactor, int chunkExponent) {
    for (; exponent >= chunkExponent; exponent -= chunkExponent) MulSmall(chunkFactor);
    for (; exponent > 0; --exponent) MulSmall(base);
  }

  std::string ToString() const {
    std::string s = std::to_string(limbs_.back());
    char buf[16];
    for (size_t i = limbs_.size() - 1; i-- > 0;) {
      std::snprintf(buf, sizeof buf, "%09u", static_cast<unsigned>(limbs_[i]));
      s += buf;
    }
    return s;
  }

 private:
  static constexpr uint32_t kBase = 1000000000u;
  std::vector<uint32_t> limbs_;
};

// The exact decimal value of |value| (finite). Every binary fraction has a finite decimal
// expansion; rounding must look at it, not at a shorter approximation: 2.675 as a double is
// 2.67499999999999982236431605997495353221893310546875 and rounds to 2.67.
Decimal ExactDecimal(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int exponent;
  if (biased == 0) {
    exponent = -1074;
  } else {
    mantissa |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  Decimal d;
  if (mantissa == 0) return d;
  BigDecimalInt n(mantissa);
  if (exponent >= 0) {
    n.MulPow(2, exponent, 1u << 29, 29);
    d.digits = n.ToString();
    d.point = static_cast<int>(d.digits.size());
  } else {
    // m / 2^k = m x 5^k / 10^k
    n.MulPow(5, -exponent, 1220703125u /* 5^13 */, 13);
    d.digits = n.ToString();
    d.point = static_cast<int>(d.digits.size()) + exponent;
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

enum class Rounding { kHalfAwayFromZero, kHalfEven, kDown, kUp };

// d rounded to keep digits from its first digit (keep may be 0 or negative: the rounding place
// lies above the first digit).
Decimal RoundToDigits(const Decimal& d, int keep, Rounding mode) {
  const int size = static_cast<int>(d.digits.size());
  if (keep >= size) return d;
  Decimal r;
  if (keep < 0) {
    // Below a tenth of the rounding unit: never a half.
    if (mode == Rounding::kUp && !d.IsZero()) {
      r.digits = "1";
      r.point = d.point - keep + 1;
    }
    return r;
  }
  const char first = d.digits[static_cast<size_t>(keep)];
  const bool moreBeyond = keep + 1 < size; // trailing zeros were stripped
  bool up = false;
  switch (mode) {
    case Rounding::kHalfAwayFromZero:
      up = first >= '5';
      break;
    case Rounding::kHalfEven: {
      const bool lastOdd = keep > 0 && (d.digits[static_cast<size_t>(keep - 1)] - '0') % 2 == 1;
      up = first > '5' || (first == '5' && (moreBeyond || lastOdd));
      break;
    }
    case Rounding::kDown:
      up = false;
      break;
    case Rounding::kUp:
      up = true; // a digit beyond keep exists and trailing zeros were stripped
      break;
  }
  r.digits = d.digits.substr(0, static_cast<size_t>(keep));
  r.point = d.point;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && r.digits[static_cast<size_t>(i)] == '9') {
      r.digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++r.digits[static_cast<size_t>(i)];
    } else {
      r.digits.insert(r.digits.begin(), '1');
      ++r.point;
    }
  }
  while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
  if (r.digits.empty()) r.point = 0;
  return r;
}

Decimal RoundToPlaces(const Decimal& d, int fractionDigits, Rounding mode) {
  if (d.IsZero()) return d;
  return RoundToDigits(d, d.point + fractionDigits, mode);
}

// Digits as a text that std::from_chars reads ("123e-2").
std::string ScientificSource(const Decimal& d) {
  if (d.IsZero()) return "0";
  return d.digits + "e" + std::to_string(d.point - static_cast<int>(d.digits.size()));
}

template <typename T>
T ToBinary(const Decimal& d) {
  const std::string s = ScientificSource(d);
  T v{};
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    if (d.point > 0) return std::numeric_limits<T>::infinity();
    return T{0};
  }
  return v;
}

// The text of d: plain, or in exponent form with a sign and at least two exponent digits.
std::string DecimalText(const Decimal& d, bool negative, int exponentFrom,
                        const NumberSeparators& seps) {
  if (d.IsZero()) return "0";
  std::string out = negative ? "-" : "";
  const int size = static_cast<int>(d.digits.size());
  const int exponent = d.point - 1;
  if (exponent < -4 || exponent >= exponentFrom) {
    out += d.digits[0];
    if (size > 1) out += DecimalOf(seps) + d.digits.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    const std::string e = std::to_string(std::abs(exponent));
    if (e.size() < 2) out += '0';
    out += e;
  } else if (d.point <= 0) {
    out += "0" + DecimalOf(seps) + std::string(static_cast<size_t>(-d.point), '0') + d.digits;
  } else if (d.point >= size) {
    out += d.digits + std::string(static_cast<size_t>(d.point - size), '0');
  } else {
    out += d.digits.substr(0, static_cast<size_t>(d.point)) + DecimalOf(seps) +
           d.digits.substr(static_cast<size_t>(d.point));
  }
  return out;
}

// The shortest decimal of at most maxDigits significant digits that reads back as value; when no
// such decimal exists, value rounded to maxDigits digits (halves to even).
template <typename T>
std::string ShortestText(T value, int maxDigits, const NumberSeparators& seps) {
  if (!std::isfinite(value)) err::ThrowOverflow();
  const T magnitude = std::fabs(value);
  const Decimal exact = ExactDecimal(static_cast<double>(magnitude));
  if (exact.IsZero()) return "0";
  for (int k = 1; k <= maxDigits; ++k) {
    const Decimal nearest = RoundToDigits(exact, k, Rounding::kHalfEven);
    if (ToBinary<T>(nearest) == magnitude) return DecimalText(nearest, value < 0, maxDigits, seps);
    // Next to a power of two the two neighbours are not equally far from value.
    for (Rounding other : {Rounding::kDown, Rounding::kUp}) {
      const Decimal candidate = RoundToDigits(exact, k, other);
      if (ToBinary<T>(candidate) == magnitude)
        return DecimalText(candidate, value < 0, maxDigits, seps);
    }
  }
  return DecimalText(RoundToDigits(exact, maxDigits, Rounding::kHalfEven), value < 0, maxDigits,
                     seps);
}

bool StartsWith(std::string_view text, size_t at, const std::string& what) {
  return !what.empty() && text.substr(at, what.size()) == what;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

enum class ParseStatus { kOk, kNotANumber, kOverflow };

// The reading of ParseNumber without exceptions.
ParseStatus TryParse(std::string_view text, const NumberSeparators& seps, double& out) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string& decimal = DecimalOf(seps);
  std::string digits;
  int fractionDigits = 0;
  bool inFraction = false;
  bool sawDigit = false;
  while (i < n) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      if (inFraction) ++fractionDigits;
      sawDigit = true;
      ++i;
    } else if (!inFraction && StartsWith(text, i, decimal)) {
      inFraction = true;
      i += decimal.size();
    } else if (!inFraction && sawDigit && StartsWith(text, i, seps.group)) {
      i += seps.group.size();
    } else {
      break;
    }
  }
  if (!sawDigit) return ParseStatus::kNotANumber;
  long long exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    if (i >= n || text[i] < '0' || text[i] > '9') return ParseStatus::kNotANumber;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      // Saturate: far beyond any double either way.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }
  while (i < n && IsBlank(text[i])) ++i;
  if (i != n) return ParseStatus::kNotANumber;

  Decimal d;
  const size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero != std::string::npos) {
    const size_t lastNonZero = digits.find_last_not_of('0');
    d.digits = digits.substr(firstNonZero, lastNonZero - firstNonZero + 1);
    const long long point = static_cast<long long>(digits.size() - fractionDigits) -
                            static_cast<long long>(firstNonZero) + exponent;
    if (point > 400) return ParseStatus::kOverflow;
    if (point < -400)
      d = Decimal{};
    else
      d.point = static_cast<int>(point);
  }
  const double v = ToBinary<double>(d);
  if (std::isinf(v)) return ParseStatus::kOverflow;
  out = negative ? -v : v;
  return ParseStatus::kOk;
}

double RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double diff = value - lower; // exact for every finite double
  if (diff > 0.5) return lower + 1;
  if (diff < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

template <typename Int>
Int ToInteger(double value) {
  if (std::isnan(value)) err::ThrowOverflow();
  const double r = RoundHalfEven(value);
  if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
      r > static_cast<double>(std::numeric_limits<Int>::max()))
    err::ThrowOverflow();
  return static_cast<Int>(r);
}

bool IsDigitPlace(char c) { return c == '0' || c == '#'; }

int FractionPlaces(std::string_view pattern) {
  const size_t dot = pattern.find('.');
  if (dot == std::string_view::npos) return 0;
  return static_cast<int>(std::count_if(pattern.begin() + static_cast<std::ptrdiff_t>(dot) + 1,
                                        pattern.end(), IsDigitPlace));
}

} // namespace

NumberSeparators UserSeparators(Locale& locale) {
  NumberSeparators seps;
  seps.decimal = locale.DecimalSeparator();
  if (seps.decimal.empty()) seps.decimal = ".";
  seps.group = locale.GroupSeparator();
  return seps;
}

int16_t ToInt16(double value) { return ToInteger<int16_t>(value); }
int32_t ToInt32(double value) { return ToInteger<int32_t>(value); }
int16_t ToInt16(std::string_view text, const NumberSeparators& seps) {
  return ToInt16(ParseNumber(text, seps));
}
int32_t ToInt32(std::string_view text, const NumberSeparators& seps) {
  return ToInt32(ParseNumber(text, seps));
}

double ParseNumber(std::string_view text, const NumberSeparators& seps) {
  double v = 0;
  switch (TryParse(text, seps, v)) {
    case ParseStatus::kOk:
      return v;
    case ParseStatus::kOverflow:
      err::ThrowOverflow();
    case ParseStatus::kNotANumber:
      break;
  }
  err::ThrowTypeMismatch();
}

bool IsNumber(std::string_view text, const NumberSeparators& seps) {
  double v = 0;
  return TryParse(text, seps, v) == ParseStatus::kOk;
}

std::string FormatNumber(double value, std::string_view pattern, const NumberSeparators& seps) {
  if (!std::isfinite(value)) err::ThrowOverflow();
  if (pattern.empty()) return DoubleText(value, seps);

  const size_t dot = pattern.find('.');
  const std::string_view whole = pattern.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
  const int fractionPlaces = FractionPlaces(pattern);
  const bool grouping = whole.find(',') != std::string_view::npos;

  const Decimal r =
      RoundToPlaces(ExactDecimal(std::fabs(value)), fractionPlaces, Rounding::kHalfAwayFromZero);
  // A value that rounds to zero is written without a sign.
  const bool negative = value < 0 && !r.IsZero();

  const int size = static_cast<int>(r.digits.size());
  std::string intDigits; // "" when the whole part is 0
  if (r.point > 0) {
    intDigits = r.digits.substr(0, static_cast<size_t>(std::min(r.point, size)));
    if (r.point > size) intDigits.append(static_cast<size_t>(r.point - size), '0');
  }
  std::string fracDigits;
  for (int p = r.point; p < r.point + fractionPlaces; ++p)
    fracDigits += (p >= 0 && p < size) ? r.digits[static_cast<size_t>(p)] : '0';

  // Whole part: digits fill the places from the right; a "0" place and every place to its right
  // always show a digit; digits beyond the places stand before the first place.
  const int places = static_cast<int>(std::count_if(whole.begin(), whole.end(), IsDigitPlace));
  const size_t firstZero = whole.find('0');
  int shown = static_cast<int>(intDigits.size());
  if (firstZero != std::string_view::npos) {
    const int placesFromZero = static_cast<int>(std::count_if(
        whole.begin() + static_cast<std::ptrdiff_t>(firstZero), whole.end(), IsDigitPlace));
    shown = std::max(shown, placesFromZero);
  }
  const std::string s = std::string(static_cast<size_t>(shown) - intDigits.size(), '0') + intDigits;
  const int extra = std::max(0, shown - places);

  std::string out = negative ? "-" : "";
  auto emitDigit = [&](int index) { // index into s, from the left
    out += s[static_cast<size_t>(index)];
    const int fromRight = shown - 1 - index;
    if (grouping && fromRight > 0 && fromRight % 3 == 0) out += seps.group;
  };
  auto emitExtra = [&] {
    for (int i = 0; i < extra; ++i) emitDigit(i);
  };
  int place = 0;
  for (char c : whole) {
    if (IsDigitPlace(c)) {
      if (place == 0) emitExtra();
      const int fromRight = places - 1 - place;
      if (fromRight < shown) emitDigit(shown - 1 - fromRight);
      ++place;
    } else if (c != ',') {
      out += c;
    }
  }
  if (places == 0) emitExtra();

  if (dot != std::string_view::npos) {
    out += DecimalOf(seps);
    // Trailing zeros in "#" places are not significant.
    int keep = fractionPlaces;
    for (int i = static_cast<int>(fraction.size()) - 1, digit = fractionPlaces - 1; i >= 0; --i) {
      if (!IsDigitPlace(fraction[static_cast<size_t>(i)])) continue;
      if (fraction[static_cast<size_t>(i)] != '#' || fracDigits[static_cast<size_t>(digit)] != '0')
        break;
      keep = digit;
      --digit;
    }
    int digit = 0;
    for (char c : fraction) {
      if (IsDigitPlace(c)) {
        if (digit < keep) out += fracDigits[static_cast<size_t>(digit)];
        ++digit;
      } else if (c != ',') {
        out += c;
      }
    }
  }
  return out;
}

std::string FloatText(float value, const NumberSeparators& seps) {
  return ShortestText(value, 7, seps);
}

std::string DoubleText(double value, const NumberSeparators& seps) {
  return ShortestText(value, 15, seps);
}

float StoreFloat(double value) {
  // The smallest magnitude that rounds to infinity: FLT_MAX plus half its last unit.
  constexpr double kBeyondFloat = 0x1.ffffffp127;
  if (std::isnan(value) || std::fabs(value) >= kBeyondFloat) err::ThrowOverflow();
  return static_cast<float>(value);
}

double RoundByPattern(double value, std::string_view pattern) {
  if (!std::isfinite(value)) err::ThrowOverflow();
  const Decimal r = RoundToPlaces(ExactDecimal(std::fabs(value)), FractionPlaces(pattern),
                                  Rounding::kHalfAwayFromZero);
  if (r.IsZero()) return 0.0; // no negative zero, as the written text has no sign
  const double v = ToBinary<double>(r);
  return value < 0 ? -v : v;
}

float RoundFloat(float value, std::string_view pattern) {
  return StoreFloat(RoundByPattern(value, pattern));
}

} // namespace ml
