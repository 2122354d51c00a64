#pragma once
// For window tests: a Program's platform made of fakes (fixed locale, recorded message boxes,
// settings in a map, waits that do not sleep, a recording charting application, no registry), and
// the width of a label's text as the label draws it.
#include "desktop/win.h"

#include <string>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/controls.h"
#include "desktop/handles.h"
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

} // namespace ml::test
