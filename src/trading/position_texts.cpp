/*
 * Builds the display texts for the trading panel and the large number windows from a PositionBook
 * and the current bar of a BarSeries. Every figure goes through FormatNumber with the caller's
 * separators. The Money, Price and Ohlc helpers fix the format each kind of figure uses.
 * CurrentBarTexts reads the bar arrays only through At, so a bad index raises a subscript error
 * instead of reading past an array.
 */
#include "trading/position_texts.h"

#include "bardata/date_text.h"
#include "bardata/replay_data.h"
#include "common/runtime_error.h"

namespace ml {
namespace {

std::string Money(float value, const NumberSeparators& seps) {
  return FormatNumber(value, MoneyFormat, seps);
}
std::string Price(float value, const NumberSeparators& seps) {
  return FormatNumber(value, PriceFormat, seps);
}
std::string Ohlc(double value, const NumberSeparators& seps) {
  return FormatNumber(value, OhlcFormat, seps);
}

std::string PriceText(double open, double high, double low, double close,
                      const NumberSeparators& seps) {
  return "O: " + Ohlc(open, seps) + " H: " + Ohlc(high, seps) + " L: " + Ohlc(low, seps) +
         " C: " + Ohlc(close, seps);
}

// The bar at index of one of the series' arrays; the arrays may differ in length in a series
// that was not loaded whole.
template <class T>
T At(const std::vector<T>& values, int32_t index) {
  // Each array is checked against its own size, so an index inside Dates but past a shorter Closes
  // still throws.
  if (index < 0 || static_cast<size_t>(index) >= values.size()) {
    err::ThrowSubscriptOutOfRange();
  }
  return values[static_cast<size_t>(index)];
}

} // namespace

std::string PositionLine(const PositionBook& book, MarketKind kind, const NumberSeparators& seps) {
  // Stock shows only the long side, with its volume in MoneyFormat (grouped and rounded, 1234.5
  // gives 1,235). Futures show both sides, with the volumes through FloatText, which is not
  // grouped.
  if (kind == MarketKind::Stock) {
    return "(Buy:= " + Money(book.LAccum, seps) + " Shares  " +
           " Avg. Buy:=" + Price(book.LAvgPrice, seps) + " ) ";
  }
  return "( L=" + FloatText(book.LAccum, seps) + " Avg=" + Price(book.LAvgPrice, seps) + " ) " +
         " ( S=" + FloatText(book.SAccum, seps) + " Avg= " + Price(book.SAvgPrice, seps) + " ) ";
}

std::string InfoLine(const PositionBook& book, MarketKind kind, const NumberSeparators& seps) {
  const char* head = kind == MarketKind::Stock ? "Vol. Buy [" : "Initial Margin [";
  return head + Money(book.UsedMoney, seps) + "]  ";
}

std::string PortfolioText(const PositionBook& book, const NumberSeparators& seps) {
  return " Porfolio [" + Money(book.Equity, seps) + "]";
}

std::string EquityText(const PositionBook& book, const NumberSeparators& seps) {
  return Money(book.Equity, seps);
}

TextColour EquityColour(const PositionBook& book) {
  return book.Equity < 0 ? TextColour::Red : TextColour::Blue;
}

BarTexts CurrentBarTexts(const BarSeries& bars, const ReplayState& replay, Locale& locale,
                         const NumberSeparators& seps) {
  BarTexts texts;
  // Only Dates decides whether bars are loaded. With none, CurrentBar is never read, and the
  // colour and date stay empty.
  if (bars.Dates.empty()) {
    texts.price = PriceText(0, 0, 0, 0, seps);
    return texts;
  }
  const int32_t i = replay.CurrentBar;
  texts.price =
      PriceText(At(bars.Opens, i), At(bars.Highs, i), At(bars.Lows, i), At(bars.Closes, i), seps);
  // The first bar has no previous close, so priceColour stays empty. An equal close (10 after 10)
  // is not below, so it gives blue.
  if (i > 0) {
    texts.priceColour =
        At(bars.Closes, i) < At(bars.Closes, i - 1) ? TextColour::Red : TextColour::Blue;
  }
  // The date is formatted through the locale and the time through ShortTimeFormat: 1600 gives
  // "16:00" and 93000 gives "930:00".
  texts.dateTime = DateText(At(bars.Dates, i), locale) + " " +
                   FormatNumber(At(bars.Times, i), ShortTimeFormat, seps);
  return texts;
}

} // namespace ml
