#include "desktop/dialog_keys.h"

#include <commctrl.h>

#include <cwctype>
#include <string>
#include <vector>

#include "desktop/window.h"

namespace ml::win {

namespace {

// The child of root that holds wnd: the control itself, or the control around an inner part
// (the edit part of a combo box).
HWND ControlOf(HWND root, HWND wnd) {
  while (wnd != nullptr && ::GetParent(wnd) != root) wnd = ::GetParent(wnd);
  return wnd;
}

constexpr wchar_t kCancelButton[] = L"MarketloomCancelButton";

// Whether the focused control wnd takes the key of msg itself (a dropped-down list its Escape),
// asked as a dialog asks it; also names further kinds of keys that count (DLGC_WANTTAB for Tab).
bool TakesKey(HWND wnd, const MSG& msg, LRESULT also = 0) {
  MSG copy = msg;
  const LRESULT wants =
      ::SendMessageW(wnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&copy));
  return (wants & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | also)) != 0;
}

// The upper-case character that text underlines ("&Save As": S), or 0; "&&" is an ampersand.
wchar_t UnderlinedOf(const std::wstring& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'&') continue;
    if (text[i + 1] == L'&') {
      ++i;
      continue;
    }
    return static_cast<wchar_t>(std::towupper(text[i + 1]));
  }
  return 0;
}

// A button that an Alt key reaches: a push button (item -1), or a toolbar's command button by its
// index and command id.
struct KeyTarget {
  HWND control = nullptr;
  int item = -1;
  int command = 0;
};

struct TargetSearch {
  wchar_t key = 0;
  std::vector<KeyTarget> found;
};

void AddToolbarTargets(HWND toolbar, TargetSearch& search) {
  const int count = static_cast<int>(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TBBUTTON button{};
    if (!::SendMessageW(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button))) continue;
    if ((button.fsStyle & BTNS_SEP) || !(button.fsState & TBSTATE_ENABLED) ||
        (button.fsState & TBSTATE_HIDDEN)) {
      continue;
    }
    const LRESULT length = ::SendMessageW(toolbar, TB_GETBUTTONTEXTW, button.idCommand, 0);
    if (length <= 0) continue;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(toolbar, TB_GETBUTTONTEXTW, button.idCommand,
                   reinterpret_cast<LPARAM>(text.data()));
    if (UnderlinedOf(text.c_str()) == search.key) {
      search.found.push_back({toolbar, i, button.idCommand});
    }
  }
}

BOOL CALLBACK AddTargets(HWND wnd, LPARAM param) {
  auto& search = *reinterpret_cast<TargetSearch*>(param);
  if (!::IsWindowVisible(wnd) || !::IsWindowEnabled(wnd)) return TRUE;
  wchar_t cls[32] = {};
  ::GetClassNameW(wnd, cls, 32);
  if (::lstrcmpiW(cls, TOOLBARCLASSNAMEW) == 0) {
    AddToolbarTargets(wnd, search);
  } else if (::lstrcmpiW(cls, L"Button") == 0) {
    const LONG_PTR type = ::GetWindowLongPtrW(wnd, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return TRUE;
    const int length = ::GetWindowTextLengthW(wnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(wnd, text.data(), length + 1);
    if (UnderlinedOf(text.c_str()) == search.key) search.found.push_back({wnd});
  }
  return TRUE;
}

void Press(const KeyTarget& t) {
  if (t.item < 0) {
    ::SendMessageW(t.control, BM_CLICK, 0, 0);
  } else {
    ::SendMessageW(::GetParent(t.control), WM_COMMAND, MAKEWPARAM(t.command, BN_CLICKED),
                   reinterpret_cast<LPARAM>(t.control));
  }
}

void Focus(const KeyTarget& t) {
  ::SetFocus(t.control);
  if (t.item >= 0) ::SendMessageW(t.control, TB_SETHOTITEM, t.item, 0);
}

bool HasFocus(const KeyTarget& t) {
  if (::GetFocus() != t.control) return false;
  return t.item < 0 || ::SendMessageW(t.control, TB_GETHOTITEM, 0, 0) == t.item;
}

} // namespace

bool PressMnemonic(const MSG& msg) {
  if (msg.message != WM_SYSCHAR) return false;
  HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
  if (!Window::IsProgramWindow(root)) return false;
  TargetSearch search;
  search.key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(msg.wParam)));
  if (!std::iswalnum(search.key)) return false;
  ::EnumChildWindows(root, AddTargets, reinterpret_cast<LPARAM>(&search));
  const std::vector<KeyTarget>& found = search.found;
  if (found.empty()) return false;
  if (found.size() == 1) {
    Press(found[0]);
    return true;
  }
  size_t next = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    if (HasFocus(found[i])) next = (i + 1) % found.size();
  }
  Focus(found[next]);
  return true;
}

void SetCancelButton(HWND window, HWND button) { ::SetPropW(window, kCancelButton, button); }

bool PressCancelOnEscape(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
  HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
  if (!Window::IsProgramWindow(root)) return false;
  HWND button = static_cast<HWND>(::GetPropW(root, kCancelButton));
  if (button == nullptr || !::IsWindow(button)) return false;
  if (msg.hwnd != root && TakesKey(msg.hwnd, msg)) return false;
  if (!::IsWindowEnabled(button) || !::IsWindowVisible(button)) return true;
  ::SendMessageW(button, BM_CLICK, 0, 0);
  return true;
}

bool MoveFocusOnTab(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
  HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
  if (!Window::IsProgramWindow(root)) return false; // dialogs and message boxes move by themselves
  if (msg.hwnd != root && TakesKey(msg.hwnd, msg, DLGC_WANTTAB)) return false;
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
  if (MoveFocusOnTab(msg) || PressMnemonic(msg) || PressCancelOnEscape(msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

} // namespace ml::win
