#pragma once
// The screen in the program's units: positions and sizes are twips (1/1440 inch), converted to
// pixels with the screen's real resolution.
#include <cstdint>

namespace ml::win {

// Twips per pixel from the screen's logical DPI (15 at 96 DPI).
int TwipsPerPixelX();
int TwipsPerPixelY();
// The primary screen's height in twips, limited to what a 16-bit position can hold (32,767).
int16_t ScreenHeightTwips();
// True when a window of that size at that place (twips, screen coordinates) shows at least in part
// on one of the monitors.
bool OnAnyMonitor(int leftTwips, int topTwips, int widthTwips, int heightTwips);

} // namespace ml::win
