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

// One start call: the replay it works on, whether it starts fresh, the feed it owns once its
// checks are passed, and whether its feed loop has begun.
struct Start {
  ReplayContext& c;
  bool fresh;
  uint32_t run = 0;
  bool owns = false;
  bool feeding = false;
};

bool Ending(ReplayContext& c) { return c.ending && c.ending(); }

// Once a newer start has the feed, Close & Return has ended this one or the program ends, the
// start types and writes nothing more.
bool Superseded(const Start& st) {
  return (st.owns && st.c.data.state.FeedRun != st.run) || Ending(st.c);
}

// A fresh start that cannot go on: the user has been told why. The windows go back to where the
// user can correct the input and start again (ReplayState.FreshStartDue stays set).
void GiveUpFreshStart(ReplayContext& c) {
  c.data.state.StopRequested = true;
  c.nav.ShowIdleButtons();
  c.delayList.SetDelayEnabled(true);
  c.setup.ShowReady();
}

// Puts the windows back once the user has been told why the replay cannot go on: idle, as a
// Pause leaves them, or after a fresh start ready for the next one; a start that never reached
// its feed says so on the status line, which would otherwise keep a text of its preparing.
void PutBack(Start& st) {
  if (Superseded(st)) return; // Close & Return has put them back already
  if (!st.feeding) ShowStatus(st.c, kNotStartedStatus);
  if (st.fresh) {
    GiveUpFreshStart(st.c);
  } else {
    StopSimulation(st.c);
  }
}

// Tells the user why the replay cannot go on and puts the windows back. The message box lets
// window messages run; a Play clicked meanwhile must not start a replay inside this one.
void GiveUp(Start& st, const std::string& message) {
  Preparing telling(st.c.data.state);
  st.c.data.dialogs.ShowMessage(message, mb::kOkOnly | mb::kExclamation);
  PutBack(st);
}

// Brings the charting application to the front, and the panels back above it; false after
// telling the user it is missing and putting the windows back (GiveUp).
bool ActivateOrGiveUp(Start& st) {
  try {
    st.c.chartApp.AppActivate(st.c.data.state.ChartAppTitle);
  } catch (const RuntimeError&) {
    GiveUp(st, kChartAppMissingMessage);
    return false;
  }
  RaisePanels(st.c);
  return true;
}

std::string Digits(int32_t value) { return std::to_string(value); }

// The delay list's text as a start takes it: an empty text stands for "3".
std::optional<int16_t> StartDelay(ReplayContext& c) {
  const std::string text = c.delayList.DelayText();
  return DelayFromText(text.empty() ? "3" : text, UserSeparators(c.locale));
}

// ---- The steps of StartSimulation ----

// Clears StopRequested and checks that the start can be made: a symbol chosen and, for a fresh
// start, what CheckFreshStart asks. Then the start owns the feed: a loop that an earlier start
// left waiting ends, and until this start has built the working copy the next start of any kind
// starts fresh.
bool ClaimTheFeed(Start& st) {
  ReplayContext& c = st.c;
  ReplayState& s = c.data.state;
  s.StopRequested = false;
  if (c.setup.SymbolText().empty()) {
    c.data.dialogs.ShowMessage(kNoSymbolMessage, mb::kOkOnly | mb::kInformation);
    s.StopRequested = true;
    return false;
  }
  // Nothing has changed yet: a start the data cannot make is refused here.
  if (st.fresh && !CheckFreshStart(c)) {
    s.StopRequested = true;
    return false;
  }
  st.run = ++s.FeedRun;
  st.owns = true;
  if (st.fresh) s.FreshStartDue = true;
  return true;
}

// The running look of the panels and the setup window.
void ShowRunningLook(ReplayContext& c) {
  c.nav.ShowRunningButtons();
  c.setup.ShowRunning();
}

