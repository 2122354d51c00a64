/*
 * Binds each Window object to its HWND through one window procedure shared by every kind. Create
 * registers the class on first use and passes the object as the creation parameter; Procedure
 * stores it in GWLP_USERDATA at WM_NCCREATE and clears it at WM_NCDESTROY. HandleMessage spreads
 * the common messages over the virtual handlers. Every handler runs inside Procedure's try block,
 * so an exception becomes a message box through the Dialogs port and the message returns 0.
 */
#include "desktop/window.h"

#include <windowsx.h>

#include <exception>

#include "common/runtime_error.h"
#include "common/utf16.h"

namespace ml::win {

Window::~Window() {
  if (hwnd_ != nullptr) {
    // The derived part is gone already: detach first so that the messages of the destruction go
    // to DefWindowProc only.
    HWND wnd = hwnd_;
    ::SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    ::DestroyWindow(wnd);
  }
}

Window* Window::FromHandle(HWND wnd) {
  if (wnd == nullptr) return nullptr;
  return reinterpret_cast<Window*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
}

bool Window::IsProgramWindow(HWND wnd) {
  return wnd != nullptr &&
         ::GetClassLongPtrW(wnd, GCLP_WNDPROC) == reinterpret_cast<ULONG_PTR>(&Window::Procedure);
}

bool Window::RegisterClassOnce() {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // A class of this name already registered in the module is kept as it is, even when this kind's
  // ClassStyle or ClassBackground differ.
  if (::GetClassInfoExW(inst, ClassName(), &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = ClassStyle();
  wc.lpfnWndProc = &Window::Procedure;
  wc.hInstance = inst;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = ClassBackground();
  wc.lpszClassName = ClassName();
  // A registration that fails only because the class already exists still counts as success.
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool Window::Create(DWORD exStyle, const std::wstring& title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId) {
  // One object holds one window; a second Create while the first window exists fails.
  if (hwnd_ != nullptr) return false;
  if (!RegisterClassOnce()) return false;
  HWND wnd = ::CreateWindowExW(exStyle, ClassName(), title.c_str(), style, x, y, width, height,
                               parent, menuOrId, ::GetModuleHandleW(nullptr), this);
  // True only when the window exists and Procedure attached this very object to it during
  // WM_NCCREATE.
  return wnd != nullptr && hwnd_ == wnd;
}

void Window::Destroy() {
  // hwnd_ is cleared by Procedure at WM_NCDESTROY, not here.
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

void Window::ReportException(const std::exception* e) {
  std::string text;
  // A RuntimeError of number 5 shows "Run-time error '5':", a blank line, then its description.
  if (auto* re = dynamic_cast<const RuntimeError*>(e)) {
    text = "Run-time error '" + std::to_string(re->Number()) + "':\n\n" + re->Description();
  } else if (e != nullptr) {
    text = std::string("Unexpected error:\n\n") + e->what();
  } else {
    text = "Unexpected error.";
  }
  // This runs inside Procedure's catch handlers; a second exception from the dialog must not leave
  // the window procedure.
  try {
    dialogs_.ShowMessage(text, mb::kOkOnly | mb::kCritical);
  } catch (...) {
    // Nothing more can be told; the window procedure must return in any case.
  }
}

LRESULT CALLBACK Window::Procedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* self = nullptr;
  // lpCreateParams is the this that Create passed to CreateWindowExW; a window of this class
  // created elsewhere with a null parameter is never attached.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    self = static_cast<Window*>(cs->lpCreateParams);
    if (self != nullptr) {
      self->hwnd_ = wnd;
      ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  } else {
    self = FromHandle(wnd);
  }
  // Messages that arrive before attachment or after detachment get the default handling.
  if (self == nullptr) return ::DefWindowProcW(wnd, msg, wp, lp);

  LRESULT result = 0;
  try {
    result = self->HandleMessage(msg, wp, lp);
  } catch (const std::exception& e) {
    self->ReportException(&e);
    result = 0;
  } catch (...) {
    self->ReportException(nullptr);
    result = 0;
  }
  // A zero from WM_NCCREATE aborts creation; forcing TRUE keeps a handler's result or an exception
  // from cancelling it.
  if (msg == WM_NCCREATE) result = TRUE;
  // The handle is invalid after this message; clearing hwnd_ makes IsCreated false and keeps the
  // destructor from destroying it again.
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

namespace {
// Any message other than a right or middle button one gives kLeft.
MouseButton ButtonOf(UINT msg) {
  switch (msg) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return MouseButton::kRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      return MouseButton::kMiddle;
    default:
      return MouseButton::kLeft;
  }
}
} // namespace

LRESULT Window::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // Worked out for every message but meaningful only for mouse ones; the macros sign-extend, so a
  // captured mouse left of or above the client area gives negative coordinates.
  const int x = GET_X_LPARAM(lp);
  const int y = GET_Y_LPARAM(lp);
  switch (msg) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_CLOSE:
      // Returning 0 without DefWindowProc is what keeps the window open when OnClose declines.
      if (OnClose()) ::DestroyWindow(hwnd_);
      return 0;
    case WM_COMMAND:
      if (OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp))) return 0;
      break;
    case WM_NOTIFY: {
      LRESULT r = 0;
      if (OnNotify(*reinterpret_cast<const NMHDR*>(lp), r)) return r;
      break;
    }
    case WM_DRAWITEM:
      if (OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp))) return TRUE;
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd_, &ps);
      // BeginPaint must be paired with EndPaint even when OnPaint throws; the rethrow reaches
      // Procedure's catch.
      try {
        OnPaint(dc, ps.rcPaint);
      } catch (...) {
        ::EndPaint(hwnd_, &ps);
        throw;
      }
      ::EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_SIZE:
      OnSize(LOWORD(lp), HIWORD(lp));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (OnMouseDown(ButtonOf(msg), x, y)) return 0;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (OnMouseUp(ButtonOf(msg), x, y)) return 0;
      break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      if (OnDoubleClick(ButtonOf(msg), x, y)) return 0;
      break;
    case WM_MOUSEMOVE:
      if (OnMouseMove(x, y)) return 0;
      break;
    case WM_KEYDOWN:
      if (OnKeyDown(static_cast<UINT>(wp))) return 0;
      break;
    case WM_KEYUP:
      if (OnKeyUp(static_cast<UINT>(wp))) return 0;
      break;
    case WM_TIMER:
      if (OnTimer(static_cast<UINT_PTR>(wp))) return 0;
      break;
    default:
      break;
  }
  // Also reached by every message that a typed handler declined.
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

} // namespace ml::win
