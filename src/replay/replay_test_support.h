#pragma once
// Test helpers of the replay: fakes of the three windows' views and of the registry, a wait
// whose every call a test can answer, and a context over a MetaStock data folder with its
// working copy in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bardata/replay_data_test_support.h"
#include "common/ports_test_support.h"
#include "common/test_support.h"
#include "portfoliodb/portfolio_db_test_support.h"
#include "replay/replay_views.h"

namespace ml::test {

class FakeNavigation : public NavigationView {
 public:
  std::string status;
  std::vector<std::string> statuses; // every text set, in order
  bool play = true, pause = true, steps = true;
  std::string chartCount = "1";
  bool chartCountEnabled = true;
  std::vector<bool> chartCountStates;

  void ShowRunningButtons() override {
    play = false;
    pause = steps = true;
  }
  void ShowIdleButtons() override {
    play = true;
    pause = false;
  }
  std::string ChartCountText() override { return chartCount; }
  void SetChartCountEnabled(bool enabled) override {
    chartCountEnabled = enabled;
    chartCountStates.push_back(enabled);
  }
  void SetStatusText(const std::string& text) override {
    status = text;
    statuses.push_back(text);
  }
};

class FakeSetupWindow : public SetupWindowView {
 public:
  bool ticked = true;
  std::string symbol = "SET";
  std::string look = "design"; // "running", "idle" or "ready" once the replay set it
  std::string caption = "Marketloom1.0 build 20071018";

  bool EmptyTradeTableTicked() override { return ticked; }
  std::string SymbolText() override { return symbol; }
  void ShowRunning() override { look = "running"; }
  void ShowIdle() override { look = "idle"; }
  void ShowReady() override { look = "ready"; }
  std::string Caption() override { return caption; }
};

class FakeDelayList : public DelayListView {
 public:
  std::string text = "3";
  bool enabled = false;
  std::string DelayText() override { return text; }
  void SetDelayText(const std::string& t) override { text = t; }
  void SetDelayEnabled(bool on) override { enabled = on; }
};

class FakeTradingPanel : public TradingPanelView {
 public:
  std::vector<std::string> positions; // every ShowPosition's action
  std::string VolumeText() override { return "1"; }
  void SetInfoText(const std::string&) override {}
  void ShowPosition(const std::string& action) override { positions.push_back(action); }
};

// MetaStock 8 with its program in programPath: only its "File Paths" key exists, so nothing can be
// written.
inline FakeRegistry ProgramPathRegistry(const std::string& programPath) {
  const std::string filePaths = "HKEY_CURRENT_USER\\Software\\Equis\\Common\\8.0\\File Paths";
  FakeRegistry registry;
  registry.keys = {filePaths};
  registry.values[{filePaths, "ProgramPath"}] = programPath;
  return registry;
}

// FakeWaiter, and onDelay called after each wait with its milliseconds.
// MetaStock's Open dialog played on app: shown on Alt+F O (one dialog at a time: while it shows,
// the keys go to it), closed by the second Enter (the symbol's), as the chart automation types
// them.
inline void PlayOpenDialog(FakeChartApp& app) {
  auto enters = std::make_shared<int>(0);
  app.onKeys = [&app, enters](const std::string& keys) {
    if (keys == "%FO") {
      if (app.FindTopWindow("#32770", "Open") == nullptr) {
        app.Add({"Open", "#32770", true, &app.windows.front()});
      }
      *enters = 0;
    }
    if (keys == "{ENTER}" && ++*enters == 2 && app.windows.back().title == "Open") {
      app.windows.pop_back();
    }
  };
}

class HookedWaiter : public FakeWaiter {
 public:
  std::function<void(int16_t)> onDelay;
  void Delay(int16_t& milliseconds) override {
    FakeWaiter::Delay(milliseconds);
    if (onDelay) onDelay(milliseconds);
  }
};

// A replay over a data folder holding SET (40 daily bars), with the three windows' views faked
// and the wait and the charting application of the test's choice: the fakes, or the Win32 ports
// against the stand-in. WriteData writes the folder and aims the replay at SET there.
template <class WaiterT, class ChartAppT>
struct ReplayRig {
  ReplayRig(PortfolioDb& db, std::filesystem::path data, FakeRegistry metaStock,
            int openDialogTimeoutMs, std::function<void()> raisePanels = {})
      : dataDir(std::move(data)),
        registry(std::move(metaStock)),
        c{h.data,
          book,
          db,
          locale,
          waiter,
          app,
          [this]() -> RegistryAccess& { return registry; },
          setup,
          nav,
          delayList,
          panel,
          nullptr,
          std::move(raisePanels),
          openDialogTimeoutMs,
          {},
          nullptr} {}

  void WriteData() {
    WriteFolder(dataDir, {{"SET", periodicity::kDaily, kNoInterval, series}});
    std::filesystem::create_directories(workDir);
    h.state.DataFolder = dataDir.string();
    h.state.WorkFolder = workDir.string();
    h.state.Symbol = "SET";
  }

  std::filesystem::path dataDir;
  std::filesystem::path workDir = dataDir / "Simulate";
  BarSeries series = DailySeries(40);
  Harness h;
  PositionBook book;
  FakeLocale locale;
  WaiterT waiter;
  ChartAppT app;
  FakeRegistry registry;
  FakeNavigation nav;
  FakeSetupWindow setup;
  FakeDelayList delayList;
  FakeTradingPanel panel;
  ReplayContext c;
};

// The replay over the fakes, with MetaStock's main window open in the fake charting application
// and its Open dialog showing on Alt+F O; the panels' raising is logged as "raise panels".
class ReplayTest : public DbTest, protected ReplayRig<HookedWaiter, FakeChartApp> {
 protected:
  ReplayTest()
      : ReplayRig(db, dir.Path() / "Data",
                  ProgramPathRegistry("C:\\Program Files\\Equis\\MetaStock"),
                  100, // the Open dialog's wait
                  [this] { app.log.push_back("raise panels"); }) {}

  void SetUp() override {
    DbTest::SetUp();
    WriteData();
    h.state.ChartAppTitle = "MetaStock";
    h.period.text = "D";
    app.Add({"MetaStock"});
    PlayOpenDialog(app);
  }

  // A replay paused after bar current: the working copy holds bars 0 to current and the full
  // series is loaded.
  void PausedAt(int32_t current) {
    std::filesystem::remove_all(workDir);
    WriteFolder(workDir, {{"SET", periodicity::kDaily, kNoInterval, Slice(series, 0, current)}});
    h.bars = series;
    h.state.CurrentBar = current;
    h.state.LastBar = series.LastIndex();
    h.state.StopRequested = true;
  }

  BarSeries WorkingCopy() {
    return ReadSecurity(workDir.string(), "SET", periodicity::kDaily, kNoInterval);
  }
};

} // namespace ml::test
