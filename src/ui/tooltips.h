#pragma once
// Tooltips of a window's controls: one tooltip window per owner, created at the first tip.
#include <string>

#include "desktop/win.h"

namespace ml {

// Shows text as the tooltip of control (a child of owner). tooltip holds owner's tooltip window:
// nullptr before the first call; the window goes with its owner.
void AddTooltip(HWND& tooltip, HWND owner, HWND control, const std::string& text);

} // namespace ml
