#include "portfoliodb/report_queries.h"

#include <cmath>

#include "common/runtime_error.h"

namespace ml {

namespace {

// The summary's queries, in the order they run. ActDate holds date numbers and ActTime
// "HH:MM:SS" texts, so both sort by time. Orders at one bar tie on both (daily bars all have the
// time 00:00:00); the last trade is then the one recorded last, the highest row id.
constexpr const char* kSymbolQuery = "select symbol , SymbolInterval From MyPortfolio";
constexpr const char* kFirstTradeQuery =
    "select actdate, acttime From MyPortfolio order by actdate asc, acttime asc ";
constexpr const char* kLastTradeQuery =
    "select actdate, acttime, Portfolio From MyPortfolio "
    "order by actdate desc, acttime desc, rowid desc ";
constexpr const char* kTotalsQuery =
    "select sum(LAmount), sum(SAmount), sum(LRealised), sum(SRealised) From MyPortfolio";
constexpr const char* kLongCommQuery = "select sum(Commission) From MyPortfolio where LAmount > 0 ";
constexpr const char* kShortCommQuery =
    "select sum(Commission) From MyPortfolio where SAmount > 0 ";

// The chart's points: the trade's date number and "HH:MM:SS" time written as "dd-mmm-yy HH:MM"
// with English month abbreviations, in the order of the date alone.
constexpr const char* kChartQuery =
    "select printf('%02d-%s-%02d %02d:%02d', actdate % 100, "
    "substr('JanFebMarAprMayJunJulAugSepOctNovDec', ((actdate / 100) % 100) * 3 - 2, 3), "
    "(actdate / 10000) % 100, cast(acttime as integer), "
    "cast(substr(acttime, instr(acttime, ':') + 1) as integer)) as ActionDate, Portfolio "
    "From MyPortfolio where balancepoint <> 0 order by actdate";

} // namespace

void LoadSummary(PortfolioDb& db, ReportSummary& summary) {
  auto& rs = db.Recordset;
  auto& conn = db.Connection;
  {
    auto query = OpenRecordset(rs, conn, kSymbolQuery);
    if (!rs.Eof()) {
      rs.MoveFirst();
      summary.Symbol = rs.FieldText(0);
      summary.SymbolInterval = rs.FieldText(1);
    }
  }
  {
    auto query = OpenRecordset(rs, conn, kFirstTradeQuery);
    if (!rs.Eof()) {
      rs.MoveFirst();
      summary.StartDate = rs.FieldText(0);
      summary.StartTime = rs.FieldText(1);
    }
  }
  {
    auto query = OpenRecordset(rs, conn, kLastTradeQuery);
    if (!rs.Eof()) {
      rs.MoveFirst();
      summary.EndDate = rs.FieldText(0);
      summary.EndTime = rs.FieldText(1);
      summary.FinalPortfolio = rs.FieldFloat(2);
    }
  }
  {
    // Sums over no rows are Null; only field 0 decides whether the four are taken.
    auto query = OpenRecordset(rs, conn, kTotalsQuery);
    if (!rs.Eof()) {
      rs.MoveFirst();
      if (!rs.Field(0).IsNull()) {
        summary.TotalLAmount = rs.FieldFloat(0);
        summary.TotalSAmount = rs.FieldFloat(1);
        summary.TotalLRealised = rs.FieldFloat(2);
        summary.TotalSRealised = rs.FieldFloat(3);
      }
    }
  }
  {
    auto query = OpenRecordset(rs, conn, kLongCommQuery);
    if (!rs.Eof()) {
      rs.MoveFirst();
      if (!rs.Field(0).IsNull()) summary.LongComm = rs.FieldFloat(0);
    }
  }
  {
    auto query = OpenRecordset(rs, conn, kShortCommQuery);
    if (!rs.Eof()) {
      rs.MoveFirst();
      if (!rs.Field(0).IsNull()) summary.ShortComm = rs.FieldFloat(0);
    }
  }
  // In 32-bit float arithmetic, as the figures are kept.
  float total = summary.ShortComm + summary.LongComm;
  if (std::isinf(total) && std::isfinite(summary.ShortComm) && std::isfinite(summary.LongComm)) {
    err::ThrowOverflow();
  }
  summary.TotalComm = total;
  db.ReleaseRecordset();
}

std::vector<ChartRow> LoadPortfolioChartRows(PortfolioDb& db) {
  auto& rs = db.Recordset;
  std::vector<ChartRow> rows;
  {
    auto query = OpenRecordset(rs, db.Connection, kChartQuery);
    rows.reserve(static_cast<std::size_t>(rs.RecordCount()));
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      ChartRow row;
      row.ActionDate = rs.FieldText(0);
      if (!rs.Field(1).IsNull()) row.Portfolio = rs.Field(1).AsNumber();
      rows.push_back(std::move(row));
    }
  }
  db.ReleaseRecordset();
  return rows;
}

} // namespace ml
