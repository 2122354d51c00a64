#include "trading/order_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/conversions.h"
#include "common/ports_test_support.h"
#include "common/test_support.h"
#include "portfoliodb/report_queries.h"

namespace ml {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class FakePanel : public TradingPanelView {
 public:
  std::string volume = "1";
  std::string info;
  std::vector<std::string> shown; // every ShowPosition, in order

  std::string VolumeText() override { return volume; }
  void SetInfoText(const std::string& text) override { info = text; }
  void ShowPosition(const std::string& action) override { shown.push_back(action); }
};

class FakeRates : public SetupRatesView {
 public:
  std::string commission = "45";
  std::string vat = "7";
  std::string CommissionRateText() override { return commission; }
  std::string VatRateText() override { return vat; }
};

class FakeStatus : public StatusLine {
 public:
  std::vector<std::string> lines;
  void ShowStatus(const std::string& text) override { lines.push_back(text); }
};

enum class Act { Long, OffsetLong, Short, OffsetShort };

// The book fields an order moves, as one comparable value.
struct BookFigures {
  float used, commission, vat, portfolio, equity;
  float lAccum, lAvg, lUnrealised, lRealised;
  float sAccum, sAvg, sUnrealised, sRealised;
  float balance;
  bool operator==(const BookFigures&) const = default;
};

BookFigures FiguresOf(const PositionBook& b) {
  return {b.UsedMoney, b.Commission,  b.VAT,         b.Portfolio,   b.Equity,
          b.LAccum,    b.LAvgPrice,   b.LUnrealised, b.LRealised,   b.SAccum,
          b.SAvgPrice, b.SUnrealised, b.SRealised,   b.BalancePoint};
}

void PrintTo(const BookFigures& f, std::ostream* os) {
  *os << "used " << f.used << " comm " << f.commission << " vat " << f.vat << " portfolio "
      << f.portfolio << " equity " << f.equity << " | L " << f.lAccum << " @" << f.lAvg << " u "
      << f.lUnrealised << " r " << f.lRealised << " | S " << f.sAccum << " @" << f.sAvg << " u "
      << f.sUnrealised << " r " << f.sRealised << " | balance " << f.balance;
}

// The columns of a trade row after its head (Profile to ActTime): MarketPrice, Position, the six
// long and six short columns, BalancePoint, Commission, Portfolio.
struct Row {
  double price;
  std::string position;
  std::array<double, 6> longSide;  // LAvgPrice, LAmount, Loffset, LAccum, LUnrealised, LRealised
  std::array<double, 6> shortSide; // SAvgPrice, SAmount, Soffset, SAccum, SUnrealised, SRealised
  double balance, commission, portfolio;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << r.position << " at " << r.price << " L[";
  for (double v : r.longSide) *os << v << " ";
  *os << "] S[";
  for (double v : r.shortSide) *os << v << " ";
  *os << "] balance " << r.balance << " comm " << r.commission << " portfolio " << r.portfolio;
}

constexpr std::array<double, 6> kZero = {0, 0, 0, 0, 0, 0};

// A desk with four bars, a futures market (margin 400, 200 money per point, rates 45 and 7) and
// a fresh portfolio database in a temporary folder.
class OrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenConnection(db.Connection, (dir.Path() / kPortfolioDbFileName).string(), false, "");
    SetBars({500.0f, 505.5f, 498.25f, 510.0f});
    replay.Symbol = " PTT ";
    replay.SymbolInterval = "-1";
    replay.DataFolder = "C:\\MetaStock Data\\TFEX";
    book.ContractValue = 400;
    book.PointValue = 200;
    book.Portfolio = book.Equity = 100000;
  }

  void SetBars(const std::vector<float>& closes) {
    bars = BarSeries{};
    for (size_t i = 0; i < closes.size(); ++i) {
      bars.Dates.push_back(20070125 + static_cast<int32_t>(i));
      bars.Times.push_back(160000);
      bars.Opens.push_back(closes[i]);
      bars.Highs.push_back(closes[i]);
      bars.Lows.push_back(closes[i]);
      bars.Closes.push_back(closes[i]);
      bars.Volumes.push_back(0);
      bars.OpenInterest.push_back(0);
    }
    replay.CurrentBar = 0;
    replay.CurrentPrice = closes.empty() ? 0 : closes[0];
  }

  // Moves the replay to bar i and marks the book to market there, as a bar step does.
  void StepTo(int32_t i) {
    replay.CurrentBar = i;
    replay.CurrentPrice = bars.Closes[i];
    MarkToMarket(book, replay);
  }

  void Do(Act act, const std::string& volume) {
    panel.volume = volume;
    OrderRules rules({book, bars, replay, db, locale, dialogs, panel, rates, status,
                      [this] { return loadedInterval; }});
    switch (act) {
      case Act::Long:
        rules.imgLong_Click();
        break;
      case Act::OffsetLong:
        rules.imgOffsetLong_Click();
        break;
      case Act::Short:
        rules.ImgShort_Click();
        break;
      case Act::OffsetShort:
        rules.ImgOffsetShort_Click();
        break;
    }
  }

  // Every trade row, in the order of insertion.
  std::vector<std::vector<DbValue>> RawRows() {
    std::vector<std::vector<DbValue>> rows;
    auto scope =
        OpenRecordset(db.Recordset, db.Connection, "select * from \"MyPortfolio\" order by rowid");
    for (; !db.Recordset.Eof(); db.Recordset.MoveNext()) {
      std::vector<DbValue> row;
      for (int k = 0; k < db.Recordset.FieldCount(); ++k) row.push_back(db.Recordset.Field(k));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const auto& v : RawRows()) {
      Row r;
      r.price = v[5].AsNumber();
      r.position = v[6].AsText();
      for (int k = 0; k < 6; ++k) r.longSide[k] = v[7 + k].AsNumber();
      for (int k = 0; k < 6; ++k) r.shortSide[k] = v[13 + k].AsNumber();
      r.balance = v[19].AsNumber();
      r.commission = v[20].AsNumber();
      r.portfolio = v[21].AsNumber();
      rows.push_back(r);
    }
    return rows;
  }

  // Runs an order that must change nothing: book, trade table and position texts stay.
  void ExpectNoChange(Act act, const std::string& volume) {
    const PositionBook before = book;
    const size_t rowsBefore = RawRows().size();
    const size_t shownBefore = panel.shown.size();
    Do(act, volume);
    EXPECT_EQ(book, before);
    EXPECT_EQ(RawRows().size(), rowsBefore);
    EXPECT_EQ(panel.shown.size(), shownBefore);
  }

  test::TempDir dir; // first: the database file is released before its folder goes
  PortfolioDb db;
  PositionBook book;
  BarSeries bars;
  ReplayState replay;
  FakeLocale locale;
  FakeDialogs dialogs;
  FakePanel panel;
  FakeRates rates;
  FakeStatus status;
  int32_t loadedInterval = -1;
};

