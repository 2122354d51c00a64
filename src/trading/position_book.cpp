#include "trading/position_book.h"

#include <cmath>
#include <initializer_list>

#include "common/conversions.h"
#include "common/runtime_error.h"

namespace ml {
namespace {

// A step that the book takes in 32-bit floating point can leave the float range without any
// conversion noticing; it is reported like every other overflow of the book.
float CheckedSingle(float value) {
  if (!std::isfinite(value)) err::ThrowOverflow();
  return value;
}

} // namespace

void UpdatePosition(PositionBook& book, const BarSeries& bars, const ReplayState& replay) {
  if (replay.CurrentBar < 0 || static_cast<size_t>(replay.CurrentBar) >= bars.Closes.size()) {
    err::ThrowSubscriptOutOfRange();
  }
  // Worked on a copy so that a failing step leaves the book as it was.
  PositionBook b = book;
  b.LAccum = StoreFloat(static_cast<double>(b.LAmount) + b.LAccum);
  b.SAccum = StoreFloat(static_cast<double>(b.SAmount) + b.SAccum);

  // The unrealised points are taken in single precision, difference and product alike.
  const float c = bars.Closes[replay.CurrentBar];
  const float longDiff = CheckedSingle(c - b.LAvgPrice);
  b.LUnrealised = CheckedSingle(longDiff * b.LAccum);
  const float shortDiff = CheckedSingle(b.SAvgPrice - c);
  b.SUnrealised = CheckedSingle(shortDiff * b.SAccum);

  // Formatting with the pattern and reading the text back: the nearest multiple of 0.01 (or of 1)
  // to the float's exact value, so the float nearest 2.675, just below it, becomes 2.67.
  for (float* price : {&b.LAvgPrice, &b.SAvgPrice, &b.LUnrealised, &b.LRealised, &b.SUnrealised,
                       &b.SRealised, &b.BalancePoint}) {
    *price = RoundFloat(*price, PriceFormat);
  }
  b.Portfolio = RoundFloat(b.Portfolio, MoneyFormat);
  b.Equity = RoundFloat(b.Equity, MoneyFormat);

  b.LRealisedMoney = 0;
  b.SRealisedMoney = 0;
  book = b;
}

void MarkToMarket(PositionBook& book, const ReplayState& replay) {
  const double price = replay.CurrentPrice;
  // A side without positive open volume is worth nothing, whatever its average price holds.
  const float longMoney = book.LAccum > 0
                              ? StoreFloat((price - book.LAvgPrice) *
                                           static_cast<double>(book.LAccum) * book.PointValue)
                              : 0.0f;
  const float shortMoney = book.SAccum > 0
                               ? StoreFloat((book.SAvgPrice - price) *
                                            static_cast<double>(book.SAccum) * book.PointValue)
                               : 0.0f;
  const float equity = StoreFloat(static_cast<double>(book.Portfolio) + longMoney + shortMoney);
  book.LUnrealisedMoney = longMoney;
  book.SUnrealisedMoney = shortMoney;
  book.Equity = equity;
}

} // namespace ml