// BarDelay from the delay list (an empty list gets "3").
bool TakeDelay(Start& st) {
  ReplayContext& c = st.c;
  if (c.delayList.DelayText().empty()) c.delayList.SetDelayText("3");
  if (const auto delay = StartDelay(c)) {
    c.data.state.BarDelay = *delay;
    return true;
  }
  GiveUp(st, kBadDelayMessage);
  return false;
}

// A fresh start takes the working folder of the data folder chosen now, not the one of start-up.
void TakeTheWorkFolder(Start& st) {
  ReplayState& s = st.c.data.state;
  if (st.fresh) s.WorkFolder = WorkFolderFor(s.DataFolder);
}

// A fresh start begins a new book when the setup window asks for it (a continued one keeps the
// trades recorded so far). It does so only once the chart is open and the working copy built, so
// that a start that fails on the way leaves the last replay's trades as they were.
// CheckFreshStart has opened a closed database file again and tried the emptying.
bool BeginTheBook(Start& st) {
  ReplayContext& c = st.c;
  if (!st.fresh || !c.setup.EmptyTradeTableTicked()) return true;
  try {
    DeleteAll(c.db.Connection, kTradeTable);
  } catch (const RuntimeError& e) {
    GiveUp(st, TradeTableNotEmptiedMessage(c.db.Connection.Path(), e));
    return false;
  }
  return true;
}

// Finds the charting application and, for a fresh start, opens the chart (OpenChart), which
// ends at its next wait once the start is superseded.
bool OpenTheChart(Start& st) {
  ReplayContext& c = st.c;
  ReplayState& s = c.data.state;
  ShowStatus(c, "Begin ... ");
  s.ChartAppTitle = "MetaStock";
  FindWindowByTitlePart(c, s.ChartAppTitle);
  ShowStatus(c, "Activate Program ...");
  if (!st.fresh) return true;
  const std::string failure = OpenChart(c, [&st] { return Superseded(st); });
  if (Superseded(st)) return false;
  if (!failure.empty()) {
    GiveUp(st, failure);
    return false;
  }
  return true;
}

// A status text, then the charting application maximised and brought to the front.
bool BringTheChartForward(Start& st, const std::string& status) {
  ShowStatus(st.c, status);
  MaximizeMetaStock(st.c);
  return ActivateOrGiveUp(st);
}

// A fresh start rebuilds the working copy and loads the bars; first is then the first bar to feed
// when it is not the one after CurrentBar.
bool BuildTheWorkingCopy(Start& st, int32_t& first) {
  ReplayContext& c = st.c;
  ReplayState& s = c.data.state;
  if (!st.fresh) return true;
  ShowStatus(c, "Init Data... ");
  const bool built = PrepareWorkingCopy(c.data);
  if (Superseded(st)) return false;
  // PrepareWorkingCopy has told the user why it failed.
  if (!built) {
    PutBack(st);
    return false;
  }
  const int32_t current = LoadBars(c.data, s.Symbol, s.WorkFolder);
  s.CurrentBar = current == -1 ? 0 : current;
  // A working copy without bars (the start date at or before the first bar) still lacks bar 0:
  // the feed begins with it, so that the chart shows every bar up to the current one.
  if (current == -1) first = 0;
  s.LastBar = LoadBars(c.data, s.Symbol, s.DataFolder);
  if (s.CurrentBar >= 0 && s.CurrentBar <= c.data.bars.LastIndex()) {
    s.StartDateText = Digits(c.data.bars.Dates[s.CurrentBar]);
    s.StartTimeText = Digits(c.data.bars.Times[s.CurrentBar]);
  }
  return true;
}

