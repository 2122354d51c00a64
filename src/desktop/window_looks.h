#pragma once
// The look of the program's borderless windows: opacity, rounded and resource-defined shapes,
// the pressed look of image buttons, dragging by the body, always on top.
#include <cstdint>
#include <string>

#include "desktop/handles.h"
#include "desktop/win.h"

namespace ml::win {

// Results of SetOpacity.
inline constexpr int32_t kOpacitySet = 0;
inline constexpr int32_t kOpacityOutOfRange = 1;
inline constexpr int32_t kOpacityFailed = 2;

// Makes hWnd layered with opacity Alpha (0 transparent .. 255 opaque). Alpha outside 0..255
// changes nothing (kOpacityOutOfRange); a failing call on the way gives kOpacityFailed. May be
// called again freely.
int32_t SetOpacity(HWND hWnd, int16_t Alpha);

// The pixel size of a window of the given twips at the given twips per pixel, each quotient
// rounded to the nearest whole number, halves to even.
SIZE RoundedRegionPixels(int widthTwips, int heightTwips, int twipsPerPixelX, int twipsPerPixelY);
// Gives Frm a rounded-rectangle shape as large as the window, with a corner ellipse of the given
// pixels. The window owns the region.
void RoundWindow(HWND Frm, int16_t EllipseWidth, int16_t EllipseHeight);

// Builds a region from the program's resource ResId of type ResType (RGNDATA bytes). A resource
// of fewer than two bytes leaves hRgn as it is; otherwise a region that hRgn held is deleted and
// replaced. A missing resource raises RuntimeError 326.
void RegionFromResource(Region& hRgn, int16_t ResId, const std::string& ResType);
// Hands the region to the window (which owns it from then on) and redraws the window.
void ApplyRegion(HWND hWnd, Region& hRgn);

// The pushed-in look of an image button: 15 twips right and down, and back again.
void PressImage(HWND Img);
void ReleaseImage(HWND Img);

// Lets the user drag wnd by its body: called from a mouse-button-down handler (any button); the
// window follows the mouse until the button is released.
void DragWindow(HWND wnd);

// Keeps wnd above all windows that are not topmost. A hidden window is not activated by it, so that
// the load of a window nobody sees leaves the keyboard focus where the user types.
void AlwaysOnTop(HWND wnd);

// The answer to WM_CTLCOLORSTATIC (dc, control) of a label or frame of window that shows the
// window's skin behind its text: skin, a pattern brush of the skin over the whole client area,
// lined up with the window, and the text drawn without a ground of its own.
LRESULT SkinBehind(HDC dc, HWND window, HWND control, HBRUSH skin);

} // namespace ml::win
