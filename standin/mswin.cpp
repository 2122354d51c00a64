// MSWIN.EXE: a small stand-in for the MetaStock charting program, for machines without it. It
// answers what the trading simulator relies on: the command line "MSWIN.EXE /l /e", a main
// window titled "MetaStock", its registry facts, Alt+F E (close all charts), Alt+F O (the Open
// dialog), Alt+V R (redraw the active chart from its files) and Ctrl+Tab (next chart).
//
// "MSWIN.EXE /register" writes the registry facts and ends without showing a window; its exit
// code is 0 when every fact was written.
//
// For the tests of a charting program that misbehaves, the environment variable
// ML_STANDIN_MODE makes it: "no-open-dialog" ignore File Open (its Open dialog never shows);
// "late=MS" show its window only MS milliseconds after it was started.
#include <cstdlib>
#include <string>
#include <vector>

#include "chart_window.h"
#include "desktop/win.h"
#include "open_dialog.h"
#include "registration.h"
#include "text.h"

namespace standin {
namespace {

constexpr const wchar_t* kFrameClass = L"MSFrameWindow";
constexpr const wchar_t* kFrameTitle = L"MetaStock";

enum Command : UINT {
  kCmdOpen = 100,
  kCmdCloseAll,
  kCmdExit,
  kCmdRedraw,
  kCmdCascade,
  kCmdTile,
  kCmdFirstChild = 1000, // the Window menu's list of charts
};

struct Frame {
  HWND window = nullptr;
  HWND client = nullptr;
  HMENU windowMenu = nullptr;
  std::wstring lastFolder; // where the Open dialog starts
};

Frame g_frame;

// The test mode of ML_STANDIN_MODE: "" for none.
std::wstring TestMode() {
  wchar_t mode[64] = {};
  const DWORD n = GetEnvironmentVariableW(L"ML_STANDIN_MODE", mode, 64);
  return n > 0 && n < 64 ? std::wstring(mode, n) : std::wstring();
}

HMENU BuildMenu(HMENU* windowMenu) {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kCmdOpen, L"&Open...");
  AppendMenuW(file, MF_STRING, kCmdCloseAll, L"Clos&e All");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kCmdExit, L"E&xit");
  HMENU view = CreatePopupMenu();
  AppendMenuW(view, MF_STRING, kCmdRedraw, L"&Redraw");
  *windowMenu = CreatePopupMenu();
  AppendMenuW(*windowMenu, MF_STRING, kCmdCascade, L"&Cascade");
  AppendMenuW(*windowMenu, MF_STRING, kCmdTile, L"&Tile");
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(*windowMenu), L"&Window");
  return bar;
}

HWND ActiveChart() {
  return reinterpret_cast<HWND>(SendMessageW(g_frame.client, WM_MDIGETACTIVE, 0, 0));
}

void CloseAllCharts() {
  std::vector<HWND> charts;
  for (HWND w = GetWindow(g_frame.client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (IsChartWindow(w)) charts.push_back(w);
  }
  for (HWND w : charts) SendMessageW(g_frame.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  // The frame's own title again, whatever a maximised chart had put there.
  SetWindowTextW(g_frame.window, kFrameTitle);
}

void OpenSecurity() {
  OpenChoice choice;
  std::wstring start = g_frame.lastFolder.empty() ? ReadLastDataPath() : g_frame.lastFolder;
  if (!ShowOpenDialog(g_frame.window, start, &choice)) return;
  g_frame.lastFolder = choice.folder;
  if (!OpenChartWindow(g_frame.client, choice.folder, choice.security)) {
    MessageBoxW(g_frame.window, L"The chart window could not be created.", kFrameTitle,
                MB_OK | MB_ICONERROR);
  }
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_CREATE: {
        CLIENTCREATESTRUCT ccs{};
        ccs.hWindowMenu = g_frame.windowMenu;
        ccs.idFirstChild = kCmdFirstChild;
        g_frame.client = CreateWindowExW(
            WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
            WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 0, 0, window,
            nullptr, reinterpret_cast<CREATESTRUCTW*>(lParam)->hInstance, &ccs);
        return g_frame.client ? 0 : -1;
      }
      case WM_COMMAND:
        switch (LOWORD(wParam)) {
          case kCmdOpen:
            if (TestMode() != L"no-open-dialog") OpenSecurity();
            return 0;
          case kCmdCloseAll:
            CloseAllCharts();
            return 0;
          case kCmdExit:
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
          case kCmdRedraw:
            ReloadChart(ActiveChart());
            return 0;
          case kCmdCascade:
            SendMessageW(g_frame.client, WM_MDICASCADE, 0, 0);
            return 0;
          case kCmdTile:
            SendMessageW(g_frame.client, WM_MDITILE, MDITILE_VERTICAL, 0);
            return 0;
        }
        break;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
  } catch (const std::exception& e) {
    MessageBoxW(window, Widen(e.what()).c_str(), kFrameTitle, MB_OK | MB_ICONERROR);
    return 0;
  }
  return DefFrameProcW(window, g_frame.client, message, wParam, lParam);
}

// Ctrl+Tab (Ctrl+Shift+Tab backwards) makes the next chart active; the charts take turns, so as
// many presses as there are charts bring the first one back.
bool HandleNextChart(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
  if (msg.hwnd != g_frame.window && !IsChild(g_frame.window, msg.hwnd)) return false;
  HWND active = ActiveChart();
  if (active) {
    bool back = GetKeyState(VK_SHIFT) < 0;
    SendMessageW(g_frame.client, WM_MDINEXT, reinterpret_cast<WPARAM>(active), back ? 1 : 0);
  }
  return true;
}

void ReportToConsole(const std::wstring& text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!err || err == INVALID_HANDLE_VALUE || text.empty()) return;
  std::string utf8 = Narrow(L"MSWIN: " + text);
  DWORD written = 0;
  WriteFile(err, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

int Run(HINSTANCE instance, int show) {
  bool registerOnly = false;
  for (int i = 1; i < __argc; ++i) {
    if (_wcsicmp(__wargv[i], L"/register") == 0) registerOnly = true;
  }
  std::wstring errors;
  bool registered = RegisterFacts({}, OwnFolder(), &errors);
  if (registerOnly) {
    if (!registered) ReportToConsole(L"some registry facts could not be written:\n" + errors);
    return registered ? 0 : 1;
  }
  // On a normal start a fact that cannot be written (the machine hive without administrator
  // rights) is no reason not to chart.
  const std::wstring mode = TestMode();
  if (mode.rfind(L"late=", 0) == 0) Sleep(static_cast<DWORD>(_wtoi(mode.c_str() + 5)));

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = kFrameClass;
  if (!RegisterClassExW(&wc) || !RegisterChartClass(instance)) return 1;

  HMENU menu = BuildMenu(&g_frame.windowMenu);
  g_frame.window =
      CreateWindowExW(0, kFrameClass, kFrameTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                      CW_USEDEFAULT, CW_USEDEFAULT, 1000, 700, nullptr, menu, instance, nullptr);
  if (!g_frame.window) return 1;
  ShowWindow(g_frame.window, show);
  UpdateWindow(g_frame.window);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (HandleNextChart(msg)) continue;
    if (TranslateMDISysAccel(g_frame.client, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

} // namespace
} // namespace standin

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  return standin::Run(instance, show);
}
