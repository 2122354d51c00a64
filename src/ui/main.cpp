// Marketloom.exe: creates the program with the Win32 platform services, loads and shows the setup
// window (whose load step is the start-up) and, while any window of the program is open, runs the
// message loop until a window posts the quit message (Close Program); with no window it ends at
// once.
#include "desktop/win.h"

#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "desktop/adv_registry.h"
#include "desktop/dialog_keys.h"
#include "desktop/message_wait.h"
#include "desktop/win_chart_app.h"
#include "desktop/win_ports.h"
#include "ui/program.h"
#include "ui/setup_window.h"

namespace {

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

bool AnyWindowOpen() {
  int count = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&count));
  return count > 0;
}

int RunMessageLoop(ml::Program& program) {
  MSG msg;
  BOOL got;
  while ((got = ::GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    if (got == -1) return 1;
    ml::win::DispatchInput(msg);
    // Here no handler of any form is running: forms unloaded meanwhile can go.
    program.forms.CollectGarbage();
  }
  return static_cast<int>(msg.wParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_BAR_CLASSES;
  ::InitCommonControlsEx(&icc);
  // The shell's folder chooser and the common dialogs want a single-threaded apartment.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  int exitCode = 0;
  {
    ml::win::Win32Dialogs dialogs;
    ml::win::Win32Locale locale;
    ml::win::RegistrySettingsStore settings;
    ml::win::Win32Waiter waiter;
    ml::win::Win32ChartApp chartApp;
    std::unique_ptr<ml::win::ADVRegistry> registry;
    ml::Program program(
        ml::Platform{locale, dialogs, settings, waiter, chartApp, [&]() -> ml::RegistryAccess& {
                       if (!registry) {
                         registry = std::make_unique<ml::win::ADVRegistry>(dialogs);
                       }
                       return *registry;
                     }});
    try {
      // The setup window's load step is the program's start-up; then it slides into view.
      program.forms.Get<ml::Form1>().ShowAndSlideIn();
    } catch (const std::exception& e) {
      dialogs.ShowMessage(std::string("Marketloom cannot start:\n\n") + e.what(),
                          ml::mb::kOkOnly | ml::mb::kCritical);
    }
    if (AnyWindowOpen()) exitCode = RunMessageLoop(program);
  }

  if (SUCCEEDED(com)) ::CoUninitialize();
  return exitCode;
}
