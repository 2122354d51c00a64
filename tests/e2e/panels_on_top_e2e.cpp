// End to end under Wine: the panels stay above MetaStock. Every step, Play, Pause and the data
// end bring MetaStock to the front; after each, the navigation panel and the trading panel must
// stand above MetaStock's frame, in the window order and on the screen, and the focus must not
// have been taken from MetaStock. Clicks Previous and Next during a feed, Pause, then Previous,
// Next and Play after it, and Play once more at the data end.
// With --shots FOLDER it saves a screen picture (.bmp) after each click.
#include "desktop/win.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "desktop/skinned_panel.h"
#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace {

namespace nav = ml::navigation_panel_ids;
using ml::e2e::CheckShown;
using ml::e2e::Click;
using ml::e2e::TextOf;
using ml::e2e::WaitSeconds;

std::wstring g_shots;

int ZIndex(HWND wnd) {
  const std::vector<HWND> all = ml::e2e::TopLevelWindows();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == wnd) return static_cast<int>(i);
  }
  return -1;
}

// Whether the screen shows the navigation panel's status strip at its right end (the strip's
// colour, whatever the panel's opacity does to it), rather than what lies behind the panel.
bool StripOnScreen(HWND form2) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(form2, nav::kLabel6), &r);
  HDC screen = ::GetDC(nullptr);
  const COLORREF seen = ::GetPixel(screen, r.right - 3, r.top + 2);
  ::ReleaseDC(nullptr, screen);
  const COLORREF strip = ml::win::SkinnedPanel::kStripColour;
  auto alike = [](int a, int b) { return std::abs(a - b) <= 24; };
  return alike(GetRValue(seen), GetRValue(strip)) && alike(GetGValue(seen), GetGValue(strip)) &&
         alike(GetBValue(seen), GetBValue(strip));
}

// After an action: both panels shown and above MetaStock's frame, and the strip on the screen.
void CheckOnTop(ml::e2e::ProgramSession& session, HWND form2, const std::string& after) {
  ::Sleep(1500); // MetaStock's own answer to its activation comes after the click's
  HWND form3 = session.Form(ml::trading_panel_ids::kImgLong);
  HWND frame = ml::e2e::StandInFrame();
  if (!CheckShown(frame != nullptr, "MetaStock runs (" + after + ")")) return;
  const int zFrame = ZIndex(frame);
  CheckShown(::IsWindowVisible(form2) && ZIndex(form2) < zFrame,
             "the navigation panel stands above MetaStock after " + after);
  CheckShown(form3 != nullptr && ::IsWindowVisible(form3) && ZIndex(form3) < zFrame,
             "the trading panel stands above MetaStock after " + after);
  HDC screen = ::GetDC(nullptr);
  RECT strip{};
  ::GetWindowRect(::GetDlgItem(form2, nav::kLabel6), &strip);
  const COLORREF seen = ::GetPixel(screen, strip.right - 3, strip.top + 2);
  ::ReleaseDC(nullptr, screen);
  // MetaStock answers its activation in its own time: the panels may stand behind it for a
  // moment, until they are put back on top.
  CheckShown(ml::e2e::WaitFor([&] { return StripOnScreen(form2); }, 3000, 100),
             "the navigation panel shows on the screen after " + after + " (" +
                 std::to_string(seen) + ")");
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  ::GetGUIThreadInfo(0, &gui);
  CheckShown(gui.hwndActive == nullptr || ml::e2e::ProcessOf(gui.hwndActive) != session.Pid() ||
                 gui.hwndActive == form2,
             "no panel took the focus after " + after);
  std::wstring name = ml::Widen(after);
  for (wchar_t& c : name) {
    if (c == L' ') c = L'-';
  }
  ml::e2e::Shot(g_shots, name);
}

std::string Status(HWND form2) { return TextOf(::GetDlgItem(form2, nav::kLabel6)); }

// A click with the mouse, as the user makes it: the panel under the pointer becomes active.
void MouseClick(HWND form, int id) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(form, id), &r);
  ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ::Sleep(50);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(2, in, sizeof(INPUT));
}

// Clicks a button and waits for the status line to show another bar (the step's refresh); false
// when it did not.
bool Step(HWND form2, int id) {
  const std::string before = Status(form2);
  MouseClick(form2, id);
  return WaitSeconds(
      [&] {
        const std::string now = Status(form2);
        return now != before && now.find("Date:") != std::string::npos;
      },
      10);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::wstring(argv[i]) == L"--shots") g_shots = argv[i + 1];
  }
  if (const wchar_t* env = _wgetenv(L"ML_E2E_SHOTS")) g_shots = env;
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"ontop");
  session.Start();
  const std::string symbol = session.Symbol();

  Click(session.SetupWindow(), ml::setup_window_ids::kImage3);
  HWND form2 = nullptr;
  const bool feeding = WaitSeconds(
      [&] {
        form2 = session.Form(nav::kLabel6);
        return form2 != nullptr && ::IsWindowVisible(form2) && ml::e2e::ShowsFedBar(form2, symbol);
      },
      90);
  if (!feeding) ml::e2e::Fail("Start fed no bar");
  CheckOnTop(session, form2, "a fed bar");

  // During the feed.
  for (int i = 1; i <= 3; ++i) {
    Step(form2, nav::kImage2);
    CheckOnTop(session, form2, "Previous " + std::to_string(i) + " during the feed");
  }
  Step(form2, nav::kImage1);
  CheckOnTop(session, form2, "Next during the feed");
  ::Sleep(4000);
  CheckOnTop(session, form2, "the feed after Next");

  // After the feed.
  MouseClick(form2, nav::kImage4);
  WaitSeconds([&] { return ::IsWindowVisible(::GetDlgItem(form2, nav::kImage3)) != FALSE; }, 60);
  CheckOnTop(session, form2, "Pause");
  for (int i = 1; i <= 3; ++i) {
    Step(form2, nav::kImage2);
    CheckOnTop(session, form2, "Previous " + std::to_string(i) + " after the feed");
  }
  Step(form2, nav::kImage1);
  CheckOnTop(session, form2, "Next after the feed");

  // Play to the data end: Last until the last bar, then Play feeds nothing and ends.
  for (int i = 0; i < 30 && Step(form2, nav::kImage7); ++i) {
  }
  MouseClick(form2, nav::kImage3);
  WaitSeconds([&] { return Status(form2) == "End of data feed... "; }, 60);
  CheckOnTop(session, form2, "Play at the data end");

  session.CloseAndReturn(form2);
  session.CloseProgram();
  return ml::e2e::Finish();
}
