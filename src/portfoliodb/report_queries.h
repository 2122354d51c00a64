#pragma once
// The report figures of the recorded trades and the rows of the portfolio chart, read from the
// trade table through the shared recordset.
#include <optional>
#include <string>
#include <vector>

#include "portfoliodb/portfolio_db.h"

namespace ml {

// The figures of the results window. Lives for the whole run: texts empty and numbers 0 at the
// start, never cleared; LoadSummary writes only what its queries find.
struct ReportSummary {
  std::string Symbol;
  std::string SymbolInterval;
  std::string StartDate; // the user's short date text
  std::string StartTime;
  std::string EndDate;
  std::string EndTime;
  float FinalPortfolio = 0.0f;
  float TotalLAmount = 0.0f;
  float TotalSAmount = 0.0f;
  float TotalLRealised = 0.0f;
  float TotalSRealised = 0.0f;
  float LongComm = 0.0f;
  float ShortComm = 0.0f;
  float TotalComm = 0.0f;
};

// Computes the summary from MyPortfolio with six queries on db's shared recordset, in order:
// symbol and interval of the first row returned; first trade's date and time; last trade's date,
// time and portfolio (of the trade recorded last among those of the latest date and time); the sums
// of opened volumes and realised points (kept when the table is empty); the commission of Long rows
// and of Short rows (each kept when none). Then TotalComm = ShortComm + LongComm in 32-bit float
// arithmetic, always. Dates sort by time and are read as the user's short date text. Failures are
// raised; the figures written before a failure keep their new values. The recordset is closed and
// released on every path.
void LoadSummary(PortfolioDb& db, ReportSummary& summary);

// One point of the portfolio chart.
struct ChartRow {
  std::string ActionDate;          // "dd-mmm-yy HH:MM" with English month names: 07-Nov-05 14:30
  std::optional<double> Portfolio; // empty for a Null in the table
};

// The portfolio chart's rows: one per trade row whose BalancePoint is not 0, in the order of
// ActDate alone (rows of one date in the database's order). No rows: empty. Runs on db's shared
// recordset (3705 when it is open) and leaves it closed and released on every path.
std::vector<ChartRow> LoadPortfolioChartRows(PortfolioDb& db);

} // namespace ml
