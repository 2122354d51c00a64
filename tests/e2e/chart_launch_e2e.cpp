// End to end under Wine: MetaStock started by the program, many times in a row. Each round starts
// the program afresh right after the last run has ended, and MetaStock with it (closed as a user
// closes it, or ended with the run's job), presses Start (which must start MetaStock again) and
// waits for the first bar in the chart; every round charts, none tells that MetaStock could not
// be started.
#include "desktop/win.h"

#include <cstdio>
#include <string>

#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"

namespace {

namespace nav = ml::navigation_panel_ids;
using ml::e2e::CheckShown;
using ml::e2e::TextOf;
using ml::e2e::WaitSeconds;

constexpr int kRounds = 8;
constexpr int kBoxTextId = 0xFFFF; // the text of a message box

// Start on the setup window, then the first fed bar or a message box; "" once a bar is fed, the
// box's text otherwise.
std::string StartOnce(ml::e2e::ProgramSession& session) {
  ml::e2e::Click(session.SetupWindow(), ml::setup_window_ids::kImage3);
  std::string told = "nothing within 90 seconds";
  WaitSeconds(
      [&] {
        if (HWND box = ml::e2e::MessageBoxOf(session.Pid())) {
          told = TextOf(::GetDlgItem(box, kBoxTextId));
          return true;
        }
        HWND form2 = session.Form(nav::kLabel6);
        if (form2 == nullptr || !::IsWindowVisible(form2)) return false;
        if (!ml::e2e::ShowsFedBar(form2, session.Symbol())) return false;
        told.clear();
        return true;
      },
      90);
  return told;
}

} // namespace

int wmain() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"launch");
  for (int round = 1; round <= kRounds; ++round) {
    const std::string r = " (round " + std::to_string(round) + ")";
    session.Start(); // ends what the last run left running
    CheckShown(WaitSeconds([] { return ml::e2e::StandInFrame() == nullptr; }, 10),
               "MetaStock is not running" + r);
    const std::string told = StartOnce(session);
    CheckShown(told.empty(), "Start started MetaStock and fed a bar" + r + ": " +
                                 (told.empty() ? std::string("fed") : told));
    // The run ends, then MetaStock is closed as a user closes it, and the next run follows at once.
    if (HWND box = ml::e2e::MessageBoxOf(session.Pid())) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ml::e2e::Click(session.SetupWindow(), ml::setup_window_ids::kImage5);
    CheckShown(session.WaitEnded(60), "Close Program ends the program" + r);
    if (HWND frame = round % 2 == 1 ? ml::e2e::StandInFrame() : nullptr) {
      ::PostMessageW(frame, WM_CLOSE, 0, 0);
      if (!WaitSeconds([] { return ml::e2e::StandInFrame() == nullptr; }, 30)) {
        ml::e2e::EndStandIn();
      }
    }
  }
  return ml::e2e::Finish();
}
