/*
 * Converts between twips and screen pixels through the screen's logical DPI and places windows
 * with respect to the monitors. Each conversion reads the DPI anew through a device context of the
 * screen; PixelRect turns a twips rectangle into pixels, which OnAnyMonitor and PlaceOnWorkArea
 * pass to the monitor functions.
 */
#include "desktop/screen.h"

#include <algorithm>

#include "common/conversions.h"
#include "desktop/handles.h"

namespace ml::win {

namespace {
int ScreenDpi(int item) {
  // A null window gives the device context of the whole screen; without one the DPI passed on is
  // 0.
  DeviceContext dc = DeviceContext::ForWindow(nullptr);
  return dc ? ::GetDeviceCaps(dc.get(), item) : 0;
}
} // namespace

int TwipsPerPixelX() { return TwipsPerPixel(ScreenDpi(LOGPIXELSX)); }
int TwipsPerPixelY() { return TwipsPerPixel(ScreenDpi(LOGPIXELSY)); }

int16_t ScreenHeightTwips() {
  // The product is formed in long before clamping, e.g. 1,080 rows at 15 give 16,200, while 2,400
  // rows at 15 give 36,000, clamped to 32,767.
  const long twips = static_cast<long>(::GetSystemMetrics(SM_CYSCREEN)) * TwipsPerPixelY();
  return static_cast<int16_t>(std::clamp<long>(twips, 0, INT16_MAX));
}

namespace {
// The window's rectangle in pixels of the screen.
RECT PixelRect(const TwipsRect& window) {
  const int tpx = TwipsPerPixelX(), tpy = TwipsPerPixelY();
  return {TwipsToPixels(window.left, tpx), TwipsToPixels(window.top, tpy),
          TwipsToPixels(window.left + window.width, tpx),
          TwipsToPixels(window.top + window.height, tpy)};
}
} // namespace

bool OnAnyMonitor(int leftTwips, int topTwips, int widthTwips, int heightTwips) {
  const RECT r = PixelRect({leftTwips, topTwips, widthTwips, heightTwips});
  // MONITOR_DEFAULTTONULL gives null when the rectangle touches no monitor.
  return ::MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != nullptr;
}

TwipsPlace PlaceOnWorkArea(const TwipsRect& window, int overshoot) {
  const RECT r = PixelRect(window);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // When the monitor's information cannot be read, the window keeps its place.
  if (!::GetMonitorInfoW(::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) {
    return {window.left, window.top};
  }
  const int tpx = TwipsPerPixelX(), tpy = TwipsPerPixelY();
  const RECT& work = info.rcWork;
  // The work area goes back to twips, with overshoot taken off its height, so a window that later
  // drops by that much still ends inside.
  return PlaceWithin(window, {work.left * tpx, work.top * tpy, (work.right - work.left) * tpx,
                              (work.bottom - work.top) * tpy - overshoot});
}

} // namespace ml::win
