#pragma once
// Test helpers: a portfolio database in a temporary folder, and trade rows as the order rules
// write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/records.h"
#include "common/test_support.h"
#include "portfoliodb/portfolio_db.h"

namespace ml::test {

// Dates written as a user with the pattern M/d/yyyy or d/M/yyyy would see them: as texts these
// sort "12/1/2005" before "7/11/2005", which is not the order of time.
inline std::string MonthFirst(DateNumber d) {
  return std::to_string(d / 100 % 100) + "/" + std::to_string(d % 100) + "/" +
         std::to_string(d / 10000);
}
inline std::string DayFirst(DateNumber d) {
  return std::to_string(d % 100) + "/" + std::to_string(d / 100 % 100) + "/" +
         std::to_string(d / 10000);
}

struct Trade {
  std::string symbol = "PTT";
  double interval = -1;
  DateNumber date = 20051107;
  std::string time = "14:30:00";
  double price = 10.5;
  std::string position = "Long";
  float lAvgPrice = 0, lAmount = 0, lOffset = 0, lAccum = 0, lUnrealised = 0, lRealised = 0;
  float sAvgPrice = 0, sAmount = 0, sOffset = 0, sAccum = 0, sUnrealised = 0, sRealised = 0;
  float balancePoint = 0, commission = 0, portfolio = 0;
};

// The 22 columns of a trade row with typed values, in the order every insert names them.
inline std::vector<ColumnValue> TradeRow(const Trade& t) {
  auto n = [](double v) { return DbValue::Number(v); };
  return {{"Profile", n(1)},
          {"Symbol", DbValue::Text(t.symbol)},
          {"SymbolInterval", n(t.interval)},
          {"ActDate", DbValue::Date(t.date)},
          {"ActTime", DbValue::Text(t.time)},
          {"MarketPrice", n(t.price)},
          {"Position", DbValue::Text(t.position)},
          {"LAvgPrice", n(t.lAvgPrice)},
          {"LAmount", n(t.lAmount)},
          {"Loffset", n(t.lOffset)},
          {"LAccum", n(t.lAccum)},
          {"LUnrealised", n(t.lUnrealised)},
          {"LRealised", n(t.lRealised)},
          {"SAvgPrice", n(t.sAvgPrice)},
          {"SAmount", n(t.sAmount)},
          {"Soffset", n(t.sOffset)},
          {"SAccum", n(t.sAccum)},
          {"SUnrealised", n(t.sUnrealised)},
          {"SRealised", n(t.sRealised)},
          {"BalancePoint", n(t.balancePoint)},
          {"Commission", n(t.commission)},
          {"Portfolio", n(t.portfolio)}};
}

// The database file held by another program: an exclusive transaction on a connection of its
// own, until Release or the end of its scope. Opening or writing the file meanwhile fails with
// "database is locked".
class HeldDatabase {
 public:
  explicit HeldDatabase(const std::string& path) {
    OpenConnection(db_.Connection, path, false, "");
    // The statement gives no rows; the transaction stays open on the connection.
    auto begun = OpenRecordset(db_.Recordset, db_.Connection, "BEGIN EXCLUSIVE");
  }
  HeldDatabase(const HeldDatabase&) = delete;
  HeldDatabase& operator=(const HeldDatabase&) = delete;
  // Closing the connection rolls the transaction back.
  void Release() { db_.Release(); }

 private:
  PortfolioDb db_;
};

// A fresh database file in a temporary folder, opened on the shared record.
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(MonthFirst); }
  void Open(DateTextFn dateText) {
    db.Release();
    OpenConnection(db.Connection, path, false, "", std::move(dateText));
  }
  void Insert(const Trade& t) { InsertRow(db.Connection, kTradeTable, TradeRow(t)); }
  int Count(const std::string& table) {
    auto q = OpenRecordset(db.Recordset, db.Connection, "select count(*) from " + table);
    return static_cast<int>(db.Recordset.Field(0).AsNumber());
  }

  TempDir dir; // declared first: the file is released before its folder goes
  std::string path = (dir.Path() / kPortfolioDbFileName).string();
  PortfolioDb db;
};

} // namespace ml::test
