#pragma once
// The base of every window of the program. A derived class overrides the typed handlers it needs
// (or HandleMessage for anything else). The object is attached to its window at WM_NCCREATE and
// detached at WM_NCDESTROY. A C++ exception thrown by a handler never leaves the window procedure:
// it is reported to the user through the Dialogs port and the message counts as handled.
#include <string>

#include "common/ports.h"
#include "desktop/win.h"

namespace ml::win {

enum class MouseButton { kLeft, kRight, kMiddle };

class Window {
 public:
  explicit Window(Dialogs& dialogs) : dialogs_(dialogs) {}
  // Destroys the window if it still exists; no handler of the derived class runs from here on.
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window (registering its class on first use); false when creation failed.
  bool Create(DWORD exStyle, const std::wstring& title, DWORD style, int x, int y, int width,
              int height, HWND parent = nullptr, HMENU menuOrId = nullptr);
  // Destroys the window now (WM_DESTROY and WM_NCDESTROY run); nothing when none exists.
  void Destroy();

  HWND hwnd() const { return hwnd_; }
  bool IsCreated() const { return hwnd_ != nullptr; }
  Dialogs& dialogs() const { return dialogs_; }

  // The window object attached to wnd, or nullptr.
  static Window* FromHandle(HWND wnd);
  // Whether wnd is a window made by this class (of any derived kind).
  static bool IsProgramWindow(HWND wnd);

 protected:
  // The class name of this kind of window; every kind shares the one procedure.
  virtual const wchar_t* ClassName() const { return L"MarketloomWindow"; }
  // Class styles and background of the class when it is registered.
  virtual UINT ClassStyle() const { return CS_DBLCLKS; }
  virtual HBRUSH ClassBackground() const { return reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1); }

  // Every message; the default sends the common ones to the typed handlers below and the rest
  // (and those a handler leaves unhandled) to DefWindowProc.
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
    return ::DefWindowProcW(hwnd_, msg, wp, lp);
  }

  // Typed handlers. Those returning bool answer "handled"; unhandled messages go on to
  // DefWindowProc.
  virtual void OnCreate() {}
  virtual void OnDestroy() {}
  // WM_CLOSE: false keeps the window open.
  virtual bool OnClose() { return true; }
  virtual bool OnCommand(int id, int code, HWND control) { return false; }
  virtual bool OnNotify(const NMHDR& header, LRESULT& result) { return false; }
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& item) { return false; }
  // WM_PAINT, between BeginPaint and EndPaint.
  virtual void OnPaint(HDC dc, const RECT& dirty) {}
  virtual void OnSize(int width, int height) {}
  virtual bool OnMouseDown(MouseButton button, int x, int y) { return false; }
  virtual bool OnMouseUp(MouseButton button, int x, int y) { return false; }
  virtual bool OnMouseMove(int x, int y) { return false; }
  virtual bool OnDoubleClick(MouseButton button, int x, int y) { return false; }
  virtual bool OnKeyDown(UINT virtualKey) { return false; }
  virtual bool OnKeyUp(UINT virtualKey) { return false; }
  virtual bool OnTimer(UINT_PTR id) { return false; }

  // Tells the user about an exception that a handler let out.
  void ReportException(const std::exception* e);

 private:
  static LRESULT CALLBACK Procedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  bool RegisterClassOnce();

  Dialogs& dialogs_;
  HWND hwnd_ = nullptr;
};

} // namespace ml::win
