#include "trading/position_book.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "common/runtime_error.h"
#include "common/test_support.h"

namespace ml {
namespace {

using test::ErrorOf;

BarSeries OneBar(float close) {
  BarSeries bars;
  bars.Dates = {20070125};
  bars.Times = {160000};
  bars.Opens = bars.Highs = bars.Lows = bars.Closes = {close};
  bars.Volumes = bars.OpenInterest = {0};
  return bars;
}

constexpr int kSubscriptOutOfRange = 9;

struct RoundCase {
  float value;
  float price; // as an average price
  float money; // as the portfolio
};

TEST(UpdatePosition, RoundsHalvesAwayFromZeroFromTheFloatsExactValue) {
  const RoundCase cases[] = {
      {2.5f, 2.5f, 3.0f},
      {-2.5f, -2.5f, -3.0f},
      {0.125f, 0.13f, 0.0f},
      {-0.125f, -0.13f, -0.0f},
      {2.675f, 2.67f, 3.0f}, // the float nearest 2.675 lies just below it
      {1.005f, 1.0f, 1.0f},
      {512.25f, 512.25f, 512.0f},
      {1234567.5f, 1234567.5f, 1234568.0f}, // read back through the group separators
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    PositionBook book;
    book.LAvgPrice = book.SAvgPrice = book.LRealised = book.SRealised = book.BalancePoint = c.value;
    book.Portfolio = book.Equity = c.value;
    UpdatePosition(book, OneBar(1.0f), ReplayState{});
    for (float v :
         {book.LAvgPrice, book.SAvgPrice, book.LRealised, book.SRealised, book.BalancePoint}) {
      EXPECT_EQ(v, c.price);
    }
    EXPECT_EQ(book.Portfolio, c.money);
    EXPECT_EQ(book.Equity, c.money);
  }
}

TEST(UpdatePosition, AddsOrderVolumeRoundsTheBookAndClearsRealisedMoney) {
  PositionBook book;
  book.LAmount = 2;
  book.LAccum = 1;
  book.LAvgPrice = 0.125f;
  book.SAmount = 0;
  book.SAccum = 3;
  book.SAvgPrice = 2.675f;
  book.LRealised = 1.005f;
  book.SRealised = -2.5f;
  book.BalancePoint = 0.125f;
  book.Portfolio = 2.5f;
  book.Equity = -2.5f;
  book.LRealisedMoney = 7;
  book.SRealisedMoney = 8;
  book.UsedMoney = 896.3f;
  book.Commission = 90;
  book.VAT = 6.3f;
  book.LUnrealisedMoney = 11.5f;
  ReplayState replay;
  UpdatePosition(book, OneBar(2.0f), replay);

  EXPECT_EQ(book.LAccum, 3.0f);
  EXPECT_EQ(book.SAccum, 3.0f);
  EXPECT_EQ(book.LAmount, 2.0f); // the order clears it, not the book
  EXPECT_EQ(book.LAvgPrice, 0.13f);
  EXPECT_EQ(book.SAvgPrice, 2.67f);
  EXPECT_EQ(book.LUnrealised, 5.63f); // (2 - 0.125) x 3, before the average is rounded
  EXPECT_EQ(book.SUnrealised, 2.02f);
  EXPECT_EQ(book.LRealised, 1.0f); // the float nearest 1.005 lies below it
  EXPECT_EQ(book.SRealised, -2.5f);
  EXPECT_EQ(book.BalancePoint, 0.13f);
  EXPECT_EQ(book.Portfolio, 3.0f);
  EXPECT_EQ(book.Equity, -3.0f);
  EXPECT_EQ(book.LRealisedMoney, 0.0f);
  EXPECT_EQ(book.SRealisedMoney, 0.0f);
  // Money in use, charges and unrealised money stay as they were.
  EXPECT_EQ(book.UsedMoney, 896.3f);
  EXPECT_EQ(book.Commission, 90.0f);
  EXPECT_EQ(book.VAT, 6.3f);
  EXPECT_EQ(book.LUnrealisedMoney, 11.5f);
}

TEST(UpdatePosition, TakesTheUnrealisedPointsInSinglePrecision) {
  // (10.14 - 26.51) x 12345 is -202087.64 in 32-bit steps but -202087.66 in double precision.
  PositionBook book;
  book.LAccum = 12345;
  book.LAvgPrice = 26.51f;
  UpdatePosition(book, OneBar(10.14f), ReplayState{});
  EXPECT_EQ(book.LUnrealised, -202087.64f);
}

TEST(UpdatePosition, GivesUnrealisedPointsToANegativeOrEmptySide) {
  PositionBook book;
  book.LAccum = -2;
  book.LAvgPrice = 10;
  book.SAvgPrice = 30; // no short volume: 0 whatever the average holds
  UpdatePosition(book, OneBar(12.0f), ReplayState{});
  EXPECT_EQ(book.LUnrealised, -4.0f);
  EXPECT_EQ(book.SUnrealised, 0.0f);
}

TEST(UpdatePosition, FailsWithoutChangingTheBook) {
  PositionBook book;
  book.LAmount = 1;
  book.Portfolio = 2.5f;
  const PositionBook before = book;
  ReplayState replay;
  EXPECT_EQ(ErrorOf([&] { UpdatePosition(book, BarSeries{}, replay); }), kSubscriptOutOfRange);
  EXPECT_EQ(book, before);

  replay.CurrentBar = 1; // past the only bar
  EXPECT_EQ(ErrorOf([&] { UpdatePosition(book, OneBar(1.0f), replay); }), kSubscriptOutOfRange);
  EXPECT_EQ(book, before);

  // The product of the single-precision step leaves the float range.
  book.LAccum = FLT_MAX;
  book.LAvgPrice = -FLT_MAX / 2;
  const PositionBook huge = book;
  EXPECT_EQ(ErrorOf([&] { UpdatePosition(book, OneBar(1.0f), ReplayState{}); }), err::kOverflow);
  EXPECT_EQ(book, huge);
}

TEST(MarkToMarket, ValuesPositiveOpenVolumeAndKeepsTheEquitysFraction) {
  PositionBook book;
  book.Portfolio = 500;
  book.Equity = 500;
  book.PointValue = 1;
  book.LAccum = 1;
  book.LAvgPrice = 500;
  book.SAccum = -3; // a negative open volume is worth nothing
  book.SAvgPrice = 600;
  ReplayState replay;
  replay.CurrentPrice = 512.25f;
  MarkToMarket(book, replay);
  EXPECT_EQ(book.LUnrealisedMoney, 12.25f);
  EXPECT_EQ(book.SUnrealisedMoney, 0.0f);
  EXPECT_EQ(book.Equity, 512.25f);

  // Short side at a point value of 200: (520 - 512.25) x 2 x 200.
  book.LAccum = 0;
  book.SAccum = 2;
  book.SAvgPrice = 520;
  book.PointValue = 200;
  MarkToMarket(book, replay);
  EXPECT_EQ(book.LUnrealisedMoney, 0.0f);
  EXPECT_EQ(book.SUnrealisedMoney, 3100.0f);
  EXPECT_EQ(book.Equity, 3600.0f);
  // Nothing is rounded and nothing else moves.
  EXPECT_EQ(book.Portfolio, 500.0f);
}

TEST(MarkToMarket, EvaluatesInDoublePrecisionAndStoresOnce) {
  // (10 - 11.45) x 13 x 25 is -471.24994 in double precision, -471.24997 in 32-bit steps.
  PositionBook book;
  book.LAccum = 13;
  book.LAvgPrice = 11.45f;
  book.PointValue = 25;
  ReplayState replay;
  replay.CurrentPrice = 10;
  MarkToMarket(book, replay);
  EXPECT_EQ(book.LUnrealisedMoney, -471.24993896484375f);
  EXPECT_EQ(book.Equity, -471.24993896484375f);
}

TEST(MarkToMarket, OverflowLeavesTheBookUnchanged) {
  PositionBook book;
  book.LAccum = FLT_MAX;
  book.LAvgPrice = 1;
  book.PointValue = 10;
  book.Equity = 42;
  const PositionBook before = book;
  ReplayState replay;
  replay.CurrentPrice = 100;
  EXPECT_EQ(ErrorOf([&] { MarkToMarket(book, replay); }), err::kOverflow);
  EXPECT_EQ(book, before);
}

} // namespace
} // namespace ml
