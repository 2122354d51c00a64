#pragma once
// A child control of a form as the program's code reads and writes it: text, enabled and visible
// states, the value of a check box, option button or scroll bar, and the list of a combo box.
// Changing a value the way a user would tells the form, as the user's change would: setting the
// text of an edit box notifies EN_CHANGE (the control does so itself), setting a list index
// notifies CBN_SELCHANGE, setting the value of a check box or option button notifies BN_CLICKED,
// setting a scroll bar's value sends WM_HSCROLL with SB_THUMBPOSITION.
#include <functional>
#include <span>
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

// A rectangle of a window's client area, in pixels.
struct ControlPlace {
  int x = 0, y = 0, width = 0, height = 0;
};

// One child control of a window.
struct ControlSpec {
  const wchar_t* className = nullptr;
  const wchar_t* text = L"";
  DWORD style = 0; // WS_CHILD is added
  DWORD exStyle = 0;
  ControlPlace place;
  int id = 0;
  // The member that holds the control; nullptr for one the window never touches again (a
  // caption).
  Control* control = nullptr;
  // The control's font (WM_SETFONT, without a redraw); nullptr keeps the control's own.
  HFONT font = nullptr;
};

// Creates the controls of specs as children of parent, in the order of specs (the first lies on
// top of the others), and attaches each to its member. When one cannot be created, failed runs
// (typically to throw the window's error); when it returns, or there is none, the member is left
// without a window and the next control is created.
void CreateControls(HWND parent, std::span<const ControlSpec> specs,
                    const std::function<void()>& failed = {});

// How far a line and a page move a scroll bar.
struct ScrollSteps {
  int line = 1;
  int page = 10;
};

// Moves a scroll bar for a WM_HSCROLL or WM_VSCROLL (wp) it sent, since a Win32 scroll bar leaves
// that to its owner: a line is steps.line, a page steps.page, the ends are minimum and maximum,
// the thumb where it was dragged (the position in wp); the new position, kept within minimum and
// maximum, is written back to the bar. False for the end of a scroll, which moves nothing.
bool ApplyScroll(HWND bar, WPARAM wp, int minimum, int maximum, ScrollSteps steps = {});

} // namespace ml::win
