// End to end under Wine: Portfolio.db held by another program while Marketloom starts. While it
// is still held, Start names the file and the reason and nothing starts; once it is free, Start
// opens it again, bars feed, and a Long is stored. Taken again while the program has it open,
// Start names it before anything moves, and the Long stays.
#include "desktop/win.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/utf16.h"
#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "portfoliodb/portfolio_db.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace {

namespace nav_ids = ml::navigation_panel_ids;
namespace setup_ids = ml::setup_window_ids;
using ml::Narrow;
using ml::e2e::CheckShown;
using ml::e2e::Click;
using ml::e2e::Fail;
using ml::e2e::Shot;
using ml::e2e::TextOf;
using ml::e2e::WaitMessageBox;
using ml::e2e::WaitSeconds;

// The database file held as another program holds it: an exclusive transaction on a connection
// of this process, until the connection is closed.
class HeldFile {
 public:
  explicit HeldFile(const std::filesystem::path& file) {
    ml::OpenConnection(db_.Connection, Narrow(file.wstring()), false, "");
    auto begun = ml::OpenRecordset(db_.Recordset, db_.Connection, "BEGIN EXCLUSIVE");
  }

 private:
  ml::PortfolioDb db_;
};

int LongRows(const std::filesystem::path& db) {
  ml::PortfolioDb pdb;
  ml::OpenConnection(pdb.Connection, Narrow(db.wstring()), false, "");
  auto q = ml::OpenRecordset(pdb.Recordset, pdb.Connection,
                             "select count(*) from MyPortfolio where Position = 'Long'");
  return static_cast<int>(pdb.Recordset.Field(0).AsNumber());
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::wstring shots;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::wstring(argv[i]) == L"--shots") shots = argv[i + 1];
  }
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"dbheld");
  const std::filesystem::path db = session.Database();
  std::optional<HeldFile> held;
  held.emplace(db);
  session.Start();
  const DWORD pid = session.Pid();
  HWND form1 = session.SetupWindow();
  const std::string symbol = session.Symbol();

  // Still held at Start: the file and the reason are told, and nothing starts.
  Click(form1, setup_ids::kImage3);
  HWND box = WaitMessageBox(pid, 60);
  if (box == nullptr) Fail("no message at a Start with the database held");
  const std::string text = TextOf(::GetDlgItem(box, 0xFFFF));
  CheckShown(text == "The portfolio database " + Narrow(db.wstring()) +
                         " cannot be opened: database is locked",
             "the message names the file and the reason: " + text);
  Shot(shots, L"1-held");
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitSeconds([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 60);
  HWND nav = session.Form(nav_ids::kLabel6);
  CheckShown(::IsWindowVisible(form1) && (nav == nullptr || !::IsWindowVisible(nav)),
             "the setup window stays and no panel shows");

  // Free again: Start feeds, and a Long is stored.
  held.reset();
  Click(form1, setup_ids::kImage3);
  const bool feeding = WaitSeconds(
      [&] {
        nav = session.Form(nav_ids::kLabel6);
        return ml::e2e::ShowsFedBar(nav, symbol);
      },
      120);
  if (!feeding) Fail("Start fed no bar once the database was free");
  HWND form3 = session.Form(ml::trading_panel_ids::kImgLong);
  if (form3 == nullptr) Fail("no trading panel");
  Click(form3, ml::trading_panel_ids::kImgLong);
  CheckShown(WaitSeconds([&] { return LongRows(db) == 1; }, 60), "the Long is stored");
  Shot(shots, L"2-long");

  Click(nav, nav_ids::kImage4);
  CheckShown(
      WaitSeconds([&] { return ::IsWindowVisible(::GetDlgItem(nav, nav_ids::kImage3)) != FALSE; },
                  60),
      "Pause shows Play again");
  CheckShown(session.CloseAndReturn(nav), "Close & Return brings back the setup window");

  // Taken again while the program has it open: Start tries the emptying of the trade table
  // before anything moves, names the file and the reason, and the Long stays.
  held.emplace(db);
  RECT before{};
  ::GetWindowRect(form1, &before);
  Click(form1, setup_ids::kImage3);
  box = WaitMessageBox(pid, 60);
  if (box == nullptr) Fail("no message at a Start with the database taken since start-up");
  const std::string taken = TextOf(::GetDlgItem(box, 0xFFFF));
  CheckShown(taken == "The trades of the last replay could not be deleted from " +
                          Narrow(db.wstring()) + ": database is locked",
             "the message names the file and the reason: " + taken);
  RECT now{};
  ::GetWindowRect(form1, &now);
  nav = session.Form(nav_ids::kLabel6);
  HWND trading = session.Form(ml::trading_panel_ids::kImgLong);
  CheckShown(::IsWindowVisible(form1) && ::EqualRect(&before, &now) &&
                 (nav == nullptr || !::IsWindowVisible(nav)) &&
                 (trading == nullptr || !::IsWindowVisible(trading)),
             "nothing has slid: the setup window stands alone where it was");
  Shot(shots, L"3-taken");
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitSeconds([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 60);
  held.reset();
  ::GetWindowRect(form1, &now);
  nav = session.Form(nav_ids::kLabel6);
  CheckShown(::IsWindowVisible(form1) && ::EqualRect(&before, &now) &&
                 ::IsWindowEnabled(::GetDlgItem(form1, setup_ids::kText3)) &&
                 ::IsWindowEnabled(::GetDlgItem(form1, setup_ids::kCombo1)) &&
                 (nav == nullptr || !::IsWindowVisible(nav)),
             "the setup window stays alone and usable");
  CheckShown(LongRows(db) == 1, "the Long of the last replay stays");

  session.CloseProgram();
  ml::e2e::EndStandIn();
  CheckShown(LongRows(db) == 1, "one Long row after the program ended");
  return ml::e2e::Finish();
}
