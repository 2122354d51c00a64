#pragma once
// Number conversions and number patterns of the program, as its users' data and texts need them:
// integers rounded half to even, patterns rounded half away from zero, floats printed with at most
// seven significant digits, texts read with the user's decimal and group separators.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace ml {

class Locale;

// The separators of the user's locale that numbers are written and read with.
struct NumberSeparators {
  std::string decimal = ".";
  std::string group = ",";
};

// The separators of the user's locale, asked afresh. A failed query for the decimal separator
// gives "." (a number is never written without its point); a failed group query gives "" (no
// grouping written or accepted). Every function below also reads an empty decimal as ".".
NumberSeparators UserSeparators(Locale& locale);

// The program's number patterns.
inline constexpr std::string_view MoneyFormat = "###,###,##0";
inline constexpr std::string_view PriceFormat = "###,###,##0.0#";
inline constexpr std::string_view CloseFormat = "########0.0#";
inline constexpr std::string_view TimeFormat = "0#:##:##";
inline constexpr std::string_view ShortTimeFormat = "0#:##";
inline constexpr std::string_view OhlcFormat = "###,##0.00";
inline constexpr std::string_view GroupedFormat = "###,###,###,###";

// A number rounded to the nearest whole number, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4). Out of range (or NaN): RuntimeError 6.
int16_t ToInt16(double value);
int32_t ToInt32(double value);

// A text read as the user's locale reads it (blanks around it, a sign, group separators and one
// decimal separator, an exponent), then rounded as above. Not a number: RuntimeError 13; out of
// range: RuntimeError 6.
int16_t ToInt16(std::string_view text, const NumberSeparators& seps);
int32_t ToInt32(std::string_view text, const NumberSeparators& seps);

// A text read as a number as the user's locale reads it. Not a number: RuntimeError 13; beyond
// the range of a double: RuntimeError 6.
double ParseNumber(std::string_view text, const NumberSeparators& seps);
// True when ParseNumber would succeed.
bool IsNumber(std::string_view text, const NumberSeparators& seps);

// value written with a number pattern: "0" a digit always shown, "#" a digit shown only when
// significant, "," grouping of the whole part by thousands, "." the decimal point, any other
// character stands where it is. Rounded at the pattern's last digit place, halves away from zero;
// digits beyond the pattern's whole places stand before its first place (93000 with "0#:##" gives
// "930:00"). A pattern of only "#" places gives "" for 0. A value that rounds to 0 is written
// without a minus sign. An empty pattern writes DoubleText.
std::string FormatNumber(double value, std::string_view pattern, const NumberSeparators& seps);

// A 32-bit float as text without a pattern: the shortest decimal text of at most seven significant
// digits, no group separators, the locale's decimal separator, exponent form ("1E+07", "1.5E-05")
// when the decimal exponent is below -4 or at least 7. When no text of seven digits reads back as
// value, value rounded to seven digits (halves to even). 0 and -0 give "0".
std::string FloatText(float value, const NumberSeparators& seps);
// The same rule for a double (at most fifteen significant digits; exponent form when the decimal
// exponent is below -4 or at least 15, so 12345678 stays "12345678").
std::string DoubleText(double value, const NumberSeparators& seps);
// Not a finite number (NaN, infinity) has no text: FormatNumber, FloatText and DoubleText raise
// RuntimeError 6 for it.

// The value a float field keeps: value (computed in double precision) stored once as a 32-bit
// float. Beyond the range of a float: RuntimeError 6.
float StoreFloat(double value);
// A float expression was already rounded to float precision at each step: convert one operand to
// double first (StoreFloat(double(a) * b)). Passing a float is therefore refused at compile time.
float StoreFloat(float value) = delete;
template <std::integral T>
float StoreFloat(T value) {
  return StoreFloat(static_cast<double>(value));
}

// value rounded with pattern and read back, as the program rounds money and prices.
double RoundByPattern(double value, std::string_view pattern);
// A float field rounded with pattern and stored again as a float (PriceFormat: nearest 0.01,
// MoneyFormat: nearest whole unit, halves away from zero, from the float's exact value).
float RoundFloat(float value, std::string_view pattern);

// Screen units: positions and sizes are kept in twips (1/1440 inch).
inline constexpr int kTwipsPerInch = 1440;
// Twips per pixel at a screen resolution of dpi dots per inch (15 at 96 DPI).
inline int TwipsPerPixel(int dpi) { return dpi > 0 ? kTwipsPerInch / dpi : 15; }
inline int TwipsToPixels(int twips, int twipsPerPixel) { return twips / twipsPerPixel; }
inline int PixelsToTwips(int pixels, int twipsPerPixel) { return pixels * twipsPerPixel; }

} // namespace ml
