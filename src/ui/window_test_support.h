#pragma once
// For window tests: a Program's platform made of fakes (fixed locale, recorded message boxes,
// settings in a map, waits that do not sleep, a recording charting application, no registry), the
// width of a label's text as the label draws it, the focus followed, and keys pressed as the
// program's message loops take them.
#include "desktop/win.h"

#include <string>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/controls.h"
#include "desktop/dialog_keys.h"
#include "desktop/handles.h"
#include "ui/navigation_panel.h"
#include "ui/program.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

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

// Follows the keyboard focus that this thread gives its windows (a CBT hook of the thread): the
// program's moves of the focus are seen even while another program's window takes the
// foreground, and with it the focus, away (window tests run side by side on one desktop).
class FocusTracker {
 public:
  FocusTracker() {
    current_ = this;
    hook_ = ::SetWindowsHookExW(WH_CBT, &FocusTracker::Hook, nullptr, ::GetCurrentThreadId());
  }
  ~FocusTracker() {
    ::UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  FocusTracker(const FocusTracker&) = delete;
  FocusTracker& operator=(const FocusTracker&) = delete;

  // Gives control the focus.
  void Focus(HWND control) {
    last_ = control;
    ::SetFocus(control);
  }
  // The window that got the focus last (the edit part of a combo box, say).
  HWND Last() const { return last_; }
  // The control of window that got the focus last (the combo box, not its edit part).
  HWND Control(HWND window) const {
    HWND c = last_;
    while (c != nullptr && ::GetParent(c) != window) c = ::GetParent(c);
    return c;
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
    // A window's own focus comes with its activation, which may come along with a control's
    // focus (and after it is announced): only controls count.
    HWND to = reinterpret_cast<HWND>(wp);
    if (code == HCBT_SETFOCUS && to != nullptr && ::GetAncestor(to, GA_ROOT) != to &&
        current_ != nullptr) {
      current_->last_ = to;
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
  }
  static inline FocusTracker* current_ = nullptr;
  HHOOK hook_ = nullptr;
  HWND last_ = nullptr;
};

// A key pressed on target (with Shift held, or not), handed to the dispatch of every message
// loop of the program (win::DispatchInput) as the loop would take it from the queue, and the
// characters it types dispatched the same way. Nothing else of the queue runs meanwhile, so that
// another program taking the foreground cannot move the focus in between.
inline void PressKey(HWND target, UINT key, bool shift = false) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
  MSG msg{target, WM_KEYDOWN, key, 1, static_cast<DWORD>(::GetMessageTime()), {}};
  win::DispatchInput(msg);
  while (::PeekMessageW(&msg, target, WM_CHAR, WM_CHAR, PM_REMOVE)) win::DispatchInput(msg);
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
}

// Unloads the setup window, without ending the program, and the two panels, and frees them, for
// a next start-up in the test.
inline void UnloadSetupAndPanels(Program& program) {
  if (Form1* f = program.forms.IfLoaded<Form1>()) f->EndProgram = nullptr;
  program.forms.Unload<Form1>();
  program.forms.Unload<Form2>();
  program.forms.Unload<Form3>();
  program.forms.CollectGarbage();
}

} // namespace ml::test
