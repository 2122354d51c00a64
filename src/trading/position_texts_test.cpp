/*
 * Checks each text builder in position_texts against fixed strings, mostly with US separators.
 * Table-driven cases cover the position and info lines for both market kinds, the equity text and
 * colour, and swapped user separators. The current-bar texts are built from a small BarSeries made
 * by Bars. FakeLocale gives M/d/yyyy dates and counts date queries, so the empty-series case can
 * show that no date was formatted.
 */
#include "trading/position_texts.h"

#include <gtest/gtest.h>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"

namespace ml {
namespace {

// The first member is the decimal separator and the second the group separator, as the swapped
// de{",", "."} test shows: it turns 1000 into 1.000 and 12.5 into 12,5.
const NumberSeparators kUs{".", ","};

struct LineCase {
  const char* name;
  MarketKind kind;
  PositionBook book;
  const char* position;
  const char* info;
};

// Sets only the six fields the texts read; every other field keeps PositionBook's default.
PositionBook Book(float lAccum, float lAvg, float sAccum, float sAvg, float used, float equity) {
  PositionBook b;
  b.LAccum = lAccum;
  b.LAvgPrice = lAvg;
  b.SAccum = sAccum;
  b.SAvgPrice = sAvg;
  b.UsedMoney = used;
  b.Equity = equity;
  return b;
}

TEST(PositionTextsTest, PositionAndInfoLines) {
  // PriceFormat keeps at least one decimal and up to two: 0 gives 0.0, 9.999 rounds to 10.0, and
  // 512.25 stays 512.25. MoneyFormat rounds to whole numbers and groups them; FloatText keeps
  // decimals but does not group (12345 stays 12345).
  const LineCase cases[] = {
      {"stock example", MarketKind::Stock, Book(1000, 12.5f, 0, 0, 12530, 100000),
       "(Buy:= 1,000 Shares   Avg. Buy:=12.5 ) ", "Vol. Buy [12,530]  "},
      {"stock flat", MarketKind::Stock, Book(0, 0, 0, 0, 0, 0),
       "(Buy:= 0 Shares   Avg. Buy:=0.0 ) ", "Vol. Buy [0]  "},
      {"stock rounds volume and money", MarketKind::Stock,
       Book(1234.5f, 9.999f, 0, 0, 1234567.5f, 0), "(Buy:= 1,235 Shares   Avg. Buy:=10.0 ) ",
       "Vol. Buy [1,234,568]  "},
      {"futures example", MarketKind::Futures, Book(2, 512.5f, 0, 0, 30000, 100000),
       "( L=2 Avg=512.5 )  ( S=0 Avg= 0.0 ) ", "Initial Margin [30,000]  "},
      {"futures volumes with decimals", MarketKind::Futures, Book(1.5f, 512.0f, 3, 512.25f, 0, 0),
       "( L=1.5 Avg=512.0 )  ( S=3 Avg= 512.25 ) ", "Initial Margin [0]  "},
      {"futures large volume is not grouped", MarketKind::Futures,
       Book(12345, 1234.5f, 0, 0, 1e6f, 0), "( L=12345 Avg=1,234.5 )  ( S=0 Avg= 0.0 ) ",
       "Initial Margin [1,000,000]  "},
  };
  // SCOPED_TRACE puts the case name on any failure inside the loop, so a table row can be told
  // apart.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PositionLine(c.book, c.kind, kUs), c.position);
    EXPECT_EQ(InfoLine(c.book, c.kind, kUs), c.info);
  }
}

// Only the exact upper-case SET path gives Stock; a lower-case path and the empty string both fall
// to Futures.
TEST(PositionTextsTest, MarketKindIsCaseSensitive) {
  EXPECT_EQ(MarketKindOf("C:\\MetaStock Data\\SET\\"), MarketKind::Stock);
  EXPECT_EQ(MarketKindOf("C:\\MetaStock Data\\set\\"), MarketKind::Futures);
  EXPECT_EQ(MarketKindOf(""), MarketKind::Futures);
}

TEST(PositionTextsTest, EquityTextAndColour) {
  struct Case {
    float equity;
    const char* text;
    const char* portfolio;
    TextColour colour;
  };
  // The colour compares the unrounded Equity, so -0.4 prints as "0" but is still red, while
  // -2500.5 rounds away from zero to -2,501.
  const Case cases[] = {
      {100000, "100,000", " Porfolio [100,000]", TextColour::Blue},
      {0, "0", " Porfolio [0]", TextColour::Blue},
      {-0.4f, "0", " Porfolio [0]", TextColour::Red}, // rounds to 0, still below 0
      {-2500.5f, "-2,501", " Porfolio [-2,501]", TextColour::Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equity);
    PositionBook b;
    b.Equity = c.equity;
    EXPECT_EQ(EquityText(b, kUs), c.text);
    EXPECT_EQ(PortfolioText(b, kUs), c.portfolio);
    EXPECT_EQ(EquityColour(b), c.colour);
  }
}

TEST(PositionTextsTest, GroupAndDecimalSeparatorsOfTheUser) {
  // Group is '.' and decimal is ',', the reverse of kUs.
  const NumberSeparators de{",", "."};
  EXPECT_EQ(PositionLine(Book(1000, 12.5f, 0, 0, 0, 0), MarketKind::Stock, de),
            "(Buy:= 1.000 Shares   Avg. Buy:=12,5 ) ");
  EXPECT_EQ(PositionLine(Book(1.5f, 0, 0, 0, 0, 0), MarketKind::Futures, de),
            "( L=1,5 Avg=0,0 )  ( S=0 Avg= 0,0 ) ");
}

BarSeries Bars(std::initializer_list<float> closes) {
  BarSeries s;
  int n = 0;
  for (float c : closes) {
    s.Dates.push_back(20070125 + n);
    s.Times.push_back(1600 + n);
    s.Opens.push_back(c - 1);
    s.Highs.push_back(c + 2);
    s.Lows.push_back(c - 3);
    s.Closes.push_back(c);
    s.Volumes.push_back(100);
    s.OpenInterest.push_back(0);
    ++n;
  }
  return s;
}

TEST(PositionTextsTest, ZeroPriceTextBeforeBarsAreLoaded) {
  FakeLocale locale;
  ReplayState replay;
  replay.CurrentBar = 5; // not read when nothing is loaded
  BarTexts t = CurrentBarTexts(BarSeries{}, replay, locale, kUs);
  EXPECT_EQ(t.price, "O: 0.00 H: 0.00 L: 0.00 C: 0.00");
  EXPECT_FALSE(t.priceColour.has_value());
  EXPECT_FALSE(t.dateTime.has_value());
  // No date query proves the locale was never consulted for an empty series.
  EXPECT_EQ(locale.dateQueries, 0);
}

TEST(PositionTextsTest, PriceTextColourAndDateOfTheCurrentBar) {
  FakeLocale locale; // M/d/yyyy
  // Bar 0 gets four-digit prices so the OHLC text shows grouping; bars 1 to 3 keep the values Bars
  // derived.
  BarSeries s = Bars({10, 10, 9.5f, 9.75f});
  s.Opens[0] = 1234.5f;
  s.Highs[0] = 1240;
  s.Lows[0] = 1230.25f;
  s.Closes[0] = 1238;
  struct Case {
    int32_t bar;
    const char* price;
    std::optional<TextColour> colour;
    const char* dateTime;
  };
  // Colours follow from the closes: bar 1 (10) is below 1238, so red; bar 2 (9.5) is below 10, so
  // red; bar 3 (9.75) is above 9.5, so blue.
  const Case cases[] = {
      {0, "O: 1,234.50 H: 1,240.00 L: 1,230.25 C: 1,238.00", std::nullopt, "1/25/2007 16:00"},
      {1, "O: 9.00 H: 12.00 L: 7.00 C: 10.00", TextColour::Red, "1/26/2007 16:01"},
      {2, "O: 8.50 H: 11.50 L: 6.50 C: 9.50", TextColour::Red, "1/27/2007 16:02"},
      {3, "O: 8.75 H: 11.75 L: 6.75 C: 9.75", TextColour::Blue, "1/28/2007 16:03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    ReplayState replay;
    replay.CurrentBar = c.bar;
    BarTexts t = CurrentBarTexts(s, replay, locale, kUs);
    EXPECT_EQ(t.price, c.price);
    EXPECT_EQ(t.priceColour, c.colour);
    EXPECT_EQ(t.dateTime, c.dateTime);
  }
}

TEST(PositionTextsTest, UnchangedCloseIsBlueAndTimesFollowTheShortPattern) {
  FakeLocale locale;
  BarSeries s = Bars({10, 10});
  s.Times[1] = 93000; // HHMMSS: the short pattern puts the extra digits in front
  ReplayState replay;
  replay.CurrentBar = 1;
  BarTexts t = CurrentBarTexts(s, replay, locale, kUs);
  EXPECT_EQ(t.priceColour, TextColour::Blue);
  EXPECT_EQ(t.dateTime, "1/26/2007 930:00");
}

TEST(PositionTextsTest, CurrentBarOutsideTheLoadedBarsIsASubscriptError) {
  FakeLocale locale;
  BarSeries s = Bars({10, 11});
  // -1 is below the first bar and 2 is one past the last of two bars; both must throw.
  for (int32_t bar : {-1, 2}) {
    ReplayState replay;
    replay.CurrentBar = bar;
    try {
      CurrentBarTexts(s, replay, locale, kUs);
      ADD_FAILURE() << "no error at bar " << bar;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 9); // subscript out of range
    }
  }
}

} // namespace
} // namespace ml
