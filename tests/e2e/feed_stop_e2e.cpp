// End to end under Wine: a running feed can always be stopped. Close & Return during the feed
// pauses it (the working copy takes no further bar and no panel comes back); MetaStock closed
// during the feed stops it with the message that Play gives for that case; then Pause and Play,
// pressed again and again while MetaStock is closed (also while its message is open), each get
// their answer and never start a replay inside another, and Close & Return still brings the
// setup window back, from which a new Start feeds again.
#include "desktop/win.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "replay/replay_control.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace {

namespace nav = ml::navigation_panel_ids;
using ml::e2e::CheckShown;
using ml::e2e::Click;
using ml::e2e::MessageBoxOf;
using ml::e2e::TextOf;
using ml::e2e::WaitSeconds;

// How many message boxes of the program are shown.
int BoxCount(DWORD pid) {
  int n = 0;
  for (HWND wnd : ml::e2e::TopLevelWindows()) {
    n += ml::e2e::ProcessOf(wnd) == pid && ::IsWindowVisible(wnd) &&
         ml::e2e::ClassOf(wnd) == L"#32770";
  }
  return n;
}

// The text of a message box: its static text control.
std::string BoxText(HWND box) {
  std::string all;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (ml::e2e::ClassOf(child) == L"Static") all += TextOf(child);
  }
  return all;
}

bool Shown(HWND form, int id) { return ::IsWindowVisible(::GetDlgItem(form, id)) != FALSE; }

// Start on the setup window, then the first fed bar; the navigation panel.
HWND StartFeed(ml::e2e::ProgramSession& session, const std::string& symbol) {
  Click(session.SetupWindow(), ml::setup_window_ids::kImage3);
  HWND form2 = nullptr;
  const bool feeding = WaitSeconds(
      [&] {
        form2 = session.Form(nav::kLabel6);
        return form2 != nullptr && ::IsWindowVisible(form2) && ml::e2e::ShowsFedBar(form2, symbol);
      },
      90);
  if (!feeding) ml::e2e::Fail("Start fed no bar");
  return form2;
}

} // namespace

int wmain() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"feedstop");
  session.Start();
  const std::string symbol = session.Symbol();
  const DWORD pid = session.Pid();

  // Close & Return while the feed runs: the feed ends with it.
  HWND form2 = StartFeed(session, symbol);
  CheckShown(session.CloseAndReturn(form2),
             "Close & Return during the feed shows the setup window");
  const int closedAt = session.WorkingBars(symbol);
  ::Sleep(9000); // three bar delays
  CheckShown(session.WorkingBars(symbol) == closedAt,
             "no bar is fed after Close & Return (" + std::to_string(closedAt) + " bars)");
  HWND again = session.Form(nav::kLabel6);
  CheckShown(again == nullptr || !::IsWindowVisible(again), "the navigation panel stays closed");
  CheckShown(session.Form(ml::trading_panel_ids::kImgLong) == nullptr ||
                 !::IsWindowVisible(session.Form(ml::trading_panel_ids::kImgLong)),
             "the trading panel stays closed");

  // MetaStock closed during the feed: the feed stops and says so.
  form2 = StartFeed(session, symbol);
  HWND frame = ml::e2e::StandInFrame();
  CheckShown(frame != nullptr, "MetaStock runs");
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  if (!WaitSeconds([] { return ml::e2e::StandInFrame() == nullptr; }, 60)) ml::e2e::EndStandIn();
  HWND box = nullptr;
  WaitSeconds([&] { return (box = MessageBoxOf(pid)) != nullptr; }, 60);
  CheckShown(box != nullptr && BoxText(box) == ml::kChartAppMissingMessage,
             "the feed tells that MetaStock is gone: " + (box ? BoxText(box) : "no message"));
  if (box) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  CheckShown(
      WaitSeconds([&] { return Shown(form2, nav::kImage3) && !Shown(form2, nav::kImage4); }, 60),
      "the feed stopped: Play shown, Pause hidden");
  const int stoppedAt = session.WorkingBars(symbol);
  ::Sleep(5000);
  CheckShown(session.WorkingBars(symbol) == stoppedAt, "no bar is fed once it stopped");

  // Pause and Play, again and again, MetaStock still closed: each Play is told, each answer
  // leaves Play shown and Pause hidden.
  for (int round = 1; round <= 6; ++round) {
    const std::string r = " (round " + std::to_string(round) + ")";
    Click(form2, nav::kImage4);
    Click(form2, nav::kImage3);
    box = nullptr;
    WaitSeconds([&] { return (box = MessageBoxOf(pid)) != nullptr; }, 60);
    if (!CheckShown(box != nullptr && BoxText(box) == ml::kChartAppMissingMessage,
                    "Play without MetaStock is told" + r)) {
      break;
    }
    // A second Pause and Play while the message is open start nothing inside it.
    Click(form2, nav::kImage4);
    Click(form2, nav::kImage3);
    ::Sleep(1500);
    CheckShown(BoxCount(pid) == 1, "one message, none inside it" + r);
    for (HWND b = MessageBoxOf(pid); b != nullptr; b = MessageBoxOf(pid)) {
      ::PostMessageW(b, WM_COMMAND, IDOK, 0);
      WaitSeconds([&] { return !::IsWindow(b) || !::IsWindowVisible(b); }, 60);
      ::Sleep(300);
    }
    CheckShown(
        WaitSeconds([&] { return Shown(form2, nav::kImage3) && !Shown(form2, nav::kImage4); }, 60),
        "Play shown, Pause hidden" + r);
  }
  CheckShown(session.WorkingBars(symbol) == stoppedAt, "still no bar fed");

  // Close & Return answers, and a new Start (MetaStock started again) feeds and pauses.
  CheckShown(session.CloseAndReturn(form2), "Close & Return shows the setup window");
  form2 = StartFeed(session, symbol);
  Click(form2, nav::kImage4);
  CheckShown(WaitSeconds([&] { return Shown(form2, nav::kImage3); }, 60),
             "Pause answers after the new Start");
  CheckShown(session.CloseAndReturn(form2), "Close & Return answers after the new Start");

  session.CloseProgram();
  return ml::e2e::Finish();
}