// One order of a sequence: where it trades, what it asks, and the book and row it leaves.
struct Step {
  int32_t bar;
  Act act;
  std::string volume;
  BookFigures book;
  std::optional<Row> row;
};

TEST_F(OrderTest, FuturesSequenceKeepsTheBookAndWritesOneRowPerOrder) {
  const float used1 = 896.3f; // 800 + 90 + 6.3
  const float used2 = static_cast<float>(45 + 400 + static_cast<double>(3.15f) + used1);
  const float used3 = static_cast<float>(used2 - (45 + 400 + static_cast<double>(3.15f)));
  const float used4 = static_cast<float>(used3 - (45 + 400 + static_cast<double>(3.15f)));
  const Step steps[] = {
      // Long 2 at 500: amount 800, commission 90, VAT 6.3.
      {0,
       Act::Long,
       "2",
       {used1, 90, 6.3f, 100000, 100000, 2, 500, 0, 0, 0, 0, 0, 0, 0},
       Row{500, "Long", {500, 2, 0, 2, 0, 0}, kZero, 0, 90, 100000}},
      // Short 1 at 505.5 while the long side is open: the row carries only the short side.
      {1,
       Act::Short,
       "1",
       {used2, 45, 3.15f, 100000, 102200, 2, 500, 11, 0, 1, 505.5f, 0, 0, 0},
       Row{505.5, "Short", kZero, {505.5, 1, 0, 1, 0, 0}, 0, 45, 100000}},
      // Offset Short 1 at 498.25 realises 7.25 points, 1450 money.
      {2,
       Act::OffsetShort,
       "1",
       {used3, 45, 3.15f, 101450, 100750, 2, 500, -3.5f, 0, 0, 505.5f, 0, 7.25f, 7.25f},
       Row{498.25, "Offset Short", kZero, {505.5, 0, 1, 0, 0, 7.25}, 7.25, 45, 101450}},
      // Offset Long 1 at 510 realises 10 points; the balance adds the short side's last 7.25.
      {3,
       Act::OffsetLong,
       "1",
       {used4, 45, 3.15f, 103450, 105450, 1, 500, 10, 10, 0, 505.5f, 0, 7.25f, 17.25f},
       Row{510, "Offset Long", {500, 0, 1, 1, 10, 10}, kZero, 17.25, 45, 103450}},
      // Offset Long above the open volume is refused: the book stays, no row.
      {3,
       Act::OffsetLong,
       "3",
       {used4, 45, 3.15f, 103450, 105450, 1, 500, 10, 10, 0, 505.5f, 0, 7.25f, 17.25f},
       std::nullopt},
  };
  std::vector<Row> expectedRows;
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& s = steps[k];
    SCOPED_TRACE("step " + std::to_string(k + 1));
    if (s.bar != replay.CurrentBar) StepTo(s.bar);
    Do(s.act, s.volume);
    EXPECT_EQ(FiguresOf(book), s.book);
    EXPECT_EQ(book.LAmount, 0);
    EXPECT_EQ(book.SAmount, 0);
    EXPECT_EQ(book.LRealisedMoney, 0);
    EXPECT_EQ(book.SRealisedMoney, 0);
    EXPECT_EQ(replay.CurrentPrice, bars.Closes[s.bar]);
    if (s.row) expectedRows.push_back(*s.row);
    EXPECT_EQ(Rows(), expectedRows);
  }
  EXPECT_THAT(panel.shown, ElementsAre(" Long ", " Short ", "Offset Short ", " Offset Long"));
  EXPECT_EQ(panel.info, "Not taken: the long side holds only 1.");
  EXPECT_THAT(dialogs.boxes, IsEmpty());

  // An offset on a side without open volume changes nothing and shows nothing, whatever the
  // volume.
  panel.info.clear();
  ExpectNoChange(Act::OffsetShort, "1");
  ExpectNoChange(Act::OffsetShort, "5");
  EXPECT_EQ(panel.info, "");
}

