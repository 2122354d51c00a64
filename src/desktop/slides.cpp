#include "desktop/slides.h"

#include "common/conversions.h"
#include "desktop/message_wait.h"
#include "desktop/screen.h"
#include "setup/startup.h"

namespace ml::win {

namespace {

constexpr int kSlideStep = 50;     // twips
constexpr int32_t kSlideWait = 10; // milliseconds

// Places wnd at the given twips; a position left out keeps its current value.
void PlaceTwips(HWND wnd, const int* left, const int* top) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  POINT p{r.left, r.top};
  if (HWND parent = ::GetAncestor(wnd, GA_PARENT);
      parent && (::GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD)) {
    ::ScreenToClient(parent, &p);
  }
  if (left) p.x = TwipsToPixels(*left, TwipsPerPixelX());
  if (top) p.y = TwipsToPixels(*top, TwipsPerPixelY());
  ::SetWindowPos(wnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Positions arrive as the texts the windows keep them in, written with the one rule of positions.
int16_t PositionOf(const std::string& text) { return ToInt16(text, kPositionSeparators); }

} // namespace

void SlideOut(HWND wnd, const std::string& top, const std::string& left) {
  SlideOut(wnd, top, left, ScreenHeightTwips());
}

void SlideOut(HWND wnd, const std::string& top, const std::string& left, int16_t screenHeight) {
  clsWaitableTimer timer;
  const int x = PositionOf(left);
  PlaceTwips(wnd, &x, nullptr);
  for (int y = PositionOf(top); y <= screenHeight; y += kSlideStep) {
    PlaceTwips(wnd, nullptr, &y);
    timer.Wait(kSlideWait);
  }
}

void SlideIn(HWND wnd, const std::string& top, const std::string& left) {
  SlideIn(wnd, top, left, ScreenHeightTwips());
}

void SlideIn(HWND wnd, const std::string& top, const std::string& left, int16_t screenHeight) {
  clsWaitableTimer timer;
  const int x = PositionOf(left);
  PlaceTwips(wnd, &x, nullptr);
  const int end = PositionOf(top);
  for (int y = screenHeight; y >= end; y -= kSlideStep) {
    PlaceTwips(wnd, nullptr, &y);
    timer.Wait(kSlideWait);
  }
}

} // namespace ml::win
