/*
 * Wraps a child window handle so code can read and write its text, check state, scroll position
 * and list entries, choosing the message set by asking the window's class name on each call. Each
 * setter first compares with the current value, then sends the parent the same WM_COMMAND or
 * WM_HSCROLL a user's change would, so the parent's handlers run once for each real change.
 * CreateControls builds child windows from a table of specs and attaches each handle to its
 * Control member. ApplyScroll turns a scroll bar's own scroll message into a clamped new position,
 * because the bar does not move itself.
 */
#include "desktop/controls.h"

#include <commctrl.h>

#include <algorithm>

#include "common/utf16.h"

namespace ml::win {

// Compares the class name without regard to case, so "ScrollBar" matches the registered
// "SCROLLBAR"; the 64-character buffer holds every class name this file asks about.
bool Control::IsClass(const wchar_t* name) const {
  wchar_t cls[64] = {};
  ::GetClassNameW(hwnd_, cls, 64);
  return ::lstrcmpiW(cls, name) == 0;
}

// A control changed by code tells its parent, so that the form's handler runs as for a user's
// change; the program's start-up and replay rely on those handlers.
void Control::Notify(WORD code) const {
  // The wParam carries the control's id in the low word and the notification code in the high
  // word, the same shape a control sends on its own; a control without a parent notifies nobody.
  HWND parent = ::GetParent(hwnd_);
  if (parent != nullptr) {
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(Id(), code), reinterpret_cast<LPARAM>(hwnd_));
  }
}

std::string Control::Text() const {
  // Reads the length first and sizes the buffer one larger for the terminator; the buffer is then
  // cut to the count actually copied, and a failed read (0) gives an empty string.
  const int n = ::GetWindowTextLengthW(hwnd_);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd_, buf.data(), n + 1);
  buf.resize(static_cast<size_t>(got > 0 ? got : 0));
  return Narrow(buf);
}

void Control::SetText(const std::string& text) {
  if (Text() == text) return; // an unchanged text fires no change, as for a user
  ::SetWindowTextW(hwnd_, Widen(text).c_str());
}

// Picks the query by class: a scroll bar's position, a trackbar's position, and otherwise the
// button check state (BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE as 0, 1, 2).
int Control::Value() const {
  if (IsClass(L"ScrollBar")) return ::GetScrollPos(hwnd_, SB_CTL);
  if (IsClass(TRACKBAR_CLASSW)) return static_cast<int>(::SendMessageW(hwnd_, TBM_GETPOS, 0, 0));
  return static_cast<int>(::SendMessageW(hwnd_, BM_GETCHECK, 0, 0));
}

void Control::SetValue(int value) {
  // A scroll bar moves with SetScrollPos and redraws, and its parent then gets WM_HSCROLL with
  // SB_THUMBPOSITION and the value in the high word, the shape ApplyScroll reads, so one handler
  // serves both the user and code.
  if (IsClass(L"ScrollBar")) {
    if (::GetScrollPos(hwnd_, SB_CTL) == value) return;
    ::SetScrollPos(hwnd_, SB_CTL, value, TRUE);
    HWND parent = ::GetParent(hwnd_);
    if (parent != nullptr) {
      ::SendMessageW(parent, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, value),
                     reinterpret_cast<LPARAM>(hwnd_));
    }
    return;
  }
  // Every other class goes through BM_SETCHECK followed by BN_CLICKED; an unchanged state returns
  // early so no click is reported.
  if (Value() == value) return;
  ::SendMessageW(hwnd_, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  Notify(BN_CLICKED);
}

// Only the ListBox class gets list box messages; every other class is sent the combo box form.
void Control::Clear() {
  ::SendMessageW(hwnd_, IsClass(L"ListBox") ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
}

void Control::AddItem(const std::string& text) {
  const std::wstring w = Widen(text);
  ::SendMessageW(hwnd_, IsClass(L"ListBox") ? LB_ADDSTRING : CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(w.c_str()));
}

int Control::ListCount() const {
  return static_cast<int>(
      ::SendMessageW(hwnd_, IsClass(L"ListBox") ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
}

std::string Control::List(int index) const {
  const bool list = IsClass(L"ListBox");
  const LRESULT n = ::SendMessageW(hwnd_, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, index, 0);
  // Both length messages return a negative error value for an index out of range, which becomes an
  // empty string here.
  if (n < 0) return {};
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  ::SendMessageW(hwnd_, list ? LB_GETTEXT : CB_GETLBTEXT, index,
                 reinterpret_cast<LPARAM>(buf.data()));
  // The length excludes the terminator, so the buffer is cut back to exactly n characters before
  // narrowing.
  buf.resize(static_cast<size_t>(n));
  return Narrow(buf);
}

int Control::ListIndex() const {
  return static_cast<int>(
      ::SendMessageW(hwnd_, IsClass(L"ListBox") ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
}

void Control::SetListIndex(int index) {
  const bool list = IsClass(L"ListBox");
  ::SendMessageW(hwnd_, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // No compare is made first, so the change notification is sent on every call, even when the
  // index is unchanged or is -1.
  Notify(list ? LBN_SELCHANGE : CBN_SELCHANGE);
}

void CreateControls(HWND parent, std::span<const ControlSpec> specs,
                    const std::function<void()>& failed) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  for (const ControlSpec& spec : specs) {
    const ControlPlace& at = spec.place;
    // WS_CHILD is always added to the spec's style, and the id travels in the menu-handle
    // argument, which is how a child window receives its control id.
    HWND wnd = ::CreateWindowExW(spec.exStyle, spec.className, spec.text, WS_CHILD | spec.style,
                                 at.x, at.y, at.width, at.height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance,
                                 nullptr);
    // If the handler throws, the later specs are never created; if it returns, or there is no
    // handler, the member below is attached to the null handle.
    if (wnd == nullptr && failed) failed();
    if (wnd != nullptr && spec.font != nullptr) {
      ::SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(spec.font), FALSE);
    }
    if (spec.control != nullptr) spec.control->Attach(wnd);
  }
}

bool ApplyScroll(HWND bar, WPARAM wp, int minimum, int maximum, ScrollSteps steps) {
  int pos = ::GetScrollPos(bar, SB_CTL);
  // The request code is in the low word; for example, starting at 3 with a line of 5, SB_LINELEFT
  // gives -2, which the clamp writes as the minimum.
  switch (LOWORD(wp)) {
    case SB_LINELEFT:
      pos -= steps.line;
      break;
    case SB_LINERIGHT:
      pos += steps.line;
      break;
    case SB_PAGELEFT:
      pos -= steps.page;
      break;
    case SB_PAGERIGHT:
      pos += steps.page;
      break;
    case SB_LEFT:
      pos = minimum;
      break;
    case SB_RIGHT:
      pos = maximum;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The thumb position arrives as 16 bits; the cast through short makes 0xFFFF become -1,
      // which the clamp raises to the minimum.
      pos = static_cast<short>(HIWORD(wp));
      break;
    default:
      return false; // SB_ENDSCROLL
  }
  ::SetScrollPos(bar, SB_CTL, std::clamp(pos, minimum, maximum), TRUE);
  return true;
}

} // namespace ml::win