// Fractional volumes and prices of the stock market, where each step's precision shows in the
// unrounded money in use, commission and VAT and in the unrealised points: the volume's double
// value in the charges and the offset, the rate as a float, the commission from the stored
// amount, the sums in double precision, the average in double precision before UpdatePosition
// values the open volume with it. Expected values from a separate float32 model of the rules.
TEST_F(OrderTest, StockSequenceIsExactToTheFloat) {
  replay.DataFolder = "C:\\MetaStock Data\\SET";
  rates.commission = "0.157";
  rates.vat = "7";
  book.ContractValue = 0;
  book.PointValue = 1;
  book.Portfolio = book.Equity = 1000000;
  SetBars({12.74f, 29.84f, 49.07f});
  const Step steps[] = {
      {0,
       Act::Long,
       "6,419.6",
       {81923.09375f, 128.403564453125f, 8.988249778747559f, 1000000, 1000000, 6419.60009765625f,
        12.74f, 0, 0, 0, 0, 0, 0, 0},
       Row{12.74, "Long", {12.74, 6419.6, 0, 6419.6, 0, 0}, kZero, 0, 128.4036, 1000000}},
      {1,
       Act::Long,
       "561.7",
       {98712.3828125f, 26.314973831176758f, 1.842048168182373f, 1000000, 1109775,
        6981.30029296875f, 14.12f, 109775.15625f, 0, 0, 0, 0, 0, 0},
       Row{29.84, "Long", {14.12, 561.7, 0, 6981.3, 109775.2, 0}, kZero, 0, 26.31497, 1000000}},
      {2,
       Act::OffsetLong,
       "25.7",
       {97449.1640625f, 1.979925513267517f, 0.13859479129314423f, 1000898, 1243996,
        6955.60009765625f, 14.12f, 243098.234375f, 898.21f, 0, 0, 0, 0, 898.21f},
       Row{49.07,
           "Offset Long",
           {14.12, 0, 1, 6955.6, 243098.2, 898.21},
           kZero,
           898.21,
           1.979926,
           1000898}},
      // Nearly all of the rest: the remainder is taken at the open volume's float precision.
      {2,
       Act::OffsetLong,
       "6955.59",
       {-244435.015625f, 535.8579711914062f, 37.51005935668945f, 1243996, 1243996, 0.01025390625f,
        14.12f, 0.36f, 243097.875f, 0, 0, 0, 0, 243097.875f},
       Row{49.07,
           "Offset Long",
           {14.12, 0, 1, 0.01025391, 0.36, 243097.9},
           kZero,
           243097.9,
           535.858,
           1243996}},
  };
  std::vector<Row> expectedRows;
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& s = steps[k];
    SCOPED_TRACE("step " + std::to_string(k + 1));
    if (s.bar != replay.CurrentBar) StepTo(s.bar);
    Do(s.act, s.volume);
    EXPECT_EQ(FiguresOf(book), s.book);
    expectedRows.push_back(*s.row);
    EXPECT_EQ(Rows(), expectedRows);
  }
}

