// End to end under Wine: Pause clicked with the mouse a moment (0.3 to 0.5 seconds) after Play,
// while the continued start brings MetaStock forward, 25 times. Every Pause holds: Play comes
// back, and the working copy takes at most the one bar that the start was feeding, none after.
#include "desktop/win.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/utf16.h"
#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"

namespace {

namespace nav = ml::navigation_panel_ids;
using ml::e2e::CheckShown;
using ml::e2e::TextOf;
using ml::e2e::WaitSeconds;

constexpr int kRounds = 25;

bool Shown(HWND form, int id) { return ::IsWindowVisible(::GetDlgItem(form, id)) != FALSE; }

// A click with the mouse, as the user makes it, in the middle of the control: the button is
// held for a tenth of a second before it is let go.
void MouseClick(HWND form, int id) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(form, id), &r);
  ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  ::SendInput(1, &in, sizeof(INPUT));
  ::Sleep(100);
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &in, sizeof(INPUT));
}

bool Paused(HWND form2) { return Shown(form2, nav::kImage3) && !Shown(form2, nav::kImage4); }

} // namespace

int wmain() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ml::e2e::UseDecimalCommaWhenAsked();
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"pauseplay");
  session.Start();
  const std::string symbol = session.Symbol();

  ml::e2e::Click(session.SetupWindow(), ml::setup_window_ids::kImage3);
  HWND form2 = nullptr;
  const bool feeding = WaitSeconds(
      [&] {
        form2 = session.Form(nav::kLabel6);
        return form2 != nullptr && ::IsWindowVisible(form2) && ml::e2e::ShowsFedBar(form2, symbol);
      },
      90);
  if (!feeding) ml::e2e::Fail("Start fed no bar");
  MouseClick(form2, nav::kImage4);
  if (!WaitSeconds([&] { return Paused(form2); }, 30)) ml::e2e::Fail("the first Pause");
  ::Sleep(4000); // the bar of the refresh that the Pause met

  int held = 0;
  for (int round = 1; round <= kRounds; ++round) {
    const std::string r = " (round " + std::to_string(round) + ")";
    const int before = session.WorkingBars(symbol);
    MouseClick(form2, nav::kImage3);
    ::Sleep(300 + (round * 37) % 201);
    const std::string status = TextOf(::GetDlgItem(form2, nav::kLabel6));
    MouseClick(form2, nav::kImage4);
    const bool paused = WaitSeconds([&] { return Paused(form2); }, 3);
    const int at = session.WorkingBars(symbol);
    ::Sleep(3500); // longer than a bar's refresh and its delay
    const int after = session.WorkingBars(symbol);
    const bool ok = paused && after == at && after - before <= 1;
    held += ok;
    CheckShown(ok, "Pause after Play holds" + r + " (status at the click \"" + status +
                       "\", bars " + std::to_string(before) + " -> " + std::to_string(at) + " -> " +
                       std::to_string(after) + ")");
    if (!paused) {
      MouseClick(form2, nav::kImage4); // the feed goes on until a Pause takes effect
      WaitSeconds([&] { return Paused(form2); }, 30);
      ::Sleep(4000);
    }
  }
  std::printf("%d of %d Pause clicks held\n", held, kRounds);

  session.CloseAndReturn(form2);
  session.CloseProgram();
  return ml::e2e::Finish();
}
