#include "desktop/dialog_keys.h"

#include "desktop/window.h"

namespace ml::win {

namespace {

// The child of root that holds wnd: the control itself, or the control around an inner part
// (the edit part of a combo box).
HWND ControlOf(HWND root, HWND wnd) {
  while (wnd != nullptr && ::GetParent(wnd) != root) wnd = ::GetParent(wnd);
  return wnd;
}

} // namespace

bool MoveFocusOnTab(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
  HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
  if (!Window::IsProgramWindow(root)) return false; // dialogs and message boxes move by themselves
  if (msg.hwnd != root) {
    MSG copy = msg;
    const LRESULT wants =
        ::SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&copy));
    if (wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
  }
  const bool back = ::GetKeyState(VK_SHIFT) < 0;
  HWND from = msg.hwnd == root ? nullptr : ControlOf(root, msg.hwnd);
  HWND to = nullptr;
  if (from != nullptr) {
    to = ::GetNextDlgTabItem(root, from, back ? TRUE : FALSE);
  } else if (HWND first = ::GetNextDlgTabItem(root, nullptr, FALSE)) {
    // From the window itself: forward to the first tab stop, back to the last (the one before
    // the first).
    to = back ? ::GetNextDlgTabItem(root, first, TRUE) : first;
  }
  if (to != nullptr && to != from) {
    ::SetFocus(to);
    if (::SendMessageW(to, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
      ::SendMessageW(to, EM_SETSEL, 0, -1);
    }
  }
  return true;
}

void DispatchInput(const MSG& msg) {
  if (MoveFocusOnTab(msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

} // namespace ml::win