TEST_F(OrderTest, RowHeadCarriesSymbolIntervalDateTimeAndCloseText) {
  SetBars({1234.567f});
  Do(Act::Long, "1");
  const auto rows = RawRows();
  ASSERT_EQ(rows.size(), 1u);
  const auto& v = rows[0];
  ASSERT_EQ(v.size(), 22u);
  EXPECT_EQ(v[0], DbValue::Number(1));
  EXPECT_EQ(v[1], DbValue::Text(" PTT ")); // as it stands
  EXPECT_EQ(v[2], DbValue::Number(-1));
  EXPECT_EQ(v[3], DbValue::Date(20070125));
  EXPECT_EQ(v[4], DbValue::Text("16:00:00"));
  EXPECT_EQ(v[5], DbValue::Number(1234.57)); // the close's text with at most two decimals
  // The status line of an opening order: trimmed symbol, date, time and close text.
  EXPECT_THAT(status.lines, ElementsAre("[PTT]  Date: 1/25/2007 16:00:00  Close: 1234.57"));
}

TEST_F(OrderTest, OffsetsWriteNoStatusLine) {
  Do(Act::Long, "1");
  Do(Act::OffsetLong, "1");
  EXPECT_EQ(status.lines.size(), 1u);
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(OrderTest, EquityKeepsTheMarksFractionUntilTheNextOrderRoundsIt) {
  book.PointValue = 1;
  Do(Act::Long, "1");
  StepTo(1); // 505.5: one point value of 5.5
  EXPECT_EQ(book.Equity, 100005.5f);
  StepTo(2); // 498.25
  EXPECT_EQ(book.Equity, 99998.25f);
  Do(Act::Short, "1");
  EXPECT_EQ(book.Equity, 99998);
  StepTo(1);
  Do(Act::Long, "1"); // 100005.5 - 7.25 = 99998.25 again, then rounded
  EXPECT_EQ(book.Equity, 99998);
}

TEST_F(OrderTest, BalancePointIsTheLastOffsetOfEachSideNotARunningSum) {
  SetBars({100, 90, 105, 103});
  book.ContractValue = 10;
  book.PointValue = 1;
  book.Portfolio = book.Equity = 1000;
  rates.commission = "0";
  rates.vat = "0";
  Do(Act::Long, "2");
  Do(Act::Short, "1");
  StepTo(1);
  Do(Act::OffsetShort, "1"); // realises 10
  EXPECT_EQ(book.BalancePoint, 10);
  StepTo(2);
  Do(Act::OffsetLong, "1"); // realises 5
  EXPECT_EQ(book.BalancePoint, 15);
  StepTo(3);
  Do(Act::OffsetLong, "1"); // realises 3 and closes the side
  EXPECT_EQ(book.BalancePoint, 13);
  EXPECT_EQ(book.LAccum, 0);
  EXPECT_EQ(book.LAvgPrice, 100); // kept after the side was closed exactly
  EXPECT_EQ(book.Portfolio, 1018);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].longSide, (std::array<double, 6>{100, 0, 1, 0, 0, 3}));
  EXPECT_EQ(rows[4].balance, 13);
}

