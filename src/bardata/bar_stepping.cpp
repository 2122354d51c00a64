#include "bardata/bar_stepping.h"

#include "bardata/bar_writer.h"
#include "bardata/period_rule.h"
#include "bardata/security_list.h"
#include "common/runtime_error.h"

namespace ml {
namespace {

constexpr int32_t kStepSize = 30;

void RequireBar(const BarSeries& bars, int32_t index) {
  if (index < 0 || index > bars.LastIndex()) {
    throw RuntimeError(err::kSubscriptOutOfRange,
                       "Subscript out of range: bar " + std::to_string(index));
  }
}

// Opens the working copy for one step. A symbol missing from it opens no security; writing
// then fails in the data library.
void OpenStep(ReplayData& d, BarWriter& writer, int32_t& index, std::string& symbol) {
  if (index < 0) index = 0;
  NormalizeSymbol(symbol);
  writer.OpenDirectory(d.state.WorkFolder);
  if (writer.SecurityExists(symbol)) {
    if (auto opening = OpeningFor(d.periodBox.Text())) {
      writer.OpenSecurity(symbol, opening->periodicity, opening->interval);
    }
  }
}

void CloseStep(BarWriter& writer) {
  writer.CloseSecurity();
  writer.CloseDirectory();
}

void WriteBar(const BarSeries& bars, BarWriter& writer, int32_t i) {
  RequireBar(bars, i);
  writer.WriteBar(bars.Dates[i], bars.Times[i], bars.Opens[i], bars.Highs[i], bars.Lows[i],
                  bars.Closes[i], bars.Volumes[i], bars.OpenInterest[i]);
}

void MakeCurrent(ReplayData& d, int32_t i) {
  d.state.CurrentPrice = d.bars.Closes[i];
  d.state.CurrentDateText = std::to_string(d.bars.Dates[i]);
  d.state.CurrentTimeText = std::to_string(d.bars.Times[i]);
}

void DeleteBar(const BarSeries& bars, BarWriter& writer, int32_t i, bool daily) {
  RequireBar(bars, i);
  if (daily) {
    writer.DeleteDailyBar(bars.Dates[i]);
  } else {
    writer.DeleteIntradayBar(bars.Dates[i], bars.Times[i]);
  }
}

// The forward steps: bars index + offset, index + offset + 1, ... up to count of them are
// appended, stopping at the last bar (index is left there, writing nothing more); the bar that
// index ends on becomes current.
int32_t Feed(ReplayData& d, int32_t& index, std::string& symbol, int32_t offset, int32_t count) {
  BarWriter writer(d.fileUse);
  OpenStep(d, writer, index, symbol);
  const int32_t last = d.bars.LastIndex();
  for (int32_t k = 0; k < count; ++k) {
    const int32_t next = index + (k == 0 ? offset : 1);
    if (next > last) {
      index = last;
      break;
    }
    index = next;
    WriteBar(d.bars, writer, index);
  }
  if (index >= 0) MakeCurrent(d, index);
  CloseStep(writer);
  return index;
}

} // namespace

void FeedBar(ReplayData& d, int32_t& index, std::string& symbol) { Feed(d, index, symbol, 0, 1); }

int32_t FeedBars(ReplayData& d, int32_t& index, std::string& symbol) {
  return Feed(d, index, symbol, 1, kStepSize);
}

void RemoveBar(ReplayData& d, int32_t& index, std::string& symbol) {
  BarWriter writer(d.fileUse);
  OpenStep(d, writer, index, symbol);
  const int32_t last = d.bars.LastIndex();
  if (index <= last) {
    // Written first, so that the delete finds the bar whatever the working copy held.
    WriteBar(d.bars, writer, index);
    DeleteBar(d.bars, writer, index, d.periodBox.Text() == "D");
    --index;
  } else {
    // No forward step goes past the last bar; such an index starts over at the first bar.
    index = 0;
  }
  if (index >= 0 && index <= last) d.state.CurrentPrice = d.bars.Closes[index];
  CloseStep(writer);
}

int32_t RemoveBars(ReplayData& d, int32_t& index, std::string& symbol) {
  BarWriter writer(d.fileUse);
  OpenStep(d, writer, index, symbol);
  const bool daily = d.periodBox.Text() == "D";
  int32_t deleted = 0;
  for (int32_t k = 0; k < kStepSize && index - k > 0; ++k) {
    DeleteBar(d.bars, writer, index - k, daily);
    ++deleted;
  }
  const int32_t result = index - deleted;
  // The price follows the new current bar, so that the positions are valued at it.
  if (result <= d.bars.LastIndex()) d.state.CurrentPrice = d.bars.Closes[result];
  CloseStep(writer);
  return result;
}

} // namespace ml
