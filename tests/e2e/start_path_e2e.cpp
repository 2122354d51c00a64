// End to end under Wine: the way from Start to the first fed bar, as a user walks it with
// mistakes. Starts refused for a money box without money and failed for MetaStock missing, each
// leaving the last replay's trades in the table and followed by the corrected start (the second by
// Play, which then starts afresh); trades kept over Pause and Play; then a second data folder
// chosen in the setup window, whose own Simulate folder takes the working copy while the first
// folder's stays as it was.
#include "desktop/win.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "common/utf16.h"
#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "replay/chart_automation.h"
#include "replay/replay_control.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace {

namespace fs = std::filesystem;
namespace setup_ids = ml::setup_window_ids;
namespace nav_ids = ml::navigation_panel_ids;
using ml::Narrow;
using ml::e2e::Click;
using ml::e2e::Fail;
using ml::e2e::Shot;
using ml::e2e::TextOf;
using ml::e2e::WaitMessageBox;

void Check(bool ok, const std::string& what) { ml::e2e::CheckShown(ok, what); }

bool WaitFor(const std::function<bool()>& done, int seconds) {
  return ml::e2e::WaitSeconds(done, seconds);
}

constexpr wchar_t kFilePaths[] = L"Software\\Equis\\Common\\9.0\\File Paths";

void SetProgramPath(const std::wstring& folder) {
  HKEY k = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kFilePaths, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                        nullptr) == ERROR_SUCCESS) {
    ::RegSetValueExW(k, L"ProgramPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                     static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(k);
  }
}

// Waits for the program's message box, checks that its text begins with expected, and presses
// OK.
void ExpectMessage(DWORD pid, const std::string& expected, int seconds) {
  HWND box = WaitMessageBox(pid, seconds);
  if (box == nullptr) {
    Check(false, "a message box beginning \"" + expected + "\"");
    return;
  }
  const std::string text = TextOf(::GetDlgItem(box, 0xFFFF));
  Check(text.rfind(expected, 0) == 0, "the message: " + text);
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 60);
}

bool Shown(HWND form, int id) { return ::IsWindowVisible(::GetDlgItem(form, id)) != FALSE; }
bool Usable(HWND form, int id) {
  return Shown(form, id) && ::IsWindowEnabled(::GetDlgItem(form, id));
}

void SetText(HWND form, int id, const std::string& text) {
  ::SendMessageW(::GetDlgItem(form, id), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(ml::Widen(text).c_str()));
}

// The status line shows a fed bar of symbol; false when none shows within the seconds.
bool WaitFedBar(HWND nav, const std::string& symbol, int seconds) {
  return WaitFor([&] { return ml::e2e::ShowsFedBar(nav, symbol); }, seconds);
}

// Waits until count more bars have been shown on the status line.
bool WaitBars(HWND nav, int count, int seconds) {
  std::string last = TextOf(::GetDlgItem(nav, nav_ids::kLabel6));
  int changes = 0;
  return WaitFor(
      [&] {
        const std::string now = TextOf(::GetDlgItem(nav, nav_ids::kLabel6));
        if (now != last && now.find("Date:") != std::string::npos) {
          ++changes;
          last = now;
        }
        return changes >= count;
      },
      seconds);
}

void Pause(HWND nav) {
  Click(nav, nav_ids::kImage4);
  Check(WaitFor([&] { return Shown(nav, nav_ids::kImage3); }, 60), "Pause shows Play again");
}

// The trades of an earlier replay, in a database made before the program starts.
constexpr int kOldTrades = 2;