struct MarketCase {
  const char* folder;
  const char* commissionRate;
  const char* volume;
  float close;
  float amount, commission, vat;
};

TEST_F(OrderTest, ChargesFollowTheMarketKindOfTheDataFolder) {
  const MarketCase cases[] = {
      // Stock: amount = volume x close, the rate is a percentage of it.
      {"C:\\MetaStock Data\\SET\\Daily", "0.25", "1,000", 12.5f, 12500, 31.25f, 2.1875f},
      // Futures: amount = volume x margin, the rate is money per contract.
      {"C:\\MetaStock Data\\TFEX", "45", "2", 500, 800, 90, 6.3f},
      {"C:\\MetaStock Data\\AFET", "45", "2", 500, 800, 90, 6.3f},
      // "set" in small letters is not the stock market.
      {"C:\\data\\set\\daily", "45", "2", 500, 800, 90, 6.3f},
      // A futures rate is a whole number, halves to the even neighbour.
      {"C:\\TFEX", "44.5", "2", 500, 800, 88, 6.16f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    book = PositionBook{};
    book.ContractValue = 400;
    book.PointValue = 200;
    book.Portfolio = book.Equity = 100000;
    replay.DataFolder = c.folder;
    rates.commission = c.commissionRate;
    SetBars({c.close});
    Do(Act::Long, c.volume);
    EXPECT_EQ(book.Commission, c.commission);
    EXPECT_EQ(book.VAT, c.vat);
    EXPECT_EQ(book.UsedMoney,
              static_cast<float>(static_cast<double>(c.commission) + c.amount + c.vat));
  }
}

// The open volume is a float, the typed volume a double: an offset of the volume the side was
// opened with closes it exactly, books its row and realises volume x the move, on both sides and
// with either decimal separator; only a volume above the open one is refused.
TEST_F(OrderTest, OffsetOfTheOpenedVolumeClosesTheSideExactly) {
  struct Case {
    const char* volume;
    double realised; // per side: volume x 5.5 points, two decimals, as a float keeps it
  };
  const Case cases[] = {{"0.7", 3.85},
                        {"0.9", 4.95},
                        {"1.1", 6.05},
                        {"1.3", 7.15},
                        {"2.3", 12.65},
                        {"1234.7", 6790.85},
                        {"20000001", 110000005.5},
                        {"1", 5.5},
                        {"2", 11},
                        {"1000", 5500}};
  for (const char* decimal : {".", ","}) {
    locale.decimalSeparator = decimal;
    locale.groupSeparator = *decimal == '.' ? "," : ".";
    for (const Case& c : cases) {
      for (const bool longSide : {true, false}) {
        std::string volume = c.volume;
        std::replace(volume.begin(), volume.end(), '.', *decimal);
        SCOPED_TRACE(volume + (longSide ? " long" : " short"));
        book = PositionBook{};
        book.ContractValue = 400;
        book.PointValue = 200;
        book.Portfolio = book.Equity = 1e12f;
        SetBars({500.0f, 505.5f});
        const size_t rowsBefore = Rows().size();
        Do(longSide ? Act::Long : Act::Short, volume);
        StepTo(1);
        panel.info.clear();
        Do(longSide ? Act::OffsetLong : Act::OffsetShort, volume);
        EXPECT_EQ(panel.info, "");
        const float realised = static_cast<float>(longSide ? c.realised : -c.realised);
        EXPECT_EQ(longSide ? book.LAccum : book.SAccum, 0);
        EXPECT_EQ(longSide ? book.LRealised : book.SRealised, realised);
        EXPECT_EQ(book.Portfolio, StoreFloat(1e12 + 200 * static_cast<double>(realised)));
        const std::vector<Row> rows = Rows();
        ASSERT_EQ(rows.size(), rowsBefore + 2);
        const Row& offset = rows.back();
        EXPECT_EQ(offset.position, longSide ? "Offset Long" : "Offset Short");
        const std::array<double, 6>& side = longSide ? offset.longSide : offset.shortSide;
        EXPECT_EQ(side[3], 0);                     // open volume
        EXPECT_EQ(side[5], TradeNumber(realised)); // realised points
      }
    }
  }
  // A volume above the open one, at the float's precision, is still refused.
  locale.decimalSeparator = ".";
  locale.groupSeparator = ",";
  book = PositionBook{};
  book.ContractValue = 400;
  book.PointValue = 200;
  book.Portfolio = book.Equity = 100000;
  SetBars({500.0f, 505.5f});
  Do(Act::Long, "0.7");
  for (const char* above : {"0.7000001", "0.71", "1"}) {
    SCOPED_TRACE(above);
    ExpectNoChange(Act::OffsetLong, above);
    EXPECT_EQ(panel.info, "Not taken: the long side holds only 0.7.");
  }
}

TEST_F(OrderTest, ReadsVolumeAndRatesWithTheUsersSeparators) {
  locale.decimalSeparator = ",";
  locale.groupSeparator = ".";
  replay.DataFolder = "C:\\SET";
  rates.commission = "0,25";
  SetBars({12.5f});
  Do(Act::Long, "1.000");
  EXPECT_EQ(book.LAccum, 1000);
  EXPECT_EQ(book.Commission, 31.25f);
  EXPECT_THAT(status.lines, ElementsAre("[PTT]  Date: 1/25/2007 16:00:00  Close: 12,5"));
}

TEST_F(OrderTest, MoneyChecksRefuseWithoutChangingTheOpenPositions) {
  book.Portfolio = book.Equity = 1000;
  // Second check: 3 x 400 plus charges exceed the equity.
  Do(Act::Long, "3");
  EXPECT_EQ(panel.info, kNotEnoughMoney);
  EXPECT_EQ(book.UsedMoney, 0);
  EXPECT_EQ(book.LAmount, 0);
  EXPECT_EQ(book.LAccum, 0);
  EXPECT_EQ(book.Commission, 135); // the refused order's charges stay
  EXPECT_EQ(book.VAT, 9.45f);
  EXPECT_THAT(panel.shown, IsEmpty());
  EXPECT_THAT(Rows(), IsEmpty());
  EXPECT_EQ(status.lines.size(), 1u); // written before the checks

  // The refused volume never reaches the long side.
  Do(Act::Short, "1");
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].longSide, kZero);
  EXPECT_EQ(book.LAccum, 0);
  EXPECT_EQ(book.SAccum, 1);
}

