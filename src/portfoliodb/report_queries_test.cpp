/*
 * Each test fills a fresh database with trade rows built by Long, Short and Offset, then runs
 * LoadSummary and LoadPortfolioChartRows and checks the figures, the chart points, and that the
 * shared recordset is closed afterwards. SummaryTest reopens the database with each date text
 * pattern, where the texts themselves would sort out of time order. Earlier gives nonzero figures,
 * so a test can see which fields a load overwrites and which it keeps; ExpectSame compares all
 * fourteen.
 */
#include "portfoliodb/report_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/runtime_error.h"
#include "portfoliodb/portfolio_db_test_support.h"

namespace ml {
namespace {

using test::DbTest;
using test::Trade;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An opening Long row: the volume goes in LAmount and LAccum, so the row's commission counts in
// LongComm only when amount > 0.
Trade Long(DateNumber date, std::string time, float amount, float commission, float portfolio) {
  Trade t;
  t.date = date;
  t.time = std::move(time);
  t.position = "Long";
  t.lAmount = amount;
  t.lAccum = amount;
  t.commission = commission;
  t.portfolio = portfolio;
  return t;
}

// Built as a Long of volume 0 and moved to the short side, so LAmount stays 0 and only SAmount > 0
// puts the commission in ShortComm.
Trade Short(DateNumber date, std::string time, float amount, float commission, float portfolio) {
  Trade t = Long(date, std::move(time), 0, commission, portfolio);
  t.position = "Short";
  t.lAccum = 0;
  t.sAmount = amount;
  t.sAccum = amount;
  return t;
}

// A closing row with no volume on either side, so its commission counts in neither LongComm nor
// ShortComm; a nonzero balance puts it on the chart.
Trade Offset(bool isLong, DateNumber date, std::string time, float realised, float balance,
             float commission, float portfolio) {
  Trade t = Long(date, std::move(time), 0, commission, portfolio);
  t.lAccum = 0;
  t.position = isLong ? "Offset Long" : "Offset Short";
  (isLong ? t.lOffset : t.sOffset) = 1;
  (isLong ? t.lRealised : t.sRealised) = realised;
  t.balancePoint = balance;
  return t;
}

// A summary left by an earlier opening of the results window in the same run.
ReportSummary Earlier() {
  ReportSummary s;
  s.Symbol = "OLD";
  s.SymbolInterval = "5";
  s.StartDate = "1/2/2003";
  s.StartTime = "10:00:00";
  s.EndDate = "1/3/2003";
  s.EndTime = "15:00:00";
  s.FinalPortfolio = 123.0f;
  s.TotalLAmount = 7.0f;
  s.TotalSAmount = 8.0f;
  s.TotalLRealised = 77.0f;
  s.TotalSRealised = -6.0f;
  s.LongComm = 1.5f;
  s.ShortComm = 2.25f;
  // 0 rather than 1.5 + 2.25, so a test can see that TotalComm is recomputed.
  s.TotalComm = 0.0f;
  return s;
}

void ExpectSame(const ReportSummary& a, const ReportSummary& b) {
  EXPECT_EQ(a.Symbol, b.Symbol);
  EXPECT_EQ(a.SymbolInterval, b.SymbolInterval);
  EXPECT_EQ(a.StartDate, b.StartDate);
  EXPECT_EQ(a.StartTime, b.StartTime);
  EXPECT_EQ(a.EndDate, b.EndDate);
  EXPECT_EQ(a.EndTime, b.EndTime);
  EXPECT_EQ(a.FinalPortfolio, b.FinalPortfolio);
  EXPECT_EQ(a.TotalLAmount, b.TotalLAmount);
  EXPECT_EQ(a.TotalSAmount, b.TotalSAmount);
  EXPECT_EQ(a.TotalLRealised, b.TotalLRealised);
  EXPECT_EQ(a.TotalSRealised, b.TotalSRealised);
  EXPECT_EQ(a.LongComm, b.LongComm);
  EXPECT_EQ(a.ShortComm, b.ShortComm);
  EXPECT_EQ(a.TotalComm, b.TotalComm);
}

// A replay over two years, inserted out of order. As the user's date texts, the dates sort in
// neither pattern in the order of time.
struct Pattern {
  const char* name;
  std::string (*write)(DateNumber);
};
void PrintTo(const Pattern& p, std::ostream* os) { *os << p.name; }

class SummaryTest : public DbTest, public ::testing::WithParamInterface<Pattern> {
 protected:
  // Replaces DbTest's MonthFirst opening with the parameter's date text.
  void SetUp() override { Open(GetParam().write); }
  std::string D(DateNumber d) { return GetParam().write(d); }
};

TEST_P(SummaryTest, TradesOfSeveralMonthsAndYearsInTimeOrder) {
  auto symbol = [](Trade t) {
    // A symbol with an apostrophe, written through typed values rather than query text.
    t.symbol = "O'REILLY";
    return t;
  };
  // Out of time order: the earliest row, 20050711 09:05, goes in last, so neither insert order nor
  // row id gives the first trade.
  Insert(symbol(Offset(true, 20051201, "14:30:00", 40, 40, 90, 104000)));
  Insert(symbol(Long(20050711, "10:00:00", 2, 90.3f, 100000)));
  Insert(symbol(Offset(false, 20060105, "11:15:00", -15, 25, 135, 102500)));
  Insert(symbol(Short(20051201, "09:30:00", 3, 135.1f, 100000)));
  Insert(symbol(Long(20050711, "09:05:00", 0, 0.1f, 100000)));

  ReportSummary s = Earlier();
  LoadSummary(db, s);
  EXPECT_FALSE(db.Recordset.IsOpen());
  EXPECT_EQ(s.Symbol, "O'REILLY");
  // The Trade default interval -1, read back as text.
  EXPECT_EQ(s.SymbolInterval, "-1");
  EXPECT_EQ(s.StartDate, D(20050711));
  EXPECT_EQ(s.StartTime, "09:05:00");
  EXPECT_EQ(s.EndDate, D(20060105));
  EXPECT_EQ(s.EndTime, "11:15:00");
  // The last trade is 20060105 11:15, whose portfolio is 102500.
  EXPECT_EQ(s.FinalPortfolio, 102500.0f);
  // Long amounts 2 + 0 = 2; the only Short holds 3.
  EXPECT_EQ(s.TotalLAmount, 2.0f);
  EXPECT_EQ(s.TotalSAmount, 3.0f);
  EXPECT_EQ(s.TotalLRealised, 40.0f);
  EXPECT_EQ(s.TotalSRealised, -15.0f);
  // Only the rows of opening orders count; a Long of volume 0 is no opening order.
  EXPECT_EQ(s.LongComm, 90.3f);
  EXPECT_EQ(s.ShortComm, 135.1f);
  // Float addition, matching the sum LoadSummary computes.
  EXPECT_EQ(s.TotalComm, 135.1f + 90.3f);

  // The chart takes the offsets only, in time order, whatever the date pattern.
  std::vector<std::string> dates;
  for (const ChartRow& r : LoadPortfolioChartRows(db)) dates.push_back(r.ActionDate);
  // Only the two Offset rows have a nonzero balance; 20051201 comes before 20060105 by date
  // number.
  EXPECT_THAT(dates, ElementsAre("01-Dec-05 14:30", "05-Jan-06 11:15"));
  EXPECT_FALSE(db.Recordset.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Patterns, SummaryTest,
                         ::testing::Values(Pattern{"MonthFirst", test::MonthFirst},
                                           Pattern{"DayFirst", test::DayFirst}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbTest, EmptyTableKeepsEveryFigureButTheTotalCommission) {
  ReportSummary fresh;
  // An empty table changes no field, and TotalComm is 0 + 0 = 0.
  LoadSummary(db, fresh);
  ExpectSame(fresh, ReportSummary{});

  ReportSummary s = Earlier();
  LoadSummary(db, s);
  ReportSummary expected = Earlier();
  // 2.25 + 1.5 = 3.75: the total is recomputed even though every other figure is kept.
  expected.TotalComm = 3.75f;
  ExpectSame(s, expected);
  EXPECT_FALSE(db.Recordset.IsOpen());
}

TEST_F(DbTest, OnlyOpeningOrders) {
  Insert(Long(20051107, "10:00:00", 2, 90, 100000));
  Insert(Short(20051108, "10:00:00", 1, 45, 99000));
  ReportSummary s = Earlier();
  LoadSummary(db, s);
  EXPECT_EQ(s.TotalLRealised, 0.0f); // sums of zeros, not Null: the earlier 77 goes
  EXPECT_EQ(s.TotalSRealised, 0.0f);
  EXPECT_EQ(s.FinalPortfolio, 99000.0f);
  // 90 + 45 = 135.
  EXPECT_EQ(s.TotalComm, 135.0f);
  // With no Offset rows, every BalancePoint is 0 and no chart row is taken.
  EXPECT_THAT(LoadPortfolioChartRows(db), IsEmpty());
}

TEST_F(DbTest, LongRowsOnlyKeepTheShortCommission) {
  Insert(Long(20051107, "10:00:00", 2, 90, 100000));
  Insert(Offset(true, 20051107, "11:00:00", 10, 10, 90, 101000));
  ReportSummary s = Earlier();
  LoadSummary(db, s);
  EXPECT_EQ(s.TotalSAmount, 0.0f);
  EXPECT_EQ(s.LongComm, 90.0f);
  // No row has SAmount > 0, so the sum is Null and Earlier's 2.25 stays; the total is 90 + 2.25.
  EXPECT_EQ(s.ShortComm, 2.25f);
  EXPECT_EQ(s.TotalComm, 92.25f);
}

TEST_F(DbTest, AfterDeleteAllNothingIsFound) {
  Insert(Long(20051107, "10:00:00", 2, 90, 100000));
  Insert(Offset(true, 20051108, "11:00:00", 10, 10, 90, 101000));
  ReportSummary s;
  LoadSummary(db, s);
  ASSERT_EQ(LoadPortfolioChartRows(db).size(), 1u);

  // Every query now finds no rows or Null sums, so all figures stay; TotalComm is rebuilt from the
  // same two commissions.
  DeleteAll(db.Connection, kTradeTable);
  ReportSummary before = s;
  LoadSummary(db, s);
  ExpectSame(s, before);
  EXPECT_THAT(LoadPortfolioChartRows(db), IsEmpty());
  EXPECT_FALSE(db.Recordset.IsOpen());
}

TEST_F(DbTest, ChartRowsFollowTimeAcrossYears) {
  struct Row {
    DateNumber date;
    const char* time;
    float balance;
    float portfolio;
  };
  // Inserted out of order; the 20050101 row has balance 0 and is left out. Portfolio values 1 to 4
  // give each row's expected position.
  for (const Row& r : {Row{20051201, "15:59:00", 5, 3}, Row{20050711, "09:00:00", -2, 2},
                       Row{20060105, "00:00:00", 1, 4}, Row{20041230, "10:00:00", 3, 1},
                       Row{20050101, "10:00:00", 0, 9}}) {
    Trade t = Offset(true, r.date, r.time, 1, r.balance, 0, r.portfolio);
    Insert(t);
  }
  std::vector<std::string> dates;
  std::vector<double> values;
  for (const ChartRow& r : LoadPortfolioChartRows(db)) {
    dates.push_back(r.ActionDate);
    values.push_back(r.Portfolio.value_or(-1));
  }
  EXPECT_THAT(dates, ElementsAre("30-Dec-04 10:00", "11-Jul-05 09:00", "01-Dec-05 15:59",
                                 "05-Jan-06 00:00"));
  EXPECT_THAT(values, ElementsAre(1, 2, 3, 4));
}

TEST_F(DbTest, QueriesRefuseARecordsetThatIsOpen) {
  Insert(Long(20051107, "10:00:00", 2, 90, 100000));
  // Keeps the shared recordset open for the rest of the test.
  auto held = OpenRecordset(db.Recordset, db.Connection, "select Position from MyPortfolio");
  ReportSummary s = Earlier();
  try {
    LoadSummary(db, s);
    FAIL() << "summary ran over an open query";
  } catch (const RuntimeError& e) {
    // The header gives 3705 as the error for a recordset that is already open.
    EXPECT_EQ(e.Number(), 3705);
  }
  // The first query fails before any figure is written.
  ExpectSame(s, Earlier());
  try {
    LoadPortfolioChartRows(db);
    FAIL() << "chart query ran over an open query";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 3705);
  }
  // The query that holds the recordset is still whole.
  ASSERT_TRUE(db.Recordset.IsOpen());
  EXPECT_EQ(db.Recordset.FieldText(0), "Long");
}

TEST_F(DbTest, AFailingQueryKeepsWhatWasWrittenAndClosesTheRecordset) {
  // A row written by other means, with Nulls where the order rules always write a value.
  InsertRow(db.Connection, kTradeTable,
            {{"Symbol", DbValue::Text("BAD")}, {"ActDate", DbValue::Date(20051107)}});
  ReportSummary s = Earlier();
  try {
    LoadSummary(db, s);
    FAIL() << "a Null interval was read as text";
  } catch (const RuntimeError& e) {
    // FieldText on the Null interval raises 94, which the test expects.
    EXPECT_EQ(e.Number(), 94);
  }
  EXPECT_EQ(s.Symbol, "BAD");
  // The symbol was written before the failure; the interval read failed, so Earlier's "5" stays.
  EXPECT_EQ(s.SymbolInterval, "5");
  EXPECT_FALSE(db.Recordset.IsOpen());
  // A Null BalancePoint does not satisfy balancepoint <> 0, so the row gives no chart point.
  EXPECT_THAT(LoadPortfolioChartRows(db), IsEmpty());
}

} // namespace
} // namespace ml
