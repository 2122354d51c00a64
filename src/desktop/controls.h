#pragma once
// A child control of a form as the program's code reads and writes it: text, enabled and visible
// states, the value of a check box, option button or scroll bar, and the list of a combo box.
// Changing a value the way a user would tells the form, as the user's change would: setting the
// text of an edit box notifies EN_CHANGE (the control does so itself), setting a list index
// notifies CBN_SELCHANGE, setting the value of a check box or option button notifies BN_CLICKED,
// setting a scroll bar's value sends WM_HSCROLL with SB_THUMBPOSITION.
#include <string>

#include "desktop/win.h"

namespace ml::win {

class Control {
 public:
  Control() = default;
  explicit Control(HWND wnd) : hwnd_(wnd) {}

  HWND hwnd() const { return hwnd_; }
  void Attach(HWND wnd) { hwnd_ = wnd; }
  int Id() const { return ::GetDlgCtrlID(hwnd_); }

  std::string Text() const;
  void SetText(const std::string& text);
  bool Enabled() const { return ::IsWindowEnabled(hwnd_) != FALSE; }
  void SetEnabled(bool on) { ::EnableWindow(hwnd_, on ? TRUE : FALSE); }
  bool Visible() const { return (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
  void SetVisible(bool on) { ::ShowWindow(hwnd_, on ? SW_SHOWNA : SW_HIDE); }

  // Check box (0 unchecked, 1 checked, 2 grey), option button (0, 1), scroll bar (its position).
  int Value() const;
  void SetValue(int value);

  // Combo box or list box: entries and the selected entry (-1 for none).
  void Clear();
  void AddItem(const std::string& text);
  int ListCount() const;
  std::string List(int index) const;
  int ListIndex() const;
  void SetListIndex(int index);

 private:
  bool IsClass(const wchar_t* name) const;
  void Notify(WORD code) const;

  HWND hwnd_ = nullptr;
};

// Moves a horizontal scroll bar for a WM_HSCROLL (wp) it sent, since a Win32 scroll bar leaves
// that to its owner: a line is 1, a page 10, the ends are minimum and maximum, the thumb where it
// was dragged; the new position, kept within minimum and maximum, is written back to the bar.
// False for the end of a scroll, which moves nothing.
bool ApplyScroll(HWND bar, WPARAM wp, int minimum, int maximum);

} // namespace ml::win
