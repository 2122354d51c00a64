// Marketloom.exe: creates the program's state and, while any window of the program is open, runs
// the message loop until a window posts the quit message; with no window it ends at once.
#include "desktop/win.h"

#include <commctrl.h>
#include <objbase.h>

namespace ml {

// The program-wide state (records, database, windows), one per run; created here and passed by
// reference to whatever needs it.
struct Program {};

} // namespace ml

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
    ml::Program program;
    (void)program;
    if (AnyWindowOpen()) {
      MSG msg;
      BOOL got;
      while ((got = ::GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1) break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      if (got != -1) exitCode = static_cast<int>(msg.wParam);
    }
  }

  if (SUCCEEDED(com)) ::CoUninitialize();
  return exitCode;
}