TEST_F(OrderTest, EqualityPassesBothChecksAndTheFirstIgnoresTheVolume) {
  book.Portfolio = book.Equity = 400;
  rates.commission = "0";
  rates.vat = "0";
  Do(Act::Long, "1"); // margin + money in use = equity, money in use after = equity
  EXPECT_EQ(book.UsedMoney, 400);
  EXPECT_EQ(book.LAccum, 1);
  EXPECT_EQ(Rows().size(), 1u);

  rates.commission = "45";
  book.Commission = 7;
  const PositionBook before = book;
  // 400 + 400 > 400: refused before any charge, before the volume is even read as a number.
  for (const char* volume : {"0", "abc", "1e39"}) {
    SCOPED_TRACE(volume);
    panel.info.clear();
    replay.CurrentPrice = 0;
    Do(Act::Short, volume);
    EXPECT_EQ(panel.info, kNotEnoughMoney);
    EXPECT_EQ(book, before);
    EXPECT_EQ(replay.CurrentPrice, 500); // taken before the checks
    EXPECT_EQ(Rows().size(), 1u);
  }
}

TEST_F(OrderTest, IntervalThatIsNoNumberStoresTheLoadedSecuritysInterval) {
  replay.SymbolInterval = "D";
  loadedInterval = 5;
  Do(Act::Long, "1");
  replay.SymbolInterval = "15";
  Do(Act::Long, "1");
  const auto rows = RawRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], DbValue::Number(5));
  EXPECT_EQ(rows[1][2], DbValue::Number(15));
}

