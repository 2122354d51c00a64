#pragma once
// The slide animation of windows: a window moved step by step down off the screen or up onto it,
// with a message-pumping wait (message_wait.h) after each step, so the program's windows stay
// live while one slides.
#include <cstdint>
#include <string>

#include "desktop/win.h"

namespace ml::win {

// Moves wnd (a top-level or child window of the program) to the left given in twips, then from the
// top given in twips down in 50-twip steps, each followed by a 10 ms wait, to the last step not
// below the bottom edge of the screen (screenHeight twips; by default the real screen's). Both
// positions are decimal texts as positions are written (setup/startup.h: "." before decimals, no
// group separators; rounded halves to even); a text that is no number (or beyond 32 bits) raises
// RuntimeError 13 (or 6) before the window moves. A start below the end only moves the window to
// the left. A window whose left, top or end 16-bit twips cannot hold (a place on a second screen)
// does not slide: it goes to the left and the last step at once.
void SlideOut(HWND wnd, const std::string& top, const std::string& left);
void SlideOut(HWND wnd, const std::string& top, const std::string& left, int16_t screenHeight);
// As SlideOut, but from the bottom edge of the screen up in 50-twip steps to the last step not
// above top.
void SlideIn(HWND wnd, const std::string& top, const std::string& left);
void SlideIn(HWND wnd, const std::string& top, const std::string& left, int16_t screenHeight);
// How far below its top (twips) SlideIn may leave a window: its steps are counted from the
// bottom edge of the screen, and it stops at the last one not above the top.
inline constexpr int kSlideInOvershootTwips = 49;

} // namespace ml::win
