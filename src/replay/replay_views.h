#pragma once
// What the replay control and the charting application's automation work on: the shared
// records, the platform ports, and thin views of the three windows they read and write. Every
// read goes to the window afresh; on the program's windows, a touch of a window that is not
// loaded loads it.
#include <functional>
#include <string>

#include "bardata/replay_data.h"
#include "common/ports.h"
#include "common/records.h"
#include "portfoliodb/portfolio_db.h"
#include "trading/order_views.h"
#include "trading/position_book.h"

namespace ml {

// The navigation panel: its replay buttons, its chart count and its status line.
class NavigationView : public StatusLine {
 public:
  // Play hidden; Pause, Next, Previous, First and Last shown.
  virtual void ShowRunningButtons() = 0;
  // Play shown, Pause hidden.
  virtual void ShowIdleButtons() = 0;
  // The chart count's text (txtRefresh) and its enabled state.
  virtual std::string ChartCountText() = 0;
  virtual void SetChartCountEnabled(bool enabled) = 0;
  // Sets the status line to text as it stands, also to an empty line.
  virtual void SetStatusText(const std::string& text) = 0;
  // StatusLine: text, or "Loading... Please wait." for an empty text.
  void ShowStatus(const std::string& text) override;
};

// The setup window as the replay sees it.
class SetupWindowView {
 public:
  virtual ~SetupWindowView() = default;
  // The check box that asks to empty the trade table at every start (Check1) is ticked.
  virtual bool EmptyTradeTableTicked() = 0;
  // The security list's text (Combo1).
  virtual std::string SymbolText() = 0;
  // During a replay: the folder box, the security list and the browse button disabled, the
  // strip over the folder box shown, the folder box and the browse button hidden.
  virtual void ShowRunning() = 0;
  // After a pause: start mode "Cont." selected and the start date disabled; the folder box, the
  // security list and the browse button enabled and shown; the strip hidden.
  virtual void ShowIdle() = 0;
  // The window's caption, by which the refresh brings it back to the front.
  virtual std::string Caption() = 0;
  // After a fresh start that failed: the window shown again in its place and in front, the
  // folder box, the security list and the browse button enabled and shown, the strip hidden;
  // the start mode and the start date as they were.
  virtual void ShowReady() = 0;
};

// The trading panel's delay list (Combo2): whole seconds between fed bars.
class DelayListView {
 public:
  virtual ~DelayListView() = default;
  virtual std::string DelayText() = 0;
  virtual void SetDelayText(const std::string& text) = 0;
  virtual void SetDelayEnabled(bool enabled) = 0;
};

// The state of one top-level window search: the part of a title searched for, and the first
// window found (nullptr for none). Each search overwrites both.
struct WindowSearch {
  std::string TitlePart;
  NativeWindow FoundWindow = nullptr;
};

struct ReplayContext {
  ReplayData& data; // the bars, the replay state, the setup window's bar views, dialogs
  PositionBook& book;
  PortfolioDb& db;
  Locale& locale;
  Waiter& waiter;
  ChartApp& chartApp;
  std::function<RegistryAccess&()> registry;
  SetupWindowView& setup;
  NavigationView& nav;
  DelayListView& delayList;
  TradingPanelView& tradingPanel;
  // Lets every pending window message run; empty: nothing to run.
  std::function<void()> doEvents;
  // Puts the visible panels and large number windows above every other program's windows,
  // without activating them; empty: nothing to raise.
  std::function<void()> raisePanels;
  // How long the automation waits for the charting application's Open dialog.
  int openDialogTimeoutMs = 30000;
  WindowSearch search;
  // True once the program is ending; the feed then stops at once. Empty: never.
  std::function<bool()> ending;
};

} // namespace ml
