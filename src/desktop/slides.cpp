#include "desktop/slides.h"

#include "common/conversions.h"
#include "desktop/message_wait.h"
#include "desktop/screen.h"
#include "setup/startup.h"

namespace ml::win {

namespace {

constexpr int kSlideStep = kSlideInOvershootTwips + 1; // twips
constexpr int32_t kSlideWait = 10;                     // milliseconds

// Places wnd at the given twips; a position left out keeps its current value.
void PlaceTwips(HWND wnd, const int32_t* left, const int32_t* top) {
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
// They are read in 32 bits: a window beyond the reach of 16-bit twips (on a second screen) still
// has a place, though no slide.
int32_t PositionOf(const std::string& text) { return ToInt32(text, kPositionSeparators); }

bool FitsSixteenBits(int32_t twips) { return twips >= INT16_MIN && twips <= INT16_MAX; }

// Moves wnd to x and through the tops from `from` towards `to` in steps of `step` twips, each
// followed by a wait; the last top is the last step that does not pass `to`. A window whose
// positions 16-bit twips cannot hold goes to that last top at once.
void Slide(HWND wnd, int32_t x, int32_t from, int32_t to, int step) {
  PlaceTwips(wnd, &x, nullptr);
  if ((step > 0 && from > to) || (step < 0 && from < to)) return;
  if (!FitsSixteenBits(x) || !FitsSixteenBits(from) || !FitsSixteenBits(to)) {
    const int32_t last = from + (to - from) / step * step;
    PlaceTwips(wnd, nullptr, &last);
    return;
  }
  clsWaitableTimer timer;
  for (int32_t y = from; step > 0 ? y <= to : y >= to; y += step) {
    PlaceTwips(wnd, nullptr, &y);
    timer.Wait(kSlideWait);
  }
}

} // namespace

void SlideOut(HWND wnd, const std::string& top, const std::string& left) {
  SlideOut(wnd, top, left, ScreenHeightTwips());
}

void SlideOut(HWND wnd, const std::string& top, const std::string& left, int16_t screenHeight) {
  const int32_t x = PositionOf(left);
  Slide(wnd, x, PositionOf(top), screenHeight, kSlideStep);
}

void SlideIn(HWND wnd, const std::string& top, const std::string& left) {
  SlideIn(wnd, top, left, ScreenHeightTwips());
}

void SlideIn(HWND wnd, const std::string& top, const std::string& left, int16_t screenHeight) {
  const int32_t x = PositionOf(left);
  Slide(wnd, x, screenHeight, PositionOf(top), -kSlideStep);
}

} // namespace ml::win