// The feed loop, then the end of the data. Once a newer start has the feed (or Close & Return
// ended it), the loop writes nothing more.
void Feed(Start& st, int32_t first) {
  ReplayContext& c = st.c;
  ReplayState& s = c.data.state;
  st.feeding = true;
  auto takenOver = [&st] { return Superseded(st); };
  // LastBar is read once. Each bar follows the current bar as it stands after the wait, so the
  // steps clicked during a wait are taken up rather than undone.
  const int32_t last = s.LastBar;
  for (int32_t i = first == 0 ? 0 : s.CurrentBar + 1; i <= last; i = s.CurrentBar + 1) {
    if (c.doEvents) c.doEvents();
    if (takenOver()) return;
    const int32_t wanted = i;
    try {
      FeedBar(c.data, i, s.Symbol);
    } catch (const RuntimeError& e) {
      // The working copy cannot take the bar (its files gone or held by another program): the
      // feed stops where it stands, and the user is told why.
      GiveUp(st, std::string(kFeedStoppedMessage) + e.Description());
      return;
    }
    s.CurrentBar = i;
    const bool shown = RefreshCharts(c, takenOver);
    if (takenOver()) return;
    // MetaStock was closed under the feed: nobody sees the bars any more.
    if (!shown) {
      GiveUp(st, kChartAppMissingMessage);
      return;
    }
    if (s.StopRequested) return;
    // Past the loaded bars: nothing more to feed.
    if (i < wanted) break;
    c.waiter.Delay(s.BarDelay);
    if (takenOver()) return;
  }

  c.nav.ShowIdleButtons();
  // Nothing is left to feed: the windows look as after a Pause, so that the next replay can be
  // chosen and started.
  c.setup.ShowIdle();
  c.delayList.SetDelayEnabled(true);
  ShowStatus(c, "End of data feed... ");
  RaisePanels(c);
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
  if (!StartDelay(c)) {
    c.data.dialogs.ShowMessage(kBadDelayMessage, mb::kOkOnly | mb::kExclamation);
    return false;
  }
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
  // opened now, and the emptying of the trade table is tried and undone (the file may have been
  // taken since), while a start that cannot empty it still changes nothing.
  if (c.setup.EmptyTradeTableTicked()) {
    try {
      Reconnect(c.db.Connection);
    } catch (const RuntimeError& e) {
      c.data.dialogs.ShowMessage(NotOpenedMessage(c.db.Connection, e),
                                 mb::kOkOnly | mb::kExclamation);
      return false;
    }
    try {
      CheckDeleteAll(c.db.Connection, kTradeTable);
    } catch (const RuntimeError& e) {
      c.data.dialogs.ShowMessage(TradeTableNotEmptiedMessage(c.db.Connection.Path(), e),
                                 mb::kOkOnly | mb::kExclamation);
      return false;
    }
  }
  return true;
}

void StartSimulation(ReplayContext& c, const std::string& frmName) {
  ReplayState& s = c.data.state;
  // A fresh start that failed left no working copy to continue with.
  Start st{c, frmName == kFreshStartCaller || s.FreshStartDue};

  // A start inside the waits of one that is still preparing (or telling why it failed) would
  // feed a working copy that is not yet built, and nest without end; it is not made.
  if (s.Preparing) return;
  std::optional<Preparing> preparing(std::in_place, s);

  // The steps in their order; the trade table is emptied (BeginTheBook) only once the start is
  // known to go through, right before the first bar, so that a refused or failed start leaves it
  // as it was.
  if (!ClaimTheFeed(st)) return;
  ShowRunningLook(c);
  if (!TakeDelay(st)) return;
  TakeTheWorkFolder(st);
  if (!OpenTheChart(st)) return;
  if (!BringTheChartForward(st, st.fresh ? "Mode [Date]... " : "Mode [Continues]... ")) return;
  int32_t first = -1; // the first bar to feed, when not the one after CurrentBar
  if (!BuildTheWorkingCopy(st, first)) return;
  if (!BringTheChartForward(st, "Begin of data feed ... ")) return;
  if (!BeginTheBook(st)) return;
  s.FreshStartDue = false;

  preparing.reset();
  Feed(st, first);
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
  // A start that was preparing ends at its next wait, so the next start is not kept waiting.
  c.data.state.Preparing = false;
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