// Every file of a folder (not its subfolders) with its bytes.
std::map<std::wstring, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::wstring, std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().wstring()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::wstring shots;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::wstring(argv[i]) == L"--shots") shots = argv[i + 1];
  }
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"startpath");
  const fs::path& first = session.Data();
  const fs::path second = first.parent_path() / L"Second";
  if (ml::e2e::RunToEnd(
          L"\"" + session.Paths().mkdata + L"\" \"" + second.wstring() + L"\" --seed 11", 60000) !=
      0) {
    Fail("mkdata for the second folder");
  }
  // MetaStock registered in a folder where it is not.
  const fs::path nowhere = first.parent_path() / L"Nowhere";
  fs::create_directories(nowhere);
  SetProgramPath(nowhere.wstring() + L"\\");
  session.WriteOldTrades(kOldTrades);
  session.Start();
  const DWORD pid = session.Pid();
  HWND form1 = session.SetupWindow();
  const std::string symbol = session.Symbol();

  // 1. A portfolio that is no number: refused, the window stays, no panel shows.
  const std::string portfolio = TextOf(::GetDlgItem(form1, setup_ids::kTxtInitPorfolio));
  SetText(form1, setup_ids::kTxtInitPorfolio, "abc");
  Click(form1, setup_ids::kImage3);
  ExpectMessage(pid, "The initial portfolio (\"Portfolio\") must be a number", 15);
  Check(::IsWindowVisible(form1) && Usable(form1, setup_ids::kText3),
        "after the refusal the setup window is shown and usable");
  Check(session.Form(nav_ids::kLabel6) == nullptr ||
            !::IsWindowVisible(session.Form(nav_ids::kLabel6)),
        "after the refusal no navigation panel shows");
  SetText(form1, setup_ids::kTxtInitPorfolio, portfolio);

  // 2. MetaStock missing: told; the setup window comes back usable, the panels idle.
  Click(form1, setup_ids::kImage3);
  ExpectMessage(pid, ml::kChartNotOpenedMessage, 90);
  HWND nav = session.Form(nav_ids::kLabel6);
  Check(WaitFor([&] { return ::IsWindowVisible(form1) != FALSE; }, 60),
        "after MetaStock missing the setup window is back");
  // Until it has slid back in, the failed start is still putting the windows back, and a Play
  // clicked meanwhile is not taken.
  ml::e2e::WaitStill(form1, 15);
  Check(Usable(form1, setup_ids::kText3) && Usable(form1, setup_ids::kCombo1) &&
            !Shown(form1, setup_ids::kLabel6),
        "its folder box and security list are usable");
  Check(nav != nullptr && ::IsWindowVisible(nav) && Shown(nav, nav_ids::kImage3) &&
            !Shown(nav, nav_ids::kImage4),
        "the navigation panel is idle: Play shown, Pause hidden");
  Check(nav != nullptr && TextOf(::GetDlgItem(nav, nav_ids::kLabel6)) != "End of data feed... ",
        "the status line does not tell of a data end");
  Check(session.TradeRows() == kOldTrades,
        "the trades of the last replay stay after the failed start");
  Shot(shots, L"1-metastock-missing");
  if (nav == nullptr) Fail("no navigation panel");

  // The user mends MetaStock's registration and presses Play: a whole fresh start.
  ml::e2e::RunToEnd(L"\"" + session.Paths().standIn + L"\" /register", 30000);
  Click(nav, nav_ids::kImage3);
  Check(WaitFedBar(nav, symbol, 120), "Play after the failed start feeds bars");
  Check(fs::exists(first / L"Simulate" / L"MASTER"), "the working copy was built");
  Shot(shots, L"2-fed");

  // 3. Long, Pause: one trade row; Play keeps it.
  HWND form3 = session.Form(ml::trading_panel_ids::kImgLong);
  if (form3 == nullptr) Fail("no trading panel");
  Click(form3, ml::trading_panel_ids::kImgLong);
  WaitBars(nav, 1, 30);
  Pause(nav);
  Check(session.TradeRows() == 1, "one trade row after Long and Pause");
  Click(nav, nav_ids::kImage3);
  Check(WaitBars(nav, 2, 30), "Play feeds on");
  Check(session.TradeRows() == 1, "Play after Pause keeps the trade row");
  Pause(nav);

  // 4. Close & Return, choose the second folder, Start: its own Simulate takes the working copy.
  Check(session.CloseAndReturn(nav), "Close & Return brings back the setup window");
  const auto firstCopy = FolderFiles(first / L"Simulate");
  SetText(form1, setup_ids::kText3, Narrow(second.wstring()));
  ::PostMessageW(::GetDlgItem(form1, setup_ids::kText3), WM_CHAR, 13, 0);
  std::string symbol2;
  Check(WaitFor(
            [&] {
              symbol2 = TextOf(::GetDlgItem(form1, setup_ids::kCombo1));
              return !symbol2.empty() && fs::exists(second / L"MASTER");
            },
            15),
        "the second folder's securities are listed");
  Click(form1, setup_ids::kImage3);
  Check(WaitFor([&] { return fs::exists(second / L"Simulate" / L"MASTER"); }, 120),
        "the second folder's Simulate holds the working copy");
  // The panel's status line may still tell of a bar of the replay before: two more are this
  // start's.
  nav = session.Form(nav_ids::kLabel6);
  Check(nav != nullptr && WaitBars(nav, 2, 90) && WaitFedBar(nav, symbol2, 1),
        "Start on the second folder feeds bars");
  Check(FolderFiles(first / L"Simulate") == firstCopy,
        "the first folder's working copy is as it was");
  Check(session.TradeRows() == 0, "the fresh start began a new trade table");
  Shot(shots, L"3-second-folder");
  if (nav != nullptr) Pause(nav);

  if (nav != nullptr) Click(nav, nav_ids::kImage5);
  Check(WaitFor([&] { return ::IsWindowVisible(form1) != FALSE; }, 60),
        "Close & Return brings back the setup window");
  ml::e2e::WaitStill(form1, 15);
  session.CloseProgram();
  return ml::e2e::Finish();
}
