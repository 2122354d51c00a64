/*
 * Checks the number conversions against the three separator sets below. Most tests run a table of
 * cases through one function and stream the input on failure so the failing case is named. Round
 * trips tie the pieces together: text written by FormatNumber must read back through ParseNumber,
 * and RoundFloat must equal formatting, parsing and storing. A concept checks at compile time
 * which StoreFloat overloads can be called.
 */
#include "common/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "common/test_support.h"

namespace ml {
namespace {

using test::ErrorOf;

// kGerman swaps the two separators, so the same text reads differently: "1.5" is 15 there.
const NumberSeparators kUs{".", ","};
const NumberSeparators kGerman{",", "."};
const NumberSeparators kFrench{",", "\xC2\xA0"}; // no-break space between groups

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Traced through RoundHalfEven: 2.5 has floor 2 and difference 0.5, and fmod(2, 2) is 0, so 2 is
// kept. -2.5 has floor -3, and fmod(-3, 2) is -1, so the result is -3 + 1 = -2.
TEST(ToIntegerTest, RoundsHalvesToEvenAndRaisesOverflow) {
  struct Case {
    double value;
    int16_t expected;
  };
  for (const Case& c : std::vector<Case>{{2.5, 2},
                                         {3.5, 4},
                                         {-2.5, -2},
                                         {-3.5, -4},
                                         {0.5, 0},
                                         {1.5, 2},
                                         {2.4999999, 2},
                                         {2.5000001, 3},
                                         {-0.4, 0},
                                         {32767.4, 32767},
                                         {-32768.5, -32768}}) {
    // Every case lies within int16, so ToInt32 must give the same result.
    EXPECT_EQ(ToInt16(c.value), c.expected) << c.value;
    EXPECT_EQ(ToInt32(c.value), c.expected) << c.value;
  }
  // 32767.5 lands on the odd floor 32767, so it rounds up to 32768, above the int16 maximum.
  // -32768.6 has floor -32769 and difference 0.4, so it stays at -32769, below the minimum.
  for (double bad : {32767.5, -32768.6, 1e9, kNaN, kInf, -kInf})
    EXPECT_EQ(ErrorOf([&] { ToInt16(bad); }), err::kOverflow) << bad;

  // 2147483647.5 rounds up to 2147483648 because its floor is odd. The int32 limits are exact as
  // doubles, so that result is refused while 2147483647.4 is not.
  EXPECT_EQ(ToInt32(2147483647.4), 2147483647);
  EXPECT_EQ(ToInt32(-2147483648.5), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(ToInt32(32768.0), 32768);
  for (double bad : {2147483647.5, -2147483648.6, 1e10, kNaN})
    EXPECT_EQ(ErrorOf([&] { ToInt32(bad); }), err::kOverflow) << bad;
}

// The text is parsed first and rounded after: German "1.500,5" reads as 1500.5, and the even floor
// 1500 is kept.
TEST(ToIntegerTest, ReadsTextThenRounds) {
  struct Case {
    const char* text;
    const NumberSeparators* seps;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{"2.5", &kUs, 2},
                                         {" 3.5 ", &kUs, 4},
                                         {"1,000", &kUs, 1000},
                                         {"-7", &kUs, -7},
                                         {"1e3", &kUs, 1000},
                                         {"2,5", &kGerman, 2},
                                         {"1.500,5", &kGerman, 1500},
                                         {"32767", &kUs, 32767}}) {
    EXPECT_EQ(ToInt16(c.text, *c.seps), c.expected) << c.text;
    EXPECT_EQ(ToInt32(c.text, *c.seps), c.expected) << c.text;
  }
  // An empty text has no digit, so TryParse reports kNotANumber and ParseNumber raises a type
  // mismatch, not overflow.
  EXPECT_EQ(ErrorOf([] { ToInt16("abc", kUs); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorOf([] { ToInt16("", kUs); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorOf([] { ToInt16("40000", kUs); }), err::kOverflow);
  EXPECT_EQ(ToInt32("40000", kUs), 40000);
  EXPECT_EQ(ErrorOf([] { ToInt32("3000000000", kUs); }), err::kOverflow);
  // For "1e999", TryParse computes point = 1 + 999 = 1000. That exceeds 400, so overflow is
  // reported before ToInt32 is reached.
  EXPECT_EQ(ErrorOf([] { ToInt32("1e999", kUs); }), err::kOverflow);
}

// A group separator is accepted only after a digit has been seen, but a decimal separator needs
// none, so ".5" passes. For "1e-400" the point is -399, which is not below -400. from_chars then
// reports out of range, and because the point is at most 0 the result is 0. Leading zeros are
// dropped and subtracted from the point.
TEST(ParseNumberTest, ReadsTheLocalesNumbers) {
  struct Case {
    const char* text;
    const NumberSeparators* seps;
    double expected;
  };
  for (const Case& c : std::vector<Case>{
           {"12", &kUs, 12},
           {"  12\t", &kUs, 12},
           {"+5", &kUs, 5},
           {"-0.25", &kUs, -0.25},
           {".5", &kUs, 0.5},
           {"5.", &kUs, 5},
           {"1,234.5", &kUs, 1234.5},
           {"1,234,567", &kUs, 1234567},
           {"12,34", &kUs, 1234}, // group separators are not checked for position
           {"1e-3", &kUs, 0.001},
           {"1.5E+2", &kUs, 150},
           {"2.675", &kUs, 2.675},
           {"0.1", &kUs, 0.1}, // correctly rounded: the same double as the literal
           {"1.234,5", &kGerman, 1234.5},
           {"0,125", &kGerman, 0.125},
           {"1.5", &kGerman, 15}, // the point groups in this locale
           {"1\xC2\xA0"
            "000,5",
            &kFrench, 1000.5},
           {"1e-400", &kUs, 0},
           {"000000000000000000000000000001.5", &kUs, 1.5},
       }) {
    // IsNumber must agree with ParseNumber on every accepted text.
    EXPECT_EQ(ParseNumber(c.text, *c.seps), c.expected) << c.text;
    EXPECT_TRUE(IsNumber(c.text, *c.seps)) << c.text;
  }
}

// For US ",5", the comma is a group separator that needs a digit before it, so reading stops with
// no digit. In "1.000,5", a group separator is not accepted after the decimal point, so the comma
// is left over and the text is refused.
TEST(ParseNumberTest, RefusesWhatIsNoNumber) {
  struct Case {
    const char* text;
    const NumberSeparators* seps;
  };
  for (const Case& c : std::vector<Case>{{"", &kUs},
                                         {"   ", &kUs},
                                         {"abc", &kUs},
                                         {"12abc", &kUs},
                                         {"1 2", &kUs},
                                         {",5", &kUs},
                                         {".", &kUs},
                                         {"-", &kUs},
                                         {"1.2.3", &kUs},
                                         {"1.000,5", &kUs},
                                         {"1,000.5", &kGerman},
                                         {"1e", &kUs},
                                         {"1e+", &kUs},
                                         {"e5", &kUs},
                                         {"--1", &kUs},
                                         {"1-", &kUs}}) {
    EXPECT_EQ(ErrorOf([&] { ParseNumber(c.text, *c.seps); }), err::kTypeMismatch) << c.text;
    EXPECT_FALSE(IsNumber(c.text, *c.seps)) << c.text;
  }
  // The exponent stops growing once it reaches 100000, so twenty exponent digits cannot overflow a
  // long long. The point then exceeds 400 and is reported as overflow.
  for (const char* huge : {"1e309", "-1e400", "1e99999999999999999999"}) {
    EXPECT_EQ(ErrorOf([&] { ParseNumber(huge, kUs); }), err::kOverflow) << huge;
    EXPECT_FALSE(IsNumber(huge, kUs)) << huge;
  }
}

// For 5 with ShortTimeFormat, intDigits is "5". The leading "0" place makes four places shown,
// giving "0005" and then "00:05". For "##-##" with 5, only the last place has a digit, so the
// literal "-" is written before it and the result is "-5".
TEST(FormatNumberTest, PatternsOfTheProgram) {
  struct Case {
    double value;
    std::string_view pattern;
    const char* expected;
  };
  // With "0.#", the fraction digit of 3 is 0 in a "#" place, so it is dropped. The decimal
  // separator is still written, giving "3.".
  for (const Case& c : std::vector<Case>{
           {93000, TimeFormat, "09:30:00"},
           {93000, ShortTimeFormat, "930:00"},
           {153000, TimeFormat, "15:30:00"},
           {0, TimeFormat, "00:00:00"},
           {5, ShortTimeFormat, "00:05"},
           {2.5, "0", "3"},
           {3.5, "0", "4"},
           {-2.5, "0", "-3"},
           {-0.4, "0", "0"},
           {2.675f, PriceFormat, "2.67"}, // the float is 2.67499995...
           {2.675, PriceFormat, "2.67"},  // so is the double: 2.67499999999999982...
           {0.125, PriceFormat, "0.13"},
           {-0.125, PriceFormat, "-0.13"},
           {0.005, PriceFormat, "0.01"}, // the double 0.005 lies above the half
           {12.5, PriceFormat, "12.5"},
           {12.0, PriceFormat, "12.0"},
           {1234567.891, PriceFormat, "1,234,567.89"},
           {0.999, PriceFormat, "1.0"},
           {1000, MoneyFormat, "1,000"},
           {0, MoneyFormat, "0"},
           {999.5, MoneyFormat, "1,000"},
           {-1234567.5, MoneyFormat, "-1,234,568"},
           {12530, MoneyFormat, "12,530"},
           {1234567890123.0, MoneyFormat, "1,234,567,890,123"},
           {12.0, CloseFormat, "12.0"},
           {1234567.25, CloseFormat, "1234567.25"},
           {12345678901.5, CloseFormat, "12345678901.5"},
           {1234.5, OhlcFormat, "1,234.50"},
           {0.004, OhlcFormat, "0.00"},
           {1238, OhlcFormat, "1,238.00"},
           {0, GroupedFormat, ""},
           {0.4, GroupedFormat, ""},
           {100000, GroupedFormat, "100,000"},
           {1234567890123456.0, GroupedFormat, "1,234,567,890,123,456"},
           {5, "##-##", "-5"},
           {12.5, ".00", "12.50"},
           {0.5, "#.00", ".50"},
           {3, "0.#", "3."},
           {1e20, "0", "100000000000000000000"},
           {1e-20, "0.00", "0.00"},
       }) {
    EXPECT_EQ(FormatNumber(c.value, c.pattern, kUs), c.expected)
        << c.value << " with " << c.pattern;
  }
}

// Group separators are appended as given, so an empty group writes "1000" ungrouped.
TEST(FormatNumberTest, WritesTheLocalesSeparators) {
  EXPECT_EQ(FormatNumber(1234567.891, PriceFormat, kGerman), "1.234.567,89");
  EXPECT_EQ(FormatNumber(1234.5, OhlcFormat, kGerman), "1.234,50");
  EXPECT_EQ(FormatNumber(1000, MoneyFormat, kFrench),
            "1\xC2\xA0"
            "000");
  EXPECT_EQ(FormatNumber(93000, TimeFormat, kGerman), "09:30:00");
  EXPECT_EQ(FormatNumber(1000, MoneyFormat, NumberSeparators{".", ""}), "1000");
  // A failed locale query never loses the decimal point.
  EXPECT_EQ(FormatNumber(2.5, PriceFormat, NumberSeparators{"", ","}), "2.5");
  // What is written reads back.
  for (const NumberSeparators* seps : {&kUs, &kGerman, &kFrench})
    EXPECT_EQ(ParseNumber(FormatNumber(-1234567.125, PriceFormat, *seps), *seps), -1234567.13);
}

// Every formatting entry point, and RoundByPattern, refuses NaN and both infinities with overflow.
TEST(FormatNumberTest, NonFiniteIsOverflow) {
  for (double bad : {kNaN, kInf, -kInf}) {
    EXPECT_EQ(ErrorOf([&] { FormatNumber(bad, PriceFormat, kUs); }), err::kOverflow);
    EXPECT_EQ(ErrorOf([&] { RoundByPattern(bad, PriceFormat); }), err::kOverflow);
    EXPECT_EQ(ErrorOf([&] { DoubleText(bad, kUs); }), err::kOverflow);
  }
  EXPECT_EQ(ErrorOf([] { FloatText(std::numeric_limits<float>::infinity(), kUs); }),
            err::kOverflow);
}

// 16777216 rounds half to even at seven digits to 1677722. Its decimal exponent 7 reaches the
// limit, so it is written as "1.677722E+07". 9999999 has exponent 6 and stays plain.
TEST(FloatTextTest, ShortestTextOfAtMostSevenDigits) {
  struct Case {
    float value;
    const char* expected;
  };
  for (const Case& c : std::vector<Case>{
           {0.1f, "0.1"},
           {1234567.0f, "1234567"},
           {12345678.0f, "1.234568E+07"},
           {10000000.0f, "1E+07"},
           {9999999.0f, "9999999"},
           {16777216.0f, "1.677722E+07"},
           {0.0001f, "0.0001"},
           {0.00001f, "1E-05"},
           {0.000015f, "1.5E-05"},
           {-0.5f, "-0.5"},
           {100.0f, "100"},
           {0.0f, "0"},
           {-0.0f, "0"},
           {2.0f, "2"},
           {1.5f, "1.5"},
           {-1.0f, "-1"},
           {2.675f, "2.675"},
           {512.5f, "512.5"},
           {1.0f / 3.0f, "0.3333333"},
           {2.0f / 3.0f, "0.6666667"},
           {123456.7f, "123456.7"},
           {0.3f + 0.6f, "0.9"}, // 0.90000004: no text of seven digits reads back as it
           {3.4028235e38f, "3.402823E+38"},
           {1e-38f, "1E-38"},
       }) {
    EXPECT_EQ(FloatText(c.value, kUs), c.expected) << c.expected;
  }
  EXPECT_EQ(FloatText(1.5f, kGerman), "1,5");
  EXPECT_EQ(FloatText(1234567.0f, kGerman), "1234567");
  EXPECT_EQ(FloatText(0.000015f, kGerman), "1,5E-05");
}

// 0.1 + 0.2 needs seventeen digits to read back. No candidate of up to fifteen digits matches, so
// the fallback rounds to fifteen digits. Trailing zeros are then stripped, which leaves "0.3".
TEST(FloatTextTest, DoubleUsesFifteenDigits) {
  struct Case {
    double value;
    const char* expected;
  };
  for (const Case& c : std::vector<Case>{
           {0.1, "0.1"},
           {-1, "-1"},
           {12345678, "12345678"},
           {2.675, "2.675"},
           {1.0 / 3.0, "0.333333333333333"},
           {0.1 + 0.2, "0.3"},
           {999999999999999.0, "999999999999999"},
           {1e15, "1E+15"},
           {123456789012345678.0, "1.23456789012346E+17"},
           {1e100, "1E+100"},
           {0.0001, "0.0001"},
           {0.00001, "1E-05"},
           {1e-300, "1E-300"},
       }) {
    EXPECT_EQ(DoubleText(c.value, kUs), c.expected) << c.expected;
  }
  EXPECT_EQ(DoubleText(-0.25, kGerman), "-0,25");
}

// A float argument selects the deleted overload, so the requires-expression fails. An int selects
// the std::integral template.
template <typename T>
concept CanStore = requires(T v) {
  StoreFloat(v);
};

TEST(StoreFloatTest, RoundsOnceAndRaisesOverflow) {
  static_assert(CanStore<double>);
  static_assert(CanStore<int>);
  static_assert(!CanStore<float>); // a float expression was rounded at every step already

  // Within float range, StoreFloat must equal a single cast of the double result.
  const float price = 10.1f, avg = 9.7f, volume = 3.0f;
  // Computed in double from the floats' values and rounded once.
  EXPECT_EQ(StoreFloat((static_cast<double>(price) - avg) * volume),
            static_cast<float>((static_cast<double>(price) - avg) * volume));
  EXPECT_EQ(StoreFloat(0.1), 0.1f);
  EXPECT_EQ(StoreFloat(7), 7.0f);
  // 3.40282356e38 lies below kBeyondFloat, so the cast rounds it down to the float maximum.
  // 3.4028236e38 lies at or beyond it and raises overflow.
  EXPECT_EQ(StoreFloat(3.4028235e38), std::numeric_limits<float>::max());
  EXPECT_EQ(StoreFloat(3.40282356e38), std::numeric_limits<float>::max()); // rounds down to it
  // Only the upper magnitude is checked, so an underflow to zero is accepted.
  EXPECT_EQ(StoreFloat(1e-50), 0.0f);
  for (double bad : {3.4028236e38, -1e39, 1e300, kNaN, kInf})
    EXPECT_EQ(ErrorOf([&] { StoreFloat(bad); }), err::kOverflow) << bad;
}

// 1e30f is an integer with no fraction, so RoundToDigits returns it unchanged. It reads back as
// the same float.
TEST(RoundByPatternTest, RoundsTheExactValueHalvesAwayFromZero) {
  struct Case {
    float value;
    std::string_view pattern;
    float expected;
  };
  for (const Case& c : std::vector<Case>{
           {2.675f, PriceFormat, 2.67f},
           {0.125f, PriceFormat, 0.13f},
           {-0.125f, PriceFormat, -0.13f},
           {12.345f, PriceFormat, 12.35f}, // the float is 12.3450002...
           {1.005f, PriceFormat, 1.0f},    // the float is 1.00499999...
           {512.5f, PriceFormat, 512.5f},
           {2.5f, MoneyFormat, 3.0f},
           {-2.5f, MoneyFormat, -3.0f},
           {1234567.5f, MoneyFormat, 1234568.0f},
           {99999.49f, MoneyFormat, 99999.0f},
           {1e30f, MoneyFormat, 1e30f},
       }) {
    // RoundFloat must match the route through text: format, parse, then store.
    EXPECT_EQ(RoundFloat(c.value, c.pattern), c.expected) << c.value << " with " << c.pattern;
    // Equal to writing the text and reading it back.
    EXPECT_EQ(StoreFloat(ParseNumber(FormatNumber(c.value, c.pattern, kUs), kUs)), c.expected);
  }
  EXPECT_DOUBLE_EQ(RoundByPattern(2.675, PriceFormat), 2.67);
  // A result that rounds to zero comes back as +0.0, matching text written without a sign.
  EXPECT_FALSE(std::signbit(RoundByPattern(-0.004, PriceFormat)));
  EXPECT_FALSE(std::signbit(RoundFloat(-0.4f, MoneyFormat)));
}

// Emptied queries exercise UserSeparators' fallback: an empty decimal becomes ".", while an empty
// group stays empty, so no grouping is written.
TEST(UserSeparatorsTest, AsksTheLocaleAndKeepsAPoint) {
  FakeLocale locale;
  locale.decimalSeparator = ",";
  locale.groupSeparator = ".";
  NumberSeparators seps = UserSeparators(locale);
  EXPECT_EQ(seps.decimal, ",");
  EXPECT_EQ(seps.group, ".");

  locale.decimalSeparator = "";
  locale.groupSeparator = "";
  seps = UserSeparators(locale);
  EXPECT_EQ(seps.decimal, ".");
  EXPECT_EQ(seps.group, "");
}

// 1440 / 120 gives 12 twips per pixel, and a dpi of 0 falls back to 15. TwipsToPixels truncates:
// 1514 / 15 is 100.
TEST(TwipsTest, FifteenTwipsPerPixelAt96Dpi) {
  EXPECT_EQ(TwipsPerPixel(96), 15);
  EXPECT_EQ(TwipsPerPixel(120), 12);
  EXPECT_EQ(TwipsPerPixel(0), 15);
  EXPECT_EQ(PixelsToTwips(100, 15), 1500);
  EXPECT_EQ(TwipsToPixels(1500, 15), 100);
  EXPECT_EQ(TwipsToPixels(1514, 15), 100);
}

} // namespace
} // namespace ml
