#pragma once
// The screen in the program's units: positions and sizes are twips (1/1440 inch), converted to
// pixels with the screen's real resolution.
#include <cstdint>

#include "setup/startup.h"

namespace ml::win {

// Twips per pixel from the screen's logical DPI (15 at 96 DPI).
int TwipsPerPixelX();
int TwipsPerPixelY();
// The primary screen's height in twips, limited to what a 16-bit position can hold (32,767).
int16_t ScreenHeightTwips();
// True when a window of that size at that place (twips, screen coordinates) shows at least in part
// on one of the monitors.
bool OnAnyMonitor(int leftTwips, int topTwips, int widthTwips, int heightTwips);
// The place where window (twips) lies wholly within the work area (the screen without the
// taskbar) of the monitor that it shows on most, or of the nearest one: PlaceWithin that area.
// A window that may come to rest up to overshoot twips below its place (the end of a slide) is
// placed so that it stays within the area there too.
TwipsPlace PlaceOnWorkArea(const TwipsRect& window, int overshoot = 0);

} // namespace ml::win
