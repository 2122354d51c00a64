#pragma once
// The four orders of the trading panel: Long and Short open or add to a position at the close of
// the current bar after two money checks, charging commission and VAT into the money in use;
// Offset Long and Offset Short reduce a position and realise its profit into the portfolio. Each
// order that goes through records one row of the trade table.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/ports.h"
#include "common/records.h"
#include "common/runtime_error.h"
#include "portfoliodb/portfolio_db.h"
#include "trading/order_views.h"
#include "trading/position_book.h"

namespace ml {

// The refusal that the info label shows when the money does not allow an opening order.
inline constexpr const char* kNotEnoughMoney = "not enuogh money";

// The message box of an order whose trade row cannot be stored: the database file and the
// database's reason ("The order was not taken: the portfolio database C:\...\Portfolio.db could
// not record it." and the reason on a line of its own).
std::string OrderNotRecordedMessage(const std::string& file, const RuntimeError& e);

// The trade row's actions (column Position).
inline constexpr const char* kActionLong = "Long";
inline constexpr const char* kActionOffsetLong = "Offset Long";
inline constexpr const char* kActionShort = "Short";
inline constexpr const char* kActionOffsetShort = "Offset Short";

// Market kind of a data folder: stock when its path contains "SET" (case-sensitive), else futures.
enum class MarketKind { Stock, Futures };
MarketKind MarketKindOf(const std::string& dataFolder);

// Everything an order reads and writes. The references must outlive the OrderRules.
struct OrderDesk {
  PositionBook& book;
  const BarSeries& bars;
  ReplayState& replay;
  PortfolioDb& db;
  Locale& locale; // number separators of the volume and rates; date order of the status line
  Dialogs& dialogs;
  TradingPanelView& panel;
  SetupRatesView& setup;
  StatusLine& status;
  // The interval of the security that the bar loading loaded (-1 for daily bars): the trade row's
  // interval when replay.SymbolInterval does not read as a whole number (a security list entry's
  // period code "D" can stand there). Not given: -1.
  std::function<int32_t()> loadedInterval;
};

// The order operations, named after the panel's buttons that call them.
//
// Outcomes besides the order going through, each with the book and the trade table as before the
// order unless said otherwise:
// - no bar at replay.CurrentBar: the info label says that no bars are loaded;
// - the volume is not a number above 0, the commission rate or VAT rate does not read as a
//   number, a futures commission or VAT rate lies outside -32768 to 32767, or a result leaves the
//   range of a 32-bit float: the info label says which and why;
// - Long or Short refused by a money check: the info label shows kNotEnoughMoney; the book keeps
//   the charges computed before the second check (Commission, VAT) and the current price. The
//   first check (margin) comes before the volume is read, so it refuses whatever the volume box
//   holds;
// - Offset Long or Offset Short of more than the side holds: the info label says how much it
//   holds (an offset of a side that holds nothing does nothing at all). The volume is compared
//   with the open volume, a 32-bit float, at the float's precision: a volume that agrees with it
//   to seven significant digits (the text the panel shows) closes the side exactly;
// - the trade row cannot be inserted: OrderNotRecordedMessage in a message box, and the info label
//   says in short that the database did not record the order. A connection
//   found closed (the file was locked or unreadable when it was opened) is opened again first.
//   The box is task-modal, so that no other command of the program runs inside the order.
// Every text of the info label fits the trading panel's info line.
class OrderRules {
 public:
  explicit OrderRules(OrderDesk desk) : d_(std::move(desk)) {}

  void imgLong_Click();        // Long
  void imgOffsetLong_Click();  // Offset Long
  void ImgShort_Click();       // Short
  void ImgOffsetShort_Click(); // Offset Short

 private:
  enum class Side { Long, Short };
  void Open(Side side);
  void Offset(Side side);

  OrderDesk d_;
};

// The trade row's 22 columns, in the order every insert names them.
const std::vector<std::string>& TradeColumns();

// The number a trade row stores for a book field: the value of the field's text rounded to seven
// significant digits, halves to even (6.3f is stored as 6.3, 1234567.4f as 1234567, the float
// 0.00097656494 as 0.0009765649).
double TradeNumber(float value);

} // namespace ml
