/*
 * Changes how a borderless window looks and moves through plain Win32 calls: layered opacity,
 * window regions from a rounded rectangle or from RGNDATA in a resource, a small nudge for image
 * buttons, dragging, topmost placement and a skin brush for static controls. Regions pass through
 * the Region handle type, whose ApplyTo hands the region to the window. Sizes go through twips
 * using the screen's twips per pixel.
 */
#include "desktop/window_looks.h"

#include <cmath>

#include "common/conversions.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/screen.h"

namespace ml::win {

int32_t SetOpacity(HWND hWnd, int16_t Alpha) {
  // Checked before anything else, so an out-of-range Alpha leaves the extended style untouched.
  if (Alpha < 0 || Alpha > 255) return kOpacityOutOfRange;
  bool failed = false;
  // Each step is tried even when the one before failed.
  ::SetLastError(0);
  // Zero is a valid style, so only a zero result together with a set last error counts as a
  // failure; the same holds for SetWindowLongW, which returns the previous style.
  const LONG style = ::GetWindowLongW(hWnd, GWL_EXSTYLE);
  if (style == 0 && ::GetLastError() != 0) failed = true;
  ::SetLastError(0);
  if (::SetWindowLongW(hWnd, GWL_EXSTYLE, style | WS_EX_LAYERED) == 0 && ::GetLastError() != 0) {
    failed = true;
  }
  if (!::SetLayeredWindowAttributes(hWnd, 0, static_cast<BYTE>(Alpha), LWA_ALPHA)) failed = true;
  return failed ? kOpacityFailed : kOpacitySet;
}

// For example 4260 x 2115 twips at 12 twips per pixel gives 355 x 176.25, so 355 x 176; 30 twips
// at 12 gives 2.5, so 2.
SIZE RoundedRegionPixels(int widthTwips, int heightTwips, int twipsPerPixelX, int twipsPerPixelY) {
  // nearbyint in the default rounding mode rounds halves to even.
  return SIZE{static_cast<LONG>(std::nearbyint(static_cast<double>(widthTwips) / twipsPerPixelX)),
              static_cast<LONG>(std::nearbyint(static_cast<double>(heightTwips) / twipsPerPixelY))};
}

void RoundWindow(HWND Frm, int16_t EllipseWidth, int16_t EllipseHeight) {
  RECT r{};
  ::GetWindowRect(Frm, &r);
  const int tx = TwipsPerPixelX();
  const int ty = TwipsPerPixelY();
  // The window's pixel size goes to twips and back; 284 pixels at 15 twips per pixel is 4260 twips
  // and again 284. Region coordinates are relative to the window's top-left, hence the 0, 0
  // origin.
  const SIZE px = RoundedRegionPixels(PixelsToTwips(r.right - r.left, tx),
                                      PixelsToTwips(r.bottom - r.top, ty), tx, ty);
  Region rgn(::CreateRoundRectRgn(0, 0, px.cx, px.cy, EllipseWidth, EllipseHeight));
  rgn.ApplyTo(Frm, true);
}

void RegionFromResource(Region& hRgn, int16_t ResId, const std::string& ResType) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  const std::wstring type = Widen(ResType);
  // A negative ResId wraps to a WORD above 32767.
  HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(ResId)), type.c_str());
  HGLOBAL loaded = info ? ::LoadResource(module, info) : nullptr;
  if (info == nullptr || loaded == nullptr) {
    throw RuntimeError(err::kResourceNotFound,
                       "Resource with identifier '" + std::to_string(ResId) + "' not found");
  }
  const DWORD size = ::SizeofResource(module, info);
  const void* bytes = ::LockResource(loaded);
  // Fewer than two bytes leaves hRgn untouched, not even cleared.
  if (size < 2 || bytes == nullptr) return;
  // The old region is deleted before the new one is built, so a failing ExtCreateRegion leaves
  // hRgn empty.
  hRgn.reset();
  hRgn.reset(::ExtCreateRegion(nullptr, size, static_cast<const RGNDATA*>(bytes)));
}

void ApplyRegion(HWND hWnd, Region& hRgn) { hRgn.ApplyTo(hWnd, true); }

namespace {
// Moves a child window by the given twips, rounded to whole pixels (at least one pixel).
void Nudge(HWND wnd, int twips) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  POINT p{r.left, r.top};
  // A child is placed in its parent's client coordinates, so the screen position from
  // GetWindowRect is converted; a top-level window stays in screen coordinates.
  if (HWND parent = ::GetParent(wnd); parent && (::GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD)) {
    ::ScreenToClient(parent, &p);
  }
  // lround rounds halves away from zero and a zero result becomes one pixel in the direction of
  // twips: 15 twips at 12 twips per pixel gives 1; -15 gives -1, so press and release cancel out.
  const auto step = [twips](int tpp) {
    const long px = std::lround(static_cast<double>(twips) / tpp);
    return px != 0 ? px : (twips > 0 ? 1L : -1L);
  };
  ::SetWindowPos(wnd, nullptr, p.x + step(TwipsPerPixelX()), p.y + step(TwipsPerPixelY()), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
constexpr int kPressTwips = 15;
} // namespace

void PressImage(HWND Img) { Nudge(Img, kPressTwips); }
void ReleaseImage(HWND Img) { Nudge(Img, -kPressTwips); }

// Releasing the capture taken by the button-down lets the caption click start the system's window
// move.
void DragWindow(HWND wnd) {
  ::ReleaseCapture();
  ::SendMessageW(wnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void AlwaysOnTop(HWND wnd) {
  // Without SWP_NOACTIVATE the call activates the window, shown or not: a panel loaded hidden
  // while the user types in another window would take the keys that follow.
  const UINT activate = ::IsWindowVisible(wnd) ? 0 : SWP_NOACTIVATE;
  ::SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | activate);
}

// The control's screen rectangle is mapped to the window's client coordinates and the brush origin
// set to its negation: a control at 20, 30 gets origin -20, -30, so its pattern meets the
// window's.
LRESULT SkinBehind(HDC dc, HWND window, HWND control, HBRUSH skin) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  ::SetBrushOrgEx(dc, -r.left, -r.top, nullptr);
  ::SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(skin);
}

} // namespace ml::win
