#pragma once
// The texts that show the position book and the current bar: the trading panel's position line
// and info line, the equity, the price of the current bar and its date and time, with the colours
// the large number windows give them. Every call builds every text afresh; nothing is stored.
#include <optional>
#include <string>

#include "common/conversions.h"
#include "common/ports.h"
#include "common/records.h"
#include "trading/order_rules.h"
#include "trading/position_book.h"

namespace ml {

// The colour a text of a large number window takes.
enum class TextColour { Red, Blue };

// The position line and the first part of the info line.
// Stock: "(Buy:= 1,000 Shares   Avg. Buy:=12.5 ) " and "Vol. Buy [12,530]  ".
// Futures: "( L=2 Avg=512.5 )  ( S=0 Avg= 0.0 ) " and "Initial Margin [12,530]  ".
std::string PositionLine(const PositionBook& book, MarketKind kind, const NumberSeparators& seps);
std::string InfoLine(const PositionBook& book, MarketKind kind, const NumberSeparators& seps);

// The info line's last part: " Porfolio [" Equity in MoneyFormat "]".
std::string PortfolioText(const PositionBook& book, const NumberSeparators& seps);

// The equity window's text (Equity in MoneyFormat) and colour: red below 0, else blue.
std::string EquityText(const PositionBook& book, const NumberSeparators& seps);
TextColour EquityColour(const PositionBook& book);

// The price and date texts of the current bar.
struct BarTexts {
  // "O: 1,234.50 H: 1,240.00 L: 1,230.25 C: 1,238.00"; zeros when no bars are loaded.
  std::string price;
  // Red when the close is below the previous bar's close, blue otherwise; none at the first bar
  // and when no bars are loaded (the colour stays as it is).
  std::optional<TextColour> priceColour;
  // The bar's date text, one blank and its time in ShortTimeFormat; none when no bars are loaded
  // (the date window is left alone).
  std::optional<std::string> dateTime;
};

// The texts of bar replay.CurrentBar. No bars loaded: the zero price text only. A current bar
// outside the loaded bars: RuntimeError 9.
BarTexts CurrentBarTexts(const BarSeries& bars, const ReplayState& replay, Locale& locale,
                         const NumberSeparators& seps);

} // namespace ml
