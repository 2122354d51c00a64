// End to end under Wine: the navigation panel closed while it still slides in after Start, by its
// Close & Return, by Alt+F4 and by WM_CLOSE. Each close calls the start off: nothing reaches the
// charting application, the working copy is not built, the trades of the last replay stay, no
// panel is left behind (not even hidden), and the setup window is back, usable, for the next Start,
// which then replays with the panel at its place.
#include "desktop/win.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace {

namespace fs = std::filesystem;
namespace nav_ids = ml::navigation_panel_ids;
namespace setup_ids = ml::setup_window_ids;
using ml::e2e::CheckShown;
using ml::e2e::Click;
using ml::e2e::Fail;
using ml::e2e::WaitSeconds;

constexpr int kOldTrades = 3;

// The names of the working folder's files (the start-up makes the folder, empty).
std::set<std::wstring> WorkingFiles(const fs::path& data) {
  std::set<std::wstring> names;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(data / L"Simulate", ec)) {
    names.insert(e.path().wstring());
  }
  return names;
}

bool Shown(HWND wnd) { return wnd != nullptr && ::IsWindowVisible(wnd) != FALSE; }
bool Usable(HWND form, int id) {
  HWND control = ::GetDlgItem(form, id);
  return Shown(control) && ::IsWindowEnabled(control);
}

int TopOf(HWND wnd) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  return r.top;
}

// The navigation panel's stored top in pixels (twips at 96 DPI); -1 when none is stored.
int StoredNavTop() {
  const std::string twips = ml::e2e::GetSetting(L"NavTop");
  try {
    return std::stoi(twips) / 15;
  } catch (const std::exception&) {
    return -1;
  }
}

// Alt+F4 as the window receives it from the keyboard while it is active.
void AltF4(HWND wnd) {
  constexpr LPARAM kAltDown = 1 | (0x3E << 16) | (1 << 29);
  ::PostMessageW(wnd, WM_SYSKEYDOWN, VK_F4, kAltDown);
}

struct Way {
  const char* name;
  std::function<void(HWND)> close;
};

// Start, then the close as soon as the panel slides, while it is still well below its place.
void CloseDuringTheSlide(ml::e2e::ProgramSession& session, const Way& way) {
  const std::string w = std::string(" (") + way.name + ")";
  const int place = StoredNavTop();
  const std::string navTop = ml::e2e::GetSetting(L"NavTop");
  const auto working = WorkingFiles(session.Data());
  Click(session.SetupWindow(), setup_ids::kImage3);
  HWND nav = nullptr;
  const bool showing = ml::e2e::WaitFor(
      [&] {
        nav = session.Form(nav_ids::kLabel6);
        return Shown(nav) && TopOf(nav) > place + 20;
      },
      30000, 2);
  if (!showing) Fail("Start shows no navigation panel" + w);
  const int top = TopOf(nav);
  way.close(nav);
  CheckShown(place > 0 && top > place + 20, "the close comes while the panel slides in: at " +
                                                std::to_string(top) + ", its place " +
                                                std::to_string(place) + w);

  HWND form1 = session.SetupWindow();
  CheckShown(WaitSeconds([&] { return Shown(form1); }, 60), "the setup window is back" + w);
  ml::e2e::WaitStill(form1, 15);
  // Long enough for the start, had it gone on, to have emptied the table, started the charting
  // application and built the working copy.
  ::Sleep(8000);
  CheckShown(session.Form(nav_ids::kLabel6) == nullptr, "no navigation panel is left" + w);
  CheckShown(session.Form(ml::trading_panel_ids::kImgLong) == nullptr,
             "no trading panel is left" + w);
  CheckShown(ml::e2e::StandInFrame() == nullptr, "the charting application was not started" + w);
  CheckShown(WorkingFiles(session.Data()) == working, "the working folder stays as it was" + w);
  CheckShown(session.TradeRows() == kOldTrades, "the trades of the last replay stay" + w);
  CheckShown(Shown(form1) && Usable(form1, setup_ids::kText3) &&
                 Usable(form1, setup_ids::kCombo1) && Usable(form1, setup_ids::kCommand5) &&
                 Usable(form1, setup_ids::kImage3) &&
                 !Shown(::GetDlgItem(form1, setup_ids::kLabel6)),
             "the setup window is idle, its fields usable" + w);
  CheckShown(ml::e2e::GetSetting(L"NavTop") == navTop,
             "the panel's place stays " + navTop + ": " + ml::e2e::GetSetting(L"NavTop") + w);
}

} // namespace

int wmain() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"slideclose");
  session.WriteOldTrades(kOldTrades);
  session.Start();
  const std::string symbol = session.Symbol();

  const Way ways[] = {
      {"Close & Return", [](HWND nav) { Click(nav, nav_ids::kImage5); }},
      {"Alt+F4", &AltF4},
      {"WM_CLOSE", [](HWND nav) { ::PostMessageW(nav, WM_CLOSE, 0, 0); }},
  };
  for (const Way& way : ways) CloseDuringTheSlide(session, way);

  // The next Start replays, with the panel at its place.
  const int place = StoredNavTop();
  HWND form1 = session.SetupWindow();
  Click(form1, setup_ids::kImage3);
  HWND nav = nullptr;
  const bool feeding = WaitSeconds(
      [&] {
        nav = session.Form(nav_ids::kLabel6);
        return ml::e2e::ShowsFedBar(nav, symbol);
      },
      120);
  if (!feeding) Fail("the Start after the closes fed no bar");
  // The slide stops on whole steps of 50 twips.
  CheckShown(Shown(nav) && std::abs(TopOf(nav) - place) <= 4,
             "the panel stands at its place: " + std::to_string(TopOf(nav)) + " / " +
                 std::to_string(place));
  CheckShown(session.TradeRows() == 0, "the start that went through began a new table");
  Click(nav, nav_ids::kImage4);
  CheckShown(WaitSeconds([&] { return Shown(::GetDlgItem(nav, nav_ids::kImage3)); }, 60),
             "Pause shows Play again");
  CheckShown(session.CloseAndReturn(nav), "Close & Return brings back the setup window");
  session.CloseProgram();
  return ml::e2e::Finish();
}
