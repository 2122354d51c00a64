#include "trading/order_rules.h"

#include <array>
#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "bardata/date_text.h"
#include "common/conversions.h"
#include "common/runtime_error.h"

namespace ml {
namespace {

constexpr const char* kNoBars = "No bars are loaded: start a replay before trading.";
constexpr const char* kTooLarge = "Order not taken: the result is too large to keep.";
constexpr const char* kVolumeNotPositive = "Order not taken: the volume must be above 0.";
constexpr const char* kNotRecorded = "Order not taken: the database could not record it.";

// An order that cannot be taken as asked; the info label shows the reason.
struct Refusal {
  std::string message;
};

// Short enough for the info line with the longest text of a float ("1.234568E+07").
std::string OffsetBeyondOpenMessage(bool longSide, float open, const NumberSeparators& seps) {
  return std::string("Not taken: the ") + (longSide ? "long" : "short") + " side holds only " +
         FloatText(open, seps) + ".";
}

// The conversion failures of one input as the refusal that names it.
[[noreturn]] void RefuseInput(const RuntimeError& e, const std::string& what, bool sixteenBit) {
  if (e.Number() == err::kTypeMismatch) {
    throw Refusal{"Order not taken: the " + what + " is not a number."};
  }
  // The range (-32768 to 32767) does not fit the info line as well.
  if (sixteenBit) throw Refusal{"Order not taken: the " + what + " is out of range."};
  throw Refusal{"Order not taken: the " + what + " is too large."};
}

double ReadNumber(const std::string& text, const NumberSeparators& seps, const std::string& what) {
  try {
    return ParseNumber(text, seps);
  } catch (const RuntimeError& e) {
    RefuseInput(e, what, false);
  }
}

float ReadFloat(const std::string& text, const NumberSeparators& seps, const std::string& what) {
  const double value = ReadNumber(text, seps, what);
  try {
    return StoreFloat(value);
  } catch (const RuntimeError& e) {
    RefuseInput(e, what, false);
  }
}

// The order volume: a number above 0. Nought or less would trade nothing or trade the other way
// round (a negative Long sells), so the order is refused.
double ReadVolume(const std::string& text, const NumberSeparators& seps) {
  const double volume = ReadNumber(text, seps, "volume");
  if (!(volume > 0)) throw Refusal{kVolumeNotPositive};
  return volume;
}

int16_t ReadInt16(const std::string& text, const NumberSeparators& seps, const std::string& what) {
  try {
    return ToInt16(text, seps);
  } catch (const RuntimeError& e) {
    RefuseInput(e, what, true);
  }
}

// The open volume of a side after an offset of volume, below 0 when the offset is more than is
// open. The open volume is a float and the typed volume a double: the typed 0.7 lies just above
// the float 0.7 and 1.1 just below, so a difference taken in double would refuse the one and leave
// a residue no offset can take for the other. The offset is therefore taken at the open volume's
// precision, and a volume that agrees with it to the seven digits the panel shows takes it whole.
float OpenVolumeAfterOffset(float open, double volume) {
  const float asked = StoreFloat(volume);
  if (asked == open || TradeNumber(asked) == TradeNumber(open)) return 0;
  return StoreFloat(static_cast<double>(open) - asked);
}

struct Charges {
  float amount = 0;
  float commission = 0;
  float vat = 0;
};

// Amount, commission and VAT of an order of volume at price. Each is computed in double precision
// and kept as a float before the next one uses it. The rates are read afresh at every order.
Charges ChargesOf(MarketKind kind, double volume, float price, const PositionBook& book,
                  SetupRatesView& setup, const NumberSeparators& seps) {
  Charges c;
  if (kind == MarketKind::Stock) {
    const float rate = ReadFloat(setup.CommissionRateText(), seps, "commission rate");
    const int16_t vatRate = ReadInt16(setup.VatRateText(), seps, "VAT rate");
    c.amount = StoreFloat(volume * price);
    c.commission = StoreFloat(static_cast<double>(rate) / 100 * c.amount);
    c.vat = StoreFloat(static_cast<double>(vatRate) / 100 * c.commission);
  } else {
    const int16_t rate = ReadInt16(setup.CommissionRateText(), seps, "commission rate");
    const int16_t vatRate = ReadInt16(setup.VatRateText(), seps, "VAT rate");
    c.amount = StoreFloat(volume * book.ContractValue);
    c.commission = StoreFloat(volume * rate);
    c.vat = StoreFloat(static_cast<double>(vatRate) / 100 * c.commission);
  }
  return c;
}

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A whole number text as the trade row's interval; none for anything else.
std::optional<int32_t> IntervalNumber(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

} // namespace

std::string OrderNotRecordedMessage(const std::string& file, const RuntimeError& e) {
  return "The order was not taken: the portfolio database " + file + " could not record it.\n\n" +
         e.Description();
}

MarketKind MarketKindOf(const std::string& dataFolder) {
  return dataFolder.find("SET") != std::string::npos ? MarketKind::Stock : MarketKind::Futures;
}

const std::vector<std::string>& TradeColumns() {
  static const std::vector<std::string> columns = {
      "Profile",   "Symbol",       "SymbolInterval", "ActDate",  "ActTime", "MarketPrice",
      "Position",  "LAvgPrice",    "LAmount",        "Loffset",  "LAccum",  "LUnrealised",
      "LRealised", "SAvgPrice",    "SAmount",        "Soffset",  "SAccum",  "SUnrealised",
      "SRealised", "BalancePoint", "Commission",     "Portfolio"};
  return columns;
}

double TradeNumber(float value) {
  // The row keeps what the field's seven-digit text says, not the float's binary tail. The text is
  // the exact value rounded to seven digits: the shortest text that reads back as the float can
  // differ from it where floats lie further apart than a unit of the seventh digit (near 0.001,
  // or beyond 8.6E+09).
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(),
                                     static_cast<double>(value), std::chars_format::scientific, 6);
  const double number =
      ParseNumber(std::string_view(text.data(), written.ptr - text.data()), NumberSeparators{});
  return number == 0 ? 0.0 : number; // a text of zero has no sign
}

namespace {

// The fields of one side of the book.
struct SideFields {
  float PositionBook::*amount;
  float PositionBook::*accum;
  float PositionBook::*avgPrice;
  float PositionBook::*unrealised;
  float PositionBook::*realised;
  float PositionBook::*realisedMoney;
  float PositionBook::*otherRealised;
};

SideFields FieldsOf(bool longSide) {
  if (longSide) {
    return {&PositionBook::LAmount,     &PositionBook::LAccum,    &PositionBook::LAvgPrice,
            &PositionBook::LUnrealised, &PositionBook::LRealised, &PositionBook::LRealisedMoney,
            &PositionBook::SRealised};
  }
  return {&PositionBook::SAmount,     &PositionBook::SAccum,    &PositionBook::SAvgPrice,
          &PositionBook::SUnrealised, &PositionBook::SRealised, &PositionBook::SRealisedMoney,
          &PositionBook::LRealised};
}

// The trade row of action after the order, from the book as UpdatePosition left it. A row carries
// only its own side; the other side's six columns are 0.
std::vector<ColumnValue> TradeRow(const OrderDesk& d, const PositionBook& b, const char* action,
                                  bool longSide, bool offset) {
  const int32_t i = d.replay.CurrentBar;
  const NumberSeparators plain;
  int32_t interval = 0;
  if (auto n = IntervalNumber(d.replay.SymbolInterval)) {
    interval = *n;
  } else {
    interval = d.loadedInterval ? d.loadedInterval() : -1;
  }
  const auto& cols = TradeColumns();
  std::vector<DbValue> v;
  v.reserve(cols.size());
  v.push_back(DbValue::Number(1));
  v.push_back(DbValue::Text(d.replay.Symbol));
  v.push_back(DbValue::Number(interval));
  v.push_back(DbValue::Date(d.bars.Dates[i]));
  v.push_back(DbValue::Text(FormatNumber(d.bars.Times[i], TimeFormat, plain)));
  v.push_back(DbValue::Number(RoundByPattern(d.bars.Closes[i], CloseFormat)));
  v.push_back(DbValue::Text(action));
  auto num = [](float f) { return DbValue::Number(TradeNumber(f)); };
  const DbValue zero = DbValue::Number(0);
  // The six columns of one side (average, order volume, offset flag, open volume, unrealised,
  // realised), long first: the traded side's from the book, the other side's 0.
  const SideFields f = FieldsOf(longSide);
  const DbValue traded[] = {num(b.*f.avgPrice),
                            offset ? zero : num(b.*f.amount),
                            DbValue::Number(offset ? 1 : 0),
                            num(b.*f.accum),
                            num(b.*f.unrealised),
                            offset ? num(b.*f.realised) : zero};
  if (!longSide) v.insert(v.end(), std::size(traded), zero);
  v.insert(v.end(), std::begin(traded), std::end(traded));
  if (longSide) v.insert(v.end(), std::size(traded), zero);
  v.push_back(num(b.BalancePoint));
  v.push_back(num(b.Commission));
  v.push_back(num(b.Portfolio));

  std::vector<ColumnValue> row;
  row.reserve(cols.size());
  for (size_t k = 0; k < cols.size(); ++k) row.push_back({cols[k], std::move(v[k])});
  return row;
}

} // namespace

void OrderRules::imgLong_Click() { Open(Side::Long); }
void OrderRules::ImgShort_Click() { Open(Side::Short); }
void OrderRules::imgOffsetLong_Click() { Offset(Side::Long); }
void OrderRules::ImgOffsetShort_Click() { Offset(Side::Short); }

namespace {

bool HasCurrentBar(const OrderDesk& d) {
  const int32_t i = d.replay.CurrentBar;
  const auto n = d.bars.Closes.size();
  return i >= 0 && static_cast<size_t>(i) < n && d.bars.Dates.size() == n &&
         d.bars.Times.size() == n;
}

std::string StatusText(const OrderDesk& d, const NumberSeparators& seps) {
  const int32_t i = d.replay.CurrentBar;
  return "[" + TrimBlanks(d.replay.Symbol) + "] " +
         " Date: " + DateText(d.bars.Dates[i], d.locale) + " " +
         FormatNumber(d.bars.Times[i], TimeFormat, seps) +
         "  Close: " + FormatNumber(d.bars.Closes[i], CloseFormat, seps);
}

// Inserts the trade row; a failure is reported to the user and ends the order as a refusal that
// has been told, so that the book stays as it was before the order. A database that could not be
// opened at start-up (locked by another program for a moment) is tried again here rather than
// refusing every order of the run. The box is modal to the whole program: its message loop must not
// let a bar step or another order run inside this one.
void RecordTrade(OrderDesk& d, const std::vector<ColumnValue>& row) {
  try {
    Reconnect(d.db.Connection);
    InsertRow(d.db.Connection, kTradeTable, row);
  } catch (const RuntimeError& e) {
    d.dialogs.ShowMessage(OrderNotRecordedMessage(d.db.Connection.Path(), e),
                          mb::kOkOnly | mb::kCritical | mb::kTaskModal);
    // The info line tells this refusal in short, not an earlier one that it may still show.
    throw Refusal{kNotRecorded};
  }
}

// Runs the body of an order, which answers whether the order went through. A refusal, or a result
// too large to keep, ends it with the book as it was: the current price goes back to keptPrice and
// the info label tells why (a refusal without a message has been told already).
template <class Body>
bool RunOrder(OrderDesk& d, float keptPrice, Body&& body) {
  std::string why;
  try {
    return body();
  } catch (const Refusal& r) {
    why = r.message;
  } catch (const RuntimeError& e) {
    if (e.Number() != err::kOverflow) throw;
    why = kTooLarge;
  }
  d.replay.CurrentPrice = keptPrice;
  if (!why.empty()) d.panel.SetInfoText(why);
  return false;
}

} // namespace

void OrderRules::Open(Side side) {
  const bool isLong = side == Side::Long;
  const SideFields f = FieldsOf(isLong);
  if (!HasCurrentBar(d_)) {
    d_.panel.SetInfoText(kNoBars);
    return;
  }
  const NumberSeparators seps = UserSeparators(d_.locale);
  d_.status.ShowStatus(StatusText(d_, seps));
  const std::string volumeText = d_.panel.VolumeText();
  const float price = d_.bars.Closes[d_.replay.CurrentBar];
  const float keptPrice = d_.replay.CurrentPrice;

  const bool done = RunOrder(d_, keptPrice, [&] {
    // The order runs on a copy of the book that replaces the book only when the order is settled.
    PositionBook b = d_.book;
    d_.replay.CurrentPrice = price;
    const float keptUsedMoney = b.UsedMoney;
    // The margin check comes first and does not look at the volume: it refuses even a volume that
    // is not a number.
    bool refused = StoreFloat(static_cast<double>(b.ContractValue) + b.UsedMoney) > b.Equity;
    if (!refused) {
      const double volume = ReadVolume(volumeText, seps);
      const Charges c =
          ChargesOf(MarketKindOf(d_.replay.DataFolder), volume, price, b, d_.setup, seps);
      b.Commission = c.commission;
      b.VAT = c.vat;
      b.UsedMoney = StoreFloat(static_cast<double>(b.Commission) + c.amount + b.VAT + b.UsedMoney);
      b.*f.amount = StoreFloat(volume);
      refused = b.UsedMoney > b.Equity;
      if (refused) b.UsedMoney = keptUsedMoney;
    }
    if (refused) {
      b.*f.amount = 0;
      d_.book = b;
      d_.panel.SetInfoText(kNotEnoughMoney);
      return false;
    }

    if (StoreFloat(static_cast<double>(b.*f.accum) + b.*f.amount) > 0) {
      b.*f.avgPrice = StoreFloat((static_cast<double>(b.*f.avgPrice) * b.*f.accum +
                                  static_cast<double>(b.*f.amount) * price) /
                                 (static_cast<double>(b.*f.accum) + b.*f.amount));
    } else {
      b.*f.avgPrice = 0;
    }
    UpdatePosition(b, d_.bars, d_.replay);
    // The open volume already holds the order here; the test counts the order once more.
    if (StoreFloat(static_cast<double>(b.*f.accum) + b.*f.amount) > 0) {
      RecordTrade(d_, TradeRow(d_, b, isLong ? kActionLong : kActionShort, isLong, false));
    }
    b.*f.amount = 0;
    d_.book = b;
    return true;
  });
  if (done) d_.panel.ShowPosition(isLong ? " Long " : " Short ");
}

void OrderRules::Offset(Side side) {
  const bool isLong = side == Side::Long;
  const SideFields f = FieldsOf(isLong);
  if (!HasCurrentBar(d_)) {
    d_.panel.SetInfoText(kNoBars);
    return;
  }
  const float price = d_.bars.Closes[d_.replay.CurrentBar];
  const float keptPrice = d_.replay.CurrentPrice;
  d_.replay.CurrentPrice = price;
  const std::string volumeText = d_.panel.VolumeText();
  // Nothing open on this side: nothing changes and nothing is shown.
  if (d_.book.*f.accum == 0) return;

  const NumberSeparators seps = UserSeparators(d_.locale);
  const bool done = RunOrder(d_, keptPrice, [&] {
    PositionBook b = d_.book;
    const double volume = ReadVolume(volumeText, seps);
    b.*f.accum = OpenVolumeAfterOffset(b.*f.accum, volume);
    // More than is open would close the side without realising anything, and the money of the
    // closed volume would stay in use for good.
    if (b.*f.accum < 0) throw Refusal{OffsetBeyondOpenMessage(isLong, d_.book.*f.accum, seps)};
    const Charges c =
        ChargesOf(MarketKindOf(d_.replay.DataFolder), volume, price, b, d_.setup, seps);
    b.Commission = c.commission;
    b.VAT = c.vat;
    b.UsedMoney = StoreFloat(b.UsedMoney - (static_cast<double>(b.Commission) + c.amount + b.VAT));
    b.*f.realised = StoreFloat(isLong ? volume * (static_cast<double>(price) - b.LAvgPrice)
                                      : volume * (static_cast<double>(b.SAvgPrice) - price));
    b.*f.realisedMoney = StoreFloat(static_cast<double>(b.PointValue) * b.*f.realised);
    b.BalancePoint = StoreFloat(static_cast<double>(b.*f.otherRealised) + b.*f.realised);
    b.Portfolio = StoreFloat(static_cast<double>(b.Portfolio) + b.*f.realisedMoney);
    MarkToMarket(b, d_.replay);
    UpdatePosition(b, d_.bars, d_.replay);
    RecordTrade(d_, TradeRow(d_, b, isLong ? kActionOffsetLong : kActionOffsetShort, isLong, true));
    d_.book = b;
    return true;
  });
  if (done) d_.panel.ShowPosition(isLong ? " Offset Long" : "Offset Short ");
}

} // namespace ml