TEST_F(OrderTest, SummaryEndsWithTheLastOrderOfTheLastBar) {
  // Daily bars share one time, so every order of a day ties on date and time; the summary's final
  // portfolio is that of the order taken last.
  rates.commission = "0";
  rates.vat = "0";
  SetBars({100, 110});
  Do(Act::Long, "1");
  StepTo(1);
  Do(Act::Long, "1");
  Do(Act::OffsetLong, "2"); // average 105: 2 x 5 points of 200 realised
  ASSERT_EQ(book.Portfolio, 102000);
  ReportSummary summary;
  LoadSummary(db, summary);
  EXPECT_EQ(summary.FinalPortfolio, 102000);
  EXPECT_EQ(summary.EndDate, "2007-01-26");
}

TEST_F(OrderTest, NumbersAreStoredAsTheirSevenDigitText) {
  EXPECT_EQ(TradeNumber(6.3f), 6.3);
  EXPECT_EQ(TradeNumber(896.3f), 896.3);
  EXPECT_EQ(TradeNumber(1234567.4f), 1234567);
  EXPECT_EQ(TradeNumber(12345678.0f), 12345680); // 1.234568E+07
  EXPECT_EQ(TradeNumber(0.0001234567f), 0.0001234567);
  EXPECT_EQ(TradeNumber(-0.5f), -0.5);
  // Rounded to seven digits even where a shorter text would read back as the same float.
  EXPECT_EQ(TradeNumber(0.0009765649447217584f), 0.0009765649); // not 0.000976565
  EXPECT_EQ(TradeNumber(8590399488.0f), 8590399000.0);          // not 8.5904E+09

  // The stock commission of 0.35 % on 3 x 10.1 is 0.10604999959468841552734375 as a float.
  replay.DataFolder = "C:\\SET";
  rates.commission = "0.35";
  SetBars({10.1f});
  Do(Act::Long, "3");
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].commission, 0.10605);
}

struct BadInput {
  const char* volume;
  const char* commission;
  const char* vat;
  const char* folder;
  const char* mentions;
};

