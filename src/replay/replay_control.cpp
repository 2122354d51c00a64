#include "replay/replay_control.h"

#include <exception>
#include <optional>

#include "bardata/bar_stepping.h"
#include "bardata/period_rule.h"
#include "bardata/security_list.h"
#include "bardata/working_copy.h"
#include "common/conversions.h"
#include "common/runtime_error.h"
#include "replay/chart_automation.h"

namespace ml {

std::optional<int16_t> DelayFromText(const std::string& text, const NumberSeparators& seps) {
  try {
    // BarDelay holds at most 32,767 ms; a negative delay would feed with no pause at all.
    const int32_t seconds = ToInt16(text, seps);
    if (seconds < 0 || seconds * 1000 > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(seconds * 1000);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

namespace {

// The delay list's text as milliseconds; false when it gives no delay of 0 to 32 seconds.
bool ReadDelay(ReplayContext& c, int16_t& milliseconds) {
  const auto delay = DelayFromText(c.delayList.DelayText(), UserSeparators(c.locale));
  if (!delay) return false;
  milliseconds = *delay;
  return true;
}

// Holds ReplayState.Preparing for as long as it lives.
class Preparing {
 public:
  explicit Preparing(ReplayState& s) : s_(s) { s_.Preparing = true; }
  ~Preparing() { s_.Preparing = false; }
  Preparing(const Preparing&) = delete;
  Preparing& operator=(const Preparing&) = delete;

 private:
  ReplayState& s_;
};

// A fresh start that cannot go on: the user has been told why. The windows go back to where the
// user can correct the input and start again (ReplayState.FreshStartDue stays set).
void GiveUpFreshStart(ReplayContext& c) {
  c.data.state.StopRequested = true;
  c.nav.ShowIdleButtons();
  c.delayList.SetDelayEnabled(true);
  c.setup.ShowReady();
}

// Tells the user why the replay cannot go on and puts the windows back: idle, as a Pause leaves
// them, or after a fresh start ready for the next one. The message box lets window messages run;
// a Play clicked meanwhile must not start a replay inside this one.
void GiveUp(ReplayContext& c, const std::string& message, bool fresh) {
  Preparing telling(c.data.state);
  c.data.dialogs.ShowMessage(message, mb::kOkOnly | mb::kExclamation);
  if (fresh) {
    GiveUpFreshStart(c);
  } else {
    StopSimulation(c);
  }
}

// Brings the charting application to the front, and the panels back above it; false after
// telling the user it is missing and putting the windows back (GiveUp).
bool ActivateOrGiveUp(ReplayContext& c, bool fresh) {
  try {
    c.chartApp.AppActivate(c.data.state.ChartAppTitle);
  } catch (const RuntimeError&) {
    GiveUp(c, kChartAppMissingMessage, fresh);
    return false;
  }
  RaisePanels(c);
  return true;
}

bool Ending(ReplayContext& c) { return c.ending && c.ending(); }

std::string Digits(int32_t value) { return std::to_string(value); }

// Empties the trade table when the setup window asks for it; false after telling the user.
bool EmptyTradeTable(ReplayContext& c) {
  if (!c.setup.EmptyTradeTableTicked()) return true;
  try {
    Reconnect(c.db.Connection);
    DeleteAll(c.db.Connection, kTradeTable);
    return true;
  } catch (const RuntimeError& e) {
    GiveUp(c, TradeTableNotEmptiedMessage(c.db.Connection.Path(), e), true);
    return false;
  }
}

} // namespace

std::string IntervalNotReplayableMessage(const std::string& symbol, const std::string& code) {
  return "[" + symbol + "] cannot be replayed: its period \"" + code +
         "\" is not one of those a replay can open (D, 5, 10, 15, 30 or 60 minutes).";
}

std::string NoBarsMessage(const std::string& symbol) {
  return "[" + symbol + "] holds no bars: there is nothing to replay.";
}

std::string TradeTableNotEmptiedMessage(const std::string& file, const RuntimeError& e) {
  return "The trades of the last replay could not be deleted from " + file + ": " + e.Description();
}

bool CheckFreshStart(ReplayContext& c) {
  ReplayState& s = c.data.state;
  std::string symbol = c.setup.SymbolText();
  if (symbol.empty()) {
    c.data.dialogs.ShowMessage(kNoSymbolMessage, mb::kOkOnly | mb::kInformation);
    return false;
  }
  NormalizeSymbol(symbol);
  const std::string code = c.data.periodBox.Text();
  if (!OpeningFor(code)) {
    c.data.dialogs.ShowMessage(IntervalNotReplayableMessage(symbol, code),
                               mb::kOkOnly | mb::kExclamation);
    return false;
  }
  // The bars are counted on copies, so that a refused start leaves the replay's records alone.
  BarSeries bars;
  ReplayState state = s;
  const ReplayData& d = c.data;
  ReplayData probe{bars,        state,     d.securityList, d.periodBox,   d.startDate,
                   d.folderBox, d.dialogs, d.settings,     d.setupWindow, d.fileUse};
  if (LoadBars(probe, symbol, s.DataFolder) == -1) {
    c.data.dialogs.ShowMessage(NoBarsMessage(symbol), mb::kOkOnly | mb::kExclamation);
    return false;
  }
  // A database file that could not be opened before (held by another program at start-up) is
  // opened now, while a start that cannot empty the trade table still changes nothing.
  if (c.setup.EmptyTradeTableTicked()) {
    try {
      Reconnect(c.db.Connection);
    } catch (const RuntimeError& e) {
      c.data.dialogs.ShowMessage(NotOpenedMessage(c.db.Connection, e),
                                 mb::kOkOnly | mb::kExclamation);
      return false;
    }
  }
  return true;
}

void StartSimulation(ReplayContext& c, const std::string& frmName) {
  ReplayState& s = c.data.state;
  // A fresh start that failed left no working copy to continue with.
  const bool fresh = frmName == kFreshStartCaller || s.FreshStartDue;

  // A start inside the waits of one that is still preparing (or telling why it failed) would
  // feed a working copy that is not yet built, and nest without end; it is not made.
  if (s.Preparing) return;
  std::optional<Preparing> preparing(std::in_place, s);

  s.StopRequested = false;
  if (c.setup.SymbolText().empty()) {
    c.data.dialogs.ShowMessage(kNoSymbolMessage, mb::kOkOnly | mb::kInformation);
    s.StopRequested = true;
    return;
  }
  // Nothing has changed yet: a start the data cannot make is refused here.
  if (fresh && !CheckFreshStart(c)) {
    s.StopRequested = true;
    return;
  }
  // This start owns the feed from here on; a loop that an earlier start left waiting ends.
  const uint32_t run = ++s.FeedRun;
  // Until this start has built the working copy, the next start of any kind starts fresh.
  if (fresh) s.FreshStartDue = true;

  c.nav.ShowRunningButtons();
  c.setup.ShowRunning();

  if (c.delayList.DelayText().empty()) c.delayList.SetDelayText("3");
  if (!ReadDelay(c, s.BarDelay)) {
    c.data.dialogs.ShowMessage(kBadDelayMessage, mb::kOkOnly | mb::kExclamation);
    StopSimulation(c);
    return;
  }

  if (fresh) {
    // Only a fresh start begins a new book: a continued one keeps the trades recorded so far.
    if (!EmptyTradeTable(c)) return;
    // The working folder belongs to the data folder chosen now, not to the one of start-up.
    s.WorkFolder = WorkFolderFor(s.DataFolder);
  }

  ShowStatus(c, "Begin ... ");
  s.ChartAppTitle = "MetaStock";
  FindWindowByTitlePart(c, s.ChartAppTitle);
  ShowStatus(c, "Activate Program ...");
  if (fresh) {
    const std::string failure = OpenChart(c);
    if (!failure.empty()) {
      GiveUp(c, failure, true);
      return;
    }
  }
  ShowStatus(c, fresh ? "Mode [Date]... " : "Mode [Continues]... ");
  MaximizeMetaStock(c);
  if (!ActivateOrGiveUp(c, fresh)) return;

  int32_t first = -1; // the first bar to feed, when not the one after CurrentBar
  if (fresh) {
    ShowStatus(c, "Init Data... ");
    // PrepareWorkingCopy has told the user why it failed.
    if (!PrepareWorkingCopy(c.data)) {
      GiveUpFreshStart(c);
      return;
    }
    const int32_t current = LoadBars(c.data, s.Symbol, s.WorkFolder);
    s.CurrentBar = current == -1 ? 0 : current;
    // A working copy without bars (the start date at or before the first bar) still lacks
    // bar 0: the feed begins with it, so that the chart shows every bar up to the current one.
    if (current == -1) first = 0;
    s.LastBar = LoadBars(c.data, s.Symbol, s.DataFolder);
    if (s.CurrentBar >= 0 && s.CurrentBar <= c.data.bars.LastIndex()) {
      s.StartDateText = Digits(c.data.bars.Dates[s.CurrentBar]);
      s.StartTimeText = Digits(c.data.bars.Times[s.CurrentBar]);
    }
  }

  ShowStatus(c, "Begin of data feed ... ");
  MaximizeMetaStock(c);
  if (!ActivateOrGiveUp(c, fresh)) return;
  s.FreshStartDue = false;

  preparing.reset();
  // Once a newer start has the feed (or Close & Return ended it), this loop writes nothing more.
  auto takenOver = [&] { return s.FeedRun != run || Ending(c); };
  // LastBar is read once. Each bar follows the current bar as it stands after the wait, so the
  // steps clicked during a wait are taken up rather than undone.
  const int32_t last = s.LastBar;
  for (int32_t i = first == 0 ? 0 : s.CurrentBar + 1; i <= last; i = s.CurrentBar + 1) {
    if (c.doEvents) c.doEvents();
    if (takenOver()) return;
    const int32_t wanted = i;
    bool fed = false;
    try {
      fed = FeedBar(c.data, i, s.Symbol);
    } catch (const RuntimeError& e) {
      // The working copy cannot take the bar (its files gone or held by another program): the
      // feed stops where it stands, and the user is told why.
      GiveUp(c, std::string(kFeedStoppedMessage) + e.Description(), false);
      return;
    }
    if (fed) {
      s.CurrentBar = i;
      const bool shown = RefreshCharts(c, takenOver);
      if (takenOver()) return;
      // MetaStock was closed under the feed: nobody sees the bars any more.
      if (!shown) {
        GiveUp(c, kChartAppMissingMessage, false);
        return;
      }
    }
    if (s.StopRequested) return;
    // Past the loaded bars: nothing more to feed.
    if (i < wanted) break;
    c.waiter.Delay(s.BarDelay);
    if (takenOver()) return;
  }

  c.nav.ShowIdleButtons();
  ShowStatus(c, "End of data feed... ");
  RaisePanels(c);
}

void StopSimulation(ReplayContext& c) {
  c.data.state.StopRequested = true;
  c.nav.ShowIdleButtons();
  c.setup.ShowIdle();
  c.delayList.SetDelayEnabled(true);
  RaisePanels(c);
}

void StopSimulationNow(ReplayContext& c) {
  ++c.data.state.FeedRun;
  StopSimulation(c);
}

void GotoNextDate(ReplayContext& c) {
  ReplayState& s = c.data.state;
  ShowStatus(c, "Goto Next Date Plase wait ...");
  s.CurrentBar += 1;
  FeedBar(c.data, s.CurrentBar, s.Symbol);
  RefreshCharts(c);
}

void FastForward(ReplayContext& c) {
  ReplayState& s = c.data.state;
  ShowStatus(c, "Fast Forward " + std::to_string(kFastStep) + " Dates Plase wait ...");
  s.CurrentBar = FeedBars(c.data, s.CurrentBar, s.Symbol);
  RefreshCharts(c);
}

void GotoPreviousDate(ReplayContext& c) {
  ReplayState& s = c.data.state;
  ShowStatus(c, "Goto Previous  Date Plase wait ...");
  RemoveBar(c.data, s.CurrentBar, s.Symbol);
  RefreshCharts(c);
}

void FastRewind(ReplayContext& c) {
  ReplayState& s = c.data.state;
  ShowStatus(c, "Fast Rewind " + std::to_string(kFastStep) + "  Dates Plase wait ...");
  s.CurrentBar = RemoveBars(c.data, s.CurrentBar, s.Symbol);
  RefreshCharts(c);
}

} // namespace ml
