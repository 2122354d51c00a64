#include "desktop/screen.h"

#include <algorithm>

#include "common/conversions.h"
#include "desktop/handles.h"

namespace ml::win {

namespace {
int ScreenDpi(int item) {
  DeviceContext dc = DeviceContext::ForWindow(nullptr);
  return dc ? ::GetDeviceCaps(dc.get(), item) : 0;
}
} // namespace

int TwipsPerPixelX() { return TwipsPerPixel(ScreenDpi(LOGPIXELSX)); }
int TwipsPerPixelY() { return TwipsPerPixel(ScreenDpi(LOGPIXELSY)); }

int16_t ScreenHeightTwips() {
  const long twips = static_cast<long>(::GetSystemMetrics(SM_CYSCREEN)) * TwipsPerPixelY();
  return static_cast<int16_t>(std::clamp<long>(twips, 0, INT16_MAX));
}

} // namespace ml::win