TEST_F(OrderTest, BadInputsRefuseTheOrderAndChangeNothing) {
  const BadInput cases[] = {
      {"abc", "45", "7", "C:\\TFEX", "volume"},
      {"", "45", "7", "C:\\TFEX", "volume"},
      {"0", "45", "7", "C:\\TFEX", "volume must be above 0"},
      {"-3", "45", "7", "C:\\SET", "volume must be above 0"},
      {"2", "x", "7", "C:\\TFEX", "commission rate"},
      {"2", "", "7", "C:\\SET", "commission rate"},
      {"2", "40000", "7", "C:\\TFEX", "commission rate"}, // beyond 16 bits
      {"2", "45", "seven", "C:\\TFEX", "VAT rate"},
      {"2", "0.25", "-32769", "C:\\SET", "VAT rate"},
      {"2", "1e39", "7", "C:\\SET", "commission rate"}, // beyond a float
      {"1e39", "45", "7", "C:\\TFEX", "too large"},     // the amount leaves the float range
  };
  // An open long position, so that offsets reach their charges too.
  Do(Act::Long, "2");
  for (const auto& c : cases) {
    for (Act act : {Act::Long, Act::Short, Act::OffsetLong}) {
      SCOPED_TRACE(std::string(c.volume) + " / " + c.commission + " / " + c.vat + " / act " +
                   std::to_string(static_cast<int>(act)));
      rates.commission = c.commission;
      rates.vat = c.vat;
      replay.DataFolder = c.folder;
      panel.info.clear();
      ExpectNoChange(act, c.volume);
      EXPECT_THAT(panel.info, HasSubstr(c.mentions));
    }
  }
  EXPECT_THAT(dialogs.boxes, IsEmpty());
}

TEST_F(OrderTest, OrdersWithoutBarsAreRefusedAndChangeNothing) {
  SetBars({});
  for (Act act : {Act::Long, Act::Short, Act::OffsetLong, Act::OffsetShort}) {
    panel.info.clear();
    ExpectNoChange(act, "1");
    EXPECT_THAT(panel.info, HasSubstr("No bars"));
  }
  EXPECT_THAT(status.lines, IsEmpty());

  // A current bar past the loaded ones counts as none.
  SetBars({500});
  replay.CurrentBar = 1;
  ExpectNoChange(Act::Long, "1");
  EXPECT_THAT(panel.info, HasSubstr("No bars"));
}

TEST_F(OrderTest, FailedInsertTellsTheUserAndPutsTheBookBack) {
  Do(Act::Long, "2");
  Do(Act::Short, "1");
  ASSERT_EQ(Rows().size(), 2u);
  db.Connection = Connection{}; // never opened: every statement fails
  StepTo(1);
  const PositionBook marked = book;
  for (Act act : {Act::Long, Act::Short, Act::OffsetLong, Act::OffsetShort}) {
    SCOPED_TRACE(static_cast<int>(act));
    dialogs.boxes.clear();
    Do(act, "0"); // an earlier refusal of another kind stands on the info line
    ASSERT_EQ(panel.info, "Order not taken: the volume must be above 0.");
    const size_t shown = panel.shown.size();
    Do(act, "1");
    EXPECT_EQ(book, marked);
    EXPECT_EQ(panel.shown.size(), shown);
    EXPECT_EQ(panel.info, "Order not taken: the database could not record it.");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_THAT(dialogs.boxes[0].text, HasSubstr("closed"));
    EXPECT_EQ(dialogs.boxes[0].style, mb::kOkOnly | mb::kCritical | mb::kTaskModal);
  }
  OpenConnection(db.Connection, (dir.Path() / kPortfolioDbFileName).string(), false, "");
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(OrderTest, MissingTableIsReportedWithTheDatabasesMessage) {
  ASSERT_EQ(
      sqlite3_exec(db.Connection.Handle(), "alter table \"MyPortfolio\" rename to \"Elsewhere\"",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  const PositionBook before = book;
  Do(Act::Long, "1");
  EXPECT_EQ(book, before);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_THAT(dialogs.boxes[0].text, HasSubstr("no such table"));
}

} // namespace
} // namespace ml
