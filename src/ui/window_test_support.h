#pragma once
// For window tests: a Program's platform made of fakes (fixed locale, recorded message boxes,
// settings in a map, waits that do not sleep, a recording charting application, no registry), the
// width of a label's text as the label draws it, and keys pressed through the program's pump.
#include "desktop/win.h"

#include <string>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/controls.h"
#include "desktop/handles.h"
#include "desktop/message_wait.h"
#include "ui/program.h"

namespace ml::test {

struct TestPlatform {
  FakeLocale locale;
  FakeDialogs dialogs;
  FakeSettingsStore settings;
  FakeWaiter waiter;
  FakeChartApp chartApp;
  Platform Make() {
    return Platform{
        locale,   dialogs,
        settings, waiter,
        chartApp, []() -> RegistryAccess& { throw RuntimeError(5, "no registry in tests"); }};
  }
};

// The width in pixels of the label's text in the label's own font.
inline int TextWidthInLabel(const win::Control& label) {
  const std::wstring text = Widen(label.Text());
  win::DeviceContext dc = win::DeviceContext::ForWindow(label.hwnd());
  win::SelectedObject font(
      dc.get(), reinterpret_cast<HGDIOBJ>(::SendMessageW(label.hwnd(), WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The control of window that holds the focus (a combo box, not its edit part).
inline HWND FocusedControl(HWND window) {
  HWND c = ::GetFocus();
  while (c != nullptr && ::GetParent(c) != window) c = ::GetParent(c);
  return c;
}

// A key pressed and released on the focused control (with Shift held, or not), run through the
// message pump of the program's waits.
inline void PressKey(UINT key, bool shift = false) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
  const HWND focus = ::GetFocus();
  ::PostMessageW(focus, WM_KEYDOWN, key, 1);
  ::PostMessageW(focus, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
  win::clsWaitableTimer().Wait(0);
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
}

} // namespace ml::test
