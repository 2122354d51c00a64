#pragma once
// Tooltips of a window's controls: one tooltip window per owner, created at the first tip, that
// draws its texts as they stand (an "&" is shown, not taken as an access-key prefix).
#include <string>

#include "desktop/win.h"

namespace ml {

// A new always-on-top tooltip window that draws its texts as they stand, owned by owner
// (nullptr: no owner; its creator then destroys it). nullptr when it cannot be created.
HWND NewTooltipWindow(HWND owner);

// Shows text as the tooltip of control (a window inside owner: a child, or a child's own part
// such as a combo box's edit field). tooltip holds owner's tooltip window: nullptr before the
// first call; the window goes with its owner.
void AddTooltip(HWND& tooltip, HWND owner, HWND control, const std::string& text);

// The text that tooltip draws for control's tip (owner as given to AddTooltip); "" when control
// has none. An "&" counts as the window draws it: shown under TTS_NOPREFIX, else taken as an
// access-key prefix ("&&" shows one "&", "&x" shows an underlined x).
std::string ShownTooltipText(HWND tooltip, HWND owner, HWND control);

// The text that tooltip draws while the mouse rests at point (client coordinates of window, the
// window under the mouse), as ShownTooltipText; "" when no tip covers that point.
std::string ShownTooltipTextAt(HWND tooltip, HWND window, POINT point);

} // namespace ml
