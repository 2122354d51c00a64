// End to end under Wine: the whole program as a user runs it. Writes a sample data folder,
// registers the stand-in charting application, starts Marketloom.exe, presses Start on the setup
// window, lets bars feed, buys one contract on the trading panel, pauses and closes the program;
// then checks the trade row in the database, the working copy against the data folder, and the
// saved settings. With --shots FOLDER it saves screen pictures (.bmp) at each stage.
#include "desktop/win.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bardata/bar_reader.h"
#include "common/utf16.h"
#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "portfoliodb/portfolio_db.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace {

using ml::Narrow;
using ml::e2e::Click;
using ml::e2e::Fail;
using ml::e2e::GetSetting;
using ml::e2e::Shot;
using ml::e2e::TextOf;

void Check(bool ok, const std::string& what) { ml::e2e::CheckShown(ok, what); }

bool WaitFor(const std::function<bool()>& done, int seconds) {
  return ml::e2e::WaitSeconds(done, seconds);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::wstring shots;
  int holdSeconds = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::wstring(argv[i]) == L"--shots") shots = argv[i + 1];
    if (std::wstring(argv[i]) == L"--hold") holdSeconds = _wtoi(argv[i + 1]);
  }
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"main");
  const std::filesystem::path& data = session.Data();
  const std::filesystem::path db = session.Database();
  session.Start();
  HWND form1 = session.SetupWindow();
  const std::string symbol = session.Symbol();
  Check(!symbol.empty(), "the security list names a security (" + symbol + ")");
  Check(TextOf(::GetDlgItem(form1, ml::setup_window_ids::kText3)) == Narrow(data.wstring()),
        "the data folder box holds the saved data folder");
  Shot(shots, L"1-setup");

  // Start: the stand-in is started (the program waits 10 seconds for it), the working copy built,
  // and the bars feed.
  Click(form1, ml::setup_window_ids::kImage3);
  HWND form2 = nullptr;
  std::string status;
  const bool feeding = WaitFor(
      [&] {
        form2 = session.Form(ml::navigation_panel_ids::kLabel6);
        if (form2 == nullptr) return false;
        status = TextOf(::GetDlgItem(form2, ml::navigation_panel_ids::kLabel6));
        return status.find("[" + symbol + "]") != std::string::npos &&
               status.find("Date:") != std::string::npos;
      },
      90);
  Check(feeding, "the status line shows a fed bar: " + status);
  if (!feeding) Fail("no bar was fed");
  Shot(shots, L"2-replay");

  // Long one contract at the current bar.
  HWND form3 = session.Form(ml::trading_panel_ids::kImgLong);
  Check(form3 != nullptr && ::IsWindowVisible(form3), "the trading panel is shown");
  Click(form3, ml::trading_panel_ids::kImgLong);
  std::string info;
  const bool ordered = WaitFor(
      [&] {
        info = TextOf(::GetDlgItem(form3, ml::trading_panel_ids::kLblinfo));
        return info.find("[0]") == std::string::npos && info.find('[') != std::string::npos;
      },
      15);
  Check(ordered, "the money in use shows the order: " + info);
  const std::string position = TextOf(::GetDlgItem(form3, ml::trading_panel_ids::kLabel6));
  Check(position.find("L=1 ") != std::string::npos,
        "the position line shows one long: " + position);

  // Two more bars, then Pause.
  const std::string before = TextOf(::GetDlgItem(form2, ml::navigation_panel_ids::kLabel6));
  int changes = 0;
  std::string last = before;
  WaitFor(
      [&] {
        const std::string now = TextOf(::GetDlgItem(form2, ml::navigation_panel_ids::kLabel6));
        if (now != last && now.find("Date:") != std::string::npos) {
          ++changes;
          last = now;
        }
        return changes >= 2;
      },
      30);
  Check(changes >= 2, "bars keep feeding after the order");
  Click(form2, ml::navigation_panel_ids::kImage4);
  Check(
      WaitFor(
          [&] { return ::IsWindowVisible(::GetDlgItem(form2, ml::navigation_panel_ids::kImage3)); },
          15),
      "Pause shows Play again");
  Shot(shots, L"3-paused");
  if (holdSeconds > 0) ::Sleep(holdSeconds * 1000);

  // Close & Return, then Close Program.
  Check(session.CloseAndReturn(form2), "Close & Return brings back the setup window");
  session.CloseProgram();
  ml::e2e::EndStandIn();

  // One trade row, a Long of the replayed security.
  {
    ml::PortfolioDb pdb;
    ml::OpenConnection(pdb.Connection, Narrow(db.wstring()), false, "");
    auto q = ml::OpenRecordset(pdb.Recordset, pdb.Connection,
                               "select Symbol, Position, LAmount From MyPortfolio");
    Check(pdb.Recordset.RecordCount() == 1, "one trade row");
    if (pdb.Recordset.RecordCount() == 1) {
      Check(pdb.Recordset.FieldText(0) == symbol && pdb.Recordset.FieldText(1) == "Long" &&
                pdb.Recordset.FieldText(2) == "1",
            "the row is a Long of 1 " + symbol);
    }
  }

  // The working copy holds the first bars of the data folder's security, up to the fed bar.
  {
    auto readAll = [&](const std::filesystem::path& folder) {
      ml::BarReader r;
      r.OpenDirectory(Narrow(folder.wstring()));
      r.OpenSecurity(symbol, 1, -1);
      r.ReadAllBars();
      std::vector<int32_t> dates = r.Dates();
      r.CloseSecurity();
      r.CloseDirectory();
      return dates;
    };
    try {
      const std::vector<int32_t> full = readAll(data);
      const std::vector<int32_t> work = readAll(data / L"Simulate");
      Check(work.size() > 250 && work.size() < full.size(),
            "the working copy holds " + std::to_string(work.size()) + " of " +
                std::to_string(full.size()) + " bars");
      Check(std::equal(work.begin(), work.end(), full.begin()),
            "the working copy is the first bars of the data");
    } catch (const std::exception& e) {
      Check(false, std::string("reading the bars: ") + e.what());
    }
  }

  Check(GetSetting(L"Symbol") == symbol, "the symbol is saved");
  Check(GetSetting(L"LastPath") == Narrow(data.wstring()), "the data folder is saved");

  return ml::e2e::Finish();
}
