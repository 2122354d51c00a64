// End to end under Wine: the keys that open the security in MetaStock reach MetaStock only. A
// window of the program takes the front while the folder is typed into MetaStock's Open dialog:
// - once: MetaStock is brought back, the typing goes on there and the replay starts;
// - while MetaStock cannot be brought back (its main window hidden): the start is told as failed
//   with its message, and the windows come back ready for the next Start, which feeds again.
// No key reaches the program either way (a keyboard hook sees which process holds the front at
// each key), and the program lives on.
#include "desktop/win.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "common/utf16.h"
#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "replay/chart_automation.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"

namespace {

namespace nav = ml::navigation_panel_ids;
using ml::e2e::CheckShown;
using ml::e2e::TextOf;
using ml::e2e::WaitSeconds;

constexpr int kBoxTextId = 0xFFFF; // the text of a message box
constexpr int kOpenNameBox = 1003; // the stand-in's Open dialog: the name box

// Keys pressed while a window of the program held the front, and while one of MetaStock did.
std::atomic<DWORD> g_program{0};
std::atomic<int> g_intoProgram{0};
std::atomic<int> g_intoOthers{0};

LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN)) {
    const HWND front = ::GetForegroundWindow();
    if (front && ml::e2e::ProcessOf(front) == g_program) {
      ++g_intoProgram;
    } else {
      ++g_intoOthers;
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Watches every key from a thread of its own for as long as the driver runs.
void WatchKeys() {
  std::thread([] {
    HHOOK hook = ::SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, ::GetModuleHandleW(nullptr), 0);
    if (!hook) return;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  }).detach();
}

// MetaStock's Open dialog.
HWND OpenDialog() {
  return ml::e2e::FindTopLevel([](HWND wnd) {
    return ::IsWindowVisible(wnd) && ml::e2e::ClassOf(wnd) == L"#32770" &&
           ml::e2e::WindowText(wnd) == L"Open";
  });
}

// Presses Start and, once a few characters of the folder stand in the Open dialog's name box,
// brings the navigation panel to the front (and hides MetaStock's main window first when asked).
// The navigation panel; nullptr when the typing was never seen.
HWND StartAndTakeTheFront(ml::e2e::ProgramSession& session, bool hideMetaStock) {
  ml::e2e::Click(session.SetupWindow(), ml::setup_window_ids::kImage3);
  HWND name = nullptr;
  const bool typing = ml::e2e::WaitFor(
      [&] {
        HWND dialog = OpenDialog();
        name = dialog ? ::GetDlgItem(dialog, kOpenNameBox) : nullptr;
        return name != nullptr && ml::e2e::WindowText(name).size() >= 3;
      },
      90000, 5);
  if (!typing) return nullptr;
  if (hideMetaStock) ::ShowWindow(ml::e2e::StandInFrame(), SW_HIDE);
  HWND form2 = session.Form(nav::kLabel6);
  ::SetForegroundWindow(form2);
  std::printf("the front taken at \"%s\"\n", ml::Narrow(ml::e2e::WindowText(name)).c_str());
  return form2;
}

} // namespace

int wmain() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ml::e2e::UseDecimalCommaWhenAsked();
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"keys");
  session.Start();
  const std::string symbol = session.Symbol();
  const DWORD pid = session.Pid();
  g_program = pid;
  WatchKeys();

  // Once: MetaStock is brought back and the replay starts.
  HWND form2 = StartAndTakeTheFront(session, false);
  if (form2 == nullptr) ml::e2e::Fail("the folder was never typed into the Open dialog");
  CheckShown(WaitSeconds([&] { return ml::e2e::ShowsFedBar(form2, symbol); }, 60),
             "the replay starts after MetaStock was brought back");
  HWND box = ml::e2e::MessageBoxOf(pid);
  CheckShown(box == nullptr, "no message: " + (box ? TextOf(::GetDlgItem(box, kBoxTextId)) : ""));
  if (box) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  CheckShown(g_intoProgram == 0, "no key reached the program (" + std::to_string(g_intoProgram) +
                                     " did, " + std::to_string(g_intoOthers) +
                                     " reached MetaStock)");
  CheckShown(session.CloseAndReturn(form2), "Close & Return brings the setup window back");

  // MetaStock cannot be brought back: the start is told as failed.
  g_intoOthers = 0;
  form2 = StartAndTakeTheFront(session, true);
  if (form2 == nullptr) ml::e2e::Fail("the folder was never typed into the Open dialog again");
  box = ml::e2e::WaitMessageBox(pid, 60);
  const std::string told = box ? TextOf(::GetDlgItem(box, kBoxTextId)) : "no message";
  CheckShown(told == std::string(ml::kChartNotOpenedMessage) + ml::kChartLostFrontStep,
             "the start is told as failed: " + told);
  CheckShown(g_intoProgram == 0, "no key reached the program (" + std::to_string(g_intoProgram) +
                                     " did, " + std::to_string(g_intoOthers) +
                                     " reached MetaStock)");
  if (box) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  CheckShown(WaitSeconds([&] { return ::IsWindowVisible(session.SetupWindow()) != FALSE; }, 60),
             "the setup window comes back");
  ml::e2e::WaitStill(session.SetupWindow(), 15);
  CheckShown(!session.WaitEnded(0), "the program lives");
  CheckShown(TextOf(::GetDlgItem(form2, nav::kLabel6)) == "The replay did not start.",
             "the status line says the replay did not start");

  // Ready for the next Start, with MetaStock started afresh.
  ml::e2e::EndStandIn();
  ml::e2e::Click(session.SetupWindow(), ml::setup_window_ids::kImage3);
  CheckShown(WaitSeconds(
                 [&] {
                   form2 = session.Form(nav::kLabel6);
                   return form2 != nullptr && ::IsWindowVisible(form2) &&
                          ml::e2e::ShowsFedBar(form2, symbol);
                 },
                 90),
             "the next Start feeds");
  CheckShown(g_intoProgram == 0, "still no key reached the program");

  session.CloseAndReturn(form2);
  session.CloseProgram();
  return ml::e2e::Finish();
}
