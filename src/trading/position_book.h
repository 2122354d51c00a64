#pragma once
// The simulated account of the single user: money in use, cash portfolio, equity, and for each
// side (long: fields beginning with L, short: with S) the open volume, the average opening price
// and the profit in points and in money.
#include "common/records.h"

namespace ml {

// Every field is a 32-bit float and 0 when the program starts. Units: volume (shares or
// contracts), price (points of the quote), points x volume, money (one point on one unit of
// volume is worth PointValue).
struct PositionBook {
  float UsedMoney = 0;     // money in use: amount + commission + VAT of the open orders
  float ContractValue = 0; // margin of one contract
  float PointValue = 0;    // money per point and unit of volume
  float Commission = 0;    // commission of the last order that was charged
  float VAT = 0;           // VAT of the last order that was charged
  float Portfolio = 0;     // cash: initial portfolio plus realised money
  float Equity = 0;        // Portfolio + unrealised money of both sides

  float LAccum = 0, SAccum = 0;       // open volume of the side
  float LAmount = 0, SAmount = 0;     // volume of the opening order in progress; 0 between orders
  float LAvgPrice = 0, SAvgPrice = 0; // average opening price of the open volume
  float LUnrealisedMoney = 0, SUnrealisedMoney = 0; // open volume valued at the current price
  float LRealisedMoney = 0, SRealisedMoney = 0;     // money of the offset in progress; else 0
  float LUnrealised = 0, SUnrealised = 0; // points x volume at the close of the last order's bar
  float LRealised = 0, SRealised = 0;     // points x volume realised by the side's last offset
  float BalancePoint = 0;                 // LRealised + SRealised as of the last offset

  bool operator==(const PositionBook&) const = default;
};

// Ends every order that goes through: adds the order volumes to the open volumes, recomputes the
// unrealised points of both sides at the close of replay.CurrentBar (32-bit float arithmetic),
// rounds prices and points to two decimals and Portfolio and Equity to whole money units (halves
// away from zero), and clears the realised money. The book is changed only when every step
// succeeds. No bar at replay.CurrentBar: RuntimeError 9; a result beyond the range of a 32-bit
// float: RuntimeError 6.
void UpdatePosition(PositionBook& book, const BarSeries& bars, const ReplayState& replay);

// Values the open volume of both sides at replay.CurrentPrice (a side with no positive open
// volume is worth 0) and sets Equity = Portfolio + both unrealised moneys. Rounds nothing. A
// result beyond the range of a 32-bit float: RuntimeError 6, book unchanged.
void MarkToMarket(PositionBook& book, const ReplayState& replay);

} // namespace ml
