// End to end under Wine: the replay's panels during a replay. Pause clicked with the mouse while a
// bar is being shown leaves the chart, the status line and the working copy on one bar. A panel
// closed from outside, as Alt+F4 (the key as the panel receives it) or WM_CLOSE (as the task list
// sends it) closes it, is that panel's Close & Return: the trading panel's leaves the navigation
// panel feeding; the navigation panel's pauses the feed, closes both panels and brings the setup
// window back, from which Close Program still ends the program. Never a replay left feeding with
// no panel to pause it.
#include "desktop/win.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "bardata/bar_reader.h"
#include "bardata/date_text.h"
#include "common/conversions.h"
#include "common/utf16.h"
#include "desktop/win_ports.h"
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
  const bool feeding = WaitSeconds(
      [&] {
        form2 = session.Form(nav::kLabel6);
        return Shown(form2) && ml::e2e::ShowsFedBar(form2, session.Symbol());
      },
      90);
  if (!feeding) ml::e2e::Fail("Start fed no bar");
  return form2;
}

// The last bar of the working copy of symbol, as the chart shows it in its caption ("Last: 2024-
// 01-05 00:00:00") and as the status line names it; both "" when it cannot be read.
struct LastBar {
  std::string chart;
  std::string status;
};
LastBar WorkingLastBar(const fs::path& data, const std::string& symbol) {
  try {
    ml::BarReader r;
    r.OpenDirectory(ml::Narrow((data / L"Simulate").wstring()));
    r.OpenSecurity(symbol, 1, -1);
    r.ReadAllBars();
    const int32_t date = r.Dates().back(), time = r.Times().back();
    const float close = r.Closes().back();
    r.CloseSecurity();
    r.CloseDirectory();
    char chart[64];
    std::snprintf(chart, sizeof chart, "Last: %04d-%02d-%02d %02d:%02d:%02d", date / 10000,
                  date / 100 % 100, date % 100, time / 10000, time / 100 % 100, time % 100);
    ml::win::Win32Locale locale;
    const ml::NumberSeparators seps = ml::UserSeparators(locale);
    return {chart, "[" + symbol + "]  Date: " + ml::DateText(date, locale) + " " +
                       ml::FormatNumber(time, ml::TimeFormat, seps) +
                       "  Close: " + ml::FormatNumber(close, ml::CloseFormat, seps)};
  } catch (const std::exception&) {
    return {};
  }
}

BOOL CALLBACK FindChart(HWND wnd, LPARAM lp) {
  auto& found = *reinterpret_cast<std::pair<std::string, std::string>*>(lp);
  const std::string title = ml::Narrow(ml::e2e::WindowText(wnd));
  if (title.rfind(found.first + " (", 0) != 0) return TRUE;
  found.second = title;
  return FALSE;
}

// The caption of the stand-in's chart window of symbol; "" when none shows.
std::string ChartCaption(const std::string& symbol) {
  std::pair<std::string, std::string> found{symbol, ""};
  if (HWND frame = ml::e2e::StandInFrame()) {
    ::EnumChildWindows(frame, &FindChart, reinterpret_cast<LPARAM>(&found));
  }
  return found.second;
}

// A press of the left mouse button on the control, as the user makes it: the panel under the
// pointer becomes the active window.
void PressWithMouse(HWND form, int id) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(form, id), &r);
  ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT press[2] = {};
  press[0].type = press[1].type = INPUT_MOUSE;
  press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(2, press, sizeof(INPUT));
}

// Pause clicked just after the working copy took a bar, while that bar's refresh waits before
// redrawing the chart: once paused, the chart, the status line and the working copy end on the
// same bar.
void PauseDuringTheRefresh(ml::e2e::ProgramSession& session, HWND form2, int round) {
  const std::string r = " (pause " + std::to_string(round) + ")";
  if (round > 1) {
    ml::e2e::Click(form2, nav::kImage3);
    CheckShown(WaitSeconds([&] { return !Shown(::GetDlgItem(form2, nav::kImage3)); }, 60),
               "Play feeds again" + r);
  }
  const std::uintmax_t bytes = WorkingBytes(session.Data());
  if (!ml::e2e::WaitFor([&] { return WorkingBytes(session.Data()) != bytes; }, 15000, 5)) {
    CheckShown(false, "the feed takes a bar" + r);
    return;
  }
  PressWithMouse(form2, nav::kImage4);
  CheckShown(WaitSeconds([&] { return Shown(::GetDlgItem(form2, nav::kImage3)); }, 60),
             "Pause shows Play" + r);
  const LastBar last = WorkingLastBar(session.Data(), session.Symbol());
  const bool chartShowsIt = ml::e2e::WaitFor(
      [&] { return ChartCaption(session.Symbol()).find(last.chart) != std::string::npos; }, 60000);
  CheckShown(chartShowsIt && !last.chart.empty(),
             "the chart ends on the working copy's last bar, " + last.chart + r + ": " +
                 ChartCaption(session.Symbol()));
  const bool statusNamesIt = ml::e2e::WaitFor([&] { return Status(form2) == last.status; }, 60000);
  CheckShown(statusNamesIt,
             "the status line names that bar: " + Status(form2) + " / " + last.status + r);
}

// Alt+F4 as the window receives it from the keyboard while it is active.
void AltF4(HWND wnd) {
  constexpr LPARAM kAltDown = 1 | (0x3E << 16) | (1 << 29);
  ::PostMessageW(wnd, WM_SYSKEYDOWN, VK_F4, kAltDown);
}

// The setup window back and still, both panels gone, and the working copy taking no further bar
// (while the feed would have fed two).
void CheckReturned(ml::e2e::ProgramSession& session, const std::string& how) {
  CheckShown(WaitSeconds([&] { return Shown(session.SetupWindow()); }, 60),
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

  // Pause during the refresh of a bar, again and again.
  HWND form2 = StartFeed(session);
  for (int round = 1; round <= 4; ++round) PauseDuringTheRefresh(session, form2, round);
  ml::e2e::Click(form2, nav::kImage3);

  // Alt+F4 on the trading panel: its own Close & Return; the navigation panel goes on feeding.
  HWND form3 = session.Form(ml::trading_panel_ids::kImgLong);
  CheckShown(Shown(form3), "the trading panel shows during the replay");
  AltF4(form3);
  CheckShown(WaitSeconds([&] { return !Shown(session.Form(ml::trading_panel_ids::kImgLong)); }, 60),
             "Alt+F4 closes the trading panel");
  const std::string before = Status(form2);
  CheckShown(WaitSeconds([&] { return Shown(form2) && Status(form2) != before; }, 60),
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

  session.CloseProgram();
  return ml::e2e::Finish();
}
