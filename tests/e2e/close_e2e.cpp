// End to end under Wine: a close of the setup window from outside (WM_CLOSE, as Alt+F4 or the task
// list sends it) ends the whole program as Close Program does, with its shut-down run once.
// MetaStock's "OpenFileData" key is removed before the start, so the shut-down's write of the
// Smart Charts path fails with the registry class's box: one box shows that the shut-down ran,
// a second one would show that it ran twice.
#include "desktop/win.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "e2e/support/e2e_test_support.h"
#include "e2e/support/program_session.h"
#include "ui/setup_window.h"

namespace {

using ml::e2e::CheckShown;

constexpr const wchar_t* kOpenFileDataKey = L"Software\\Equis\\MetaStock Pro 9.0\\OpenFileData";
constexpr int kBoxTextId = 0xFFFF; // the text of a message box

int TwipsPerPixel() {
  HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? 1440 / dpi : 15;
}

} // namespace

int wmain() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ml::e2e::ProgramSession session(ml::e2e::BuiltPrograms(), L"close");
  ::RegDeleteKeyW(HKEY_CURRENT_USER, kOpenFileDataKey);
  session.Start();
  HWND form1 = session.SetupWindow();
  RECT r{};
  ::GetWindowRect(form1, &r);
  const std::string symbol = session.Symbol();

  ::PostMessageW(form1, WM_CLOSE, 0, 0);
  // Answer every box the shut-down shows until the process has ended (10 seconds at most).
  std::vector<std::string> boxes;
  const bool ended = ml::e2e::WaitSeconds(
      [&] {
        if (session.WaitEnded(0)) return true;
        if (HWND box = ml::e2e::MessageBoxOf(session.Pid())) {
          boxes.push_back(ml::Narrow(ml::e2e::WindowText(::GetDlgItem(box, kBoxTextId))));
          ::PostMessageW(box, WM_COMMAND, IDOK, 0);
          ml::e2e::WaitSeconds([box] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 60);
        }
        return false;
      },
      10);
  CheckShown(ended, "the program has ended within 10 seconds of WM_CLOSE on its setup window");
  std::string texts;
  for (const std::string& t : boxes) texts += " \"" + t + "\"";
  CheckShown(
      boxes.size() == 1 && boxes[0] == "Bad Key Name",
      "the shut-down ran once: one box for the missing Smart Charts key (boxes:" + texts + ")");

  // The settings of the shut-down.
  const int tpp = TwipsPerPixel();
  CheckShown(ml::e2e::GetSetting(L"Top") == std::to_string(r.top * tpp) &&
                 ml::e2e::GetSetting(L"Left") == std::to_string(r.left * tpp),
             "Top and Left hold the setup window's position (" + ml::e2e::GetSetting(L"Top") +
                 ", " + ml::e2e::GetSetting(L"Left") + ")");
  CheckShown(ml::e2e::GetSetting(L"Symbol") == symbol, "Symbol holds the listed security");
  CheckShown(ml::e2e::GetSetting(L"SelectDate") != "<missing>", "SelectDate is stored");
  return ml::e2e::Finish();
}
