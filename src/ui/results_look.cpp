// Shows the results window with a chart of a few dozen trades, then its print preview, for a
// person to look at (screenshots): results_look [seconds] [chart list index] [styled|score].
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "portfoliodb/portfolio_db_test_support.h"
#include "ui/print_preview_window.h"
#include "ui/program.h"
#include "ui/results_window.h"
#include "ui/score_window.h"

int wmain(int argc, wchar_t** argv) {
  using namespace ml;
  // The first argument is how long the windows stay up, at least one second: "0" or a non-number
  // still gives 1, and no argument gives 5.
  const int seconds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
  const int listIndex = argc > 2 ? _wtoi(argv[2]) : 2;
  FakeLocale locale;
  FakeDialogs dialogs;
  FakeSettingsStore settings;
  FakeWaiter waiter;
  FakeChartApp chartApp;
  // The registry factory throws an invalid procedure call, so any registry use in this run fails
  // at once.
  Program program(Platform{locale, dialogs, settings, waiter, chartApp, []() -> RegistryAccess& {
                             throw RuntimeError(err::kInvalidProcedureCall, "no registry");
                           }});
  const auto dbPath = std::filesystem::temp_directory_path() / "results-look.db";
  // A file left by an earlier run is removed first, so the trade table holds only the rows
  // inserted below.
  std::filesystem::remove(dbPath);
  OpenConnection(program.Db.Connection, dbPath.string(), false, "", test::MonthFirst);

  // Forty round trips of a long position over two months of bars.
  float portfolio = 1000000;
  for (int i = 0; i < 40; ++i) {
    test::Trade open;
    // Twenty trading days a month: i = 0 gives 20050104, i = 19 gives 20050123, and i = 20 moves
    // to the next month, 20050204.
    open.date = 20050103 + (i / 20) * 100 + (i % 20) + 1;
    open.time = "10:00:00";
    open.lAmount = 5;
    open.commission = 50;
    portfolio -= 50;
    open.portfolio = portfolio;
    InsertRow(program.Db.Connection, kTradeTable, test::TradeRow(open));
    test::Trade close = open;
    close.position = "Offset Long";
    close.time = "14:30:00";
    close.lAmount = 0;
    close.lOffset = 5;
    // The sine makes gains and losses, and the i * 90 term lifts the trend: i = 10 gives
    // lround(-0.9775 * 4000 + 900) = -3010.
    close.lRealised = static_cast<float>(std::lround(std::sin(i * 0.45) * 4000 + i * 90));
    close.balancePoint = close.lRealised;
    portfolio += close.lRealised;
    close.portfolio = portfolio;
    InsertRow(program.Db.Connection, kTradeTable, test::TradeRow(close));
  }

  const std::wstring mode = argc > 3 ? argv[3] : L"";
  if (mode == L"score") {
    program.Book.Equity = 1072669;
    program.forms.Get<frmScore>().Show();
    MSG m;
    const DWORD stop = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    while (::GetTickCount() < stop) {
      while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
      ::Sleep(20);
    }
    return 0;
  }
  FrmResult& results = program.forms.Get<FrmResult>();
  results.Combo1.SetListIndex(listIndex);
  if (mode == L"styled") { // shadow, white wall, a blue series
    results.SetChartShadow(0);
    results.SetWallEffect();
    results.SetSwatchColor(0xC06030);
    results.ApplySeriesColor();
  }
  results.Move(300, 300);
  results.Show();
  const DWORD end = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  bool previewShown = false;
  MSG msg;
  while (::GetTickCount() < end) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // Fires once less than half the time is left: with 5 seconds, in the last 2500 ms before the
    // end.
    if (!previewShown && ::GetTickCount() + static_cast<DWORD>(seconds) * 500 > end) {
      results.Toolbar1_ButtonClick(3); // Preview, half way through
      previewShown = true;
    }
    ::Sleep(20);
  }
  // The fake dialogs only record their message boxes, so any message shown is printed here.
  for (const auto& box : dialogs.boxes) std::printf("message: %s\n", box.text.c_str());
  program.forms.Unload<graph2>();
  program.forms.Unload<FrmResult>();
  // The connection is released before its database file is removed.
  program.Db.Release();
  std::filesystem::remove(dbPath);
  return 0;
}
