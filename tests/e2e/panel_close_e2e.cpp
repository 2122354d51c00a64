// End to end under Wine: a replay panel closed from outside during a replay, as Alt+F4 (the key as
// the panel receives it) or WM_CLOSE (as the task list sends it) closes it, is that panel's Close &
// Return. The trading panel's leaves the navigation panel feeding; the navigation panel's pauses
// the feed, closes both panels and brings the setup window back, from which Close Program still
// ends the program. Never a replay left feeding with no panel to pause it.
#include "desktop/win.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace {

namespace fs = std::filesystem;
namespace nav = ml::navigation_panel_ids;
using ml::e2e::CheckShown;
using ml::e2e::WaitSeconds;

// The bytes of the working folder's files: they grow with every fed bar.
std::uintmax_t WorkingBytes(const fs::path& data) {
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / L"Simulate", ec)) {
    if (e.is_regular_file(ec)) bytes += e.file_size(ec);
  }
  return bytes;
}

std::string Status(HWND form2) { return ml::e2e::TextOf(::GetDlgItem(form2, nav::kLabel6)); }

bool Shown(HWND wnd) { return wnd != nullptr && ::IsWindowVisible(wnd); }

// Start on the setup window, then the first fed bar; the navigation panel.
HWND StartFeed(ml::e2e::ProgramSession& session) {
  ml::e2e::Click(session.SetupWindow(), ml::setup_window_ids::kImage3);
  HWND form2 = nullptr;
  const std::string bar = "[" + session.Symbol() + "]";
  const bool feeding = WaitSeconds(
      [&] {
        form2 = session.Form(nav::kLabel6);
        return Shown(form2) && Status(form2).find(bar) != std::string::npos &&
               Status(form2).find("Date:") != std::string::npos;
      },
      90);
  if (!feeding) ml::e2e::Fail("Start fed no bar");
  return form2;
}

// Alt+F4 as the window receives it from the keyboard while it is active.
void AltF4(HWND wnd) {
  constexpr LPARAM kAltDown = 1 | (0x3E << 16) | (1 << 29);
  ::PostMessageW(wnd, WM_SYSKEYDOWN, VK_F4, kAltDown);
}

// The setup window back and still, both panels gone, and the working copy taking no further bar
// (while the feed would have fed two).
void CheckReturned(ml::e2e::ProgramSession& session, const std::string& how) {
  CheckShown(WaitSeconds([&] { return Shown(session.SetupWindow()); }, 15),
             how + " brings the setup window back");
  ml::e2e::WaitStill(session.SetupWindow(), 15);
  CheckShown(!Shown(session.Form(nav::kLabel6)), how + " closes the navigation panel");
  CheckShown(!Shown(session.Form(ml::trading_panel_ids::kImgLong)),
             how + " closes the trading panel");
  const std::uintmax_t bytes = WorkingBytes(session.Data());
  const bool fed = ml::e2e::WaitFor([&] { return WorkingBytes(session.Data()) != bytes; }, 5000);
  CheckShown(!fed, how + ": no bar is fed afterwards");
}

} // namespace

int wmain() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"panelclose");
  session.Start();

  // Alt+F4 on the trading panel: its own Close & Return; the navigation panel goes on feeding.
  HWND form2 = StartFeed(session);
  HWND form3 = session.Form(ml::trading_panel_ids::kImgLong);
  CheckShown(Shown(form3), "the trading panel shows during the replay");
  AltF4(form3);
  CheckShown(WaitSeconds([&] { return !Shown(session.Form(ml::trading_panel_ids::kImgLong)); }, 15),
             "Alt+F4 closes the trading panel");
  const std::string before = Status(form2);
  CheckShown(WaitSeconds([&] { return Shown(form2) && Status(form2) != before; }, 15),
             "the navigation panel stays and the feed goes on");

  // WM_CLOSE on the navigation panel during the feed: its Close & Return.
  ::PostMessageW(form2, WM_CLOSE, 0, 0);
  CheckReturned(session, "WM_CLOSE on the navigation panel");

  // A new Start feeds; Alt+F4 on the navigation panel is its Close & Return as well.
  form2 = StartFeed(session);
  CheckShown(Shown(session.Form(ml::trading_panel_ids::kImgLong)),
             "Start shows the trading panel again");
  AltF4(form2);
  CheckReturned(session, "Alt+F4 on the navigation panel");

  ml::e2e::Click(session.SetupWindow(), ml::setup_window_ids::kImage5);
  CheckShown(session.WaitEnded(30), "Close Program ends the program");
  return ml::e2e::Finish();
}
