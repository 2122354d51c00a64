// A hidden window and a message loop; ended by the test script through the prefix's wineserver.
// Its command line, when given, names a file it creates once its window exists: from then on the
// prefix's desktop stands, and tests that start may create windows.
#include "desktop/win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"MarketloomDesktopKeeper";
  RegisterClassW(&wc);
  if (!CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, instance,
                       nullptr)) {
    return 1;
  }
  if (commandLine != nullptr && *commandLine != L'\0') {
    CloseHandle(CreateFileW(commandLine, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
