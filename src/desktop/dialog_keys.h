#pragma once
// The keyboard moves of the program's windows: Tab and Shift+Tab take the focus to the next and
// the previous tab stop of the window, in the order in which its controls were made (each window
// makes them in the order the user sees them), wrapping at the ends. Every other key, Enter and
// the arrow keys among them, stays with the control that has the focus. Every message loop of the
// program hands each message to DispatchInput.
#include "desktop/win.h"

namespace ml::win {

// Answers msg when it is Tab or Shift+Tab (no Ctrl, no Alt) pressed in a window of the program
// whose focused control does not take Tab itself: the focus moves on, and a text box reached
// this way has its text selected. True when answered: msg is then neither translated nor
// dispatched.
bool MoveFocusOnTab(const MSG& msg);

// Translates and dispatches msg, unless MoveFocusOnTab answered it.
void DispatchInput(const MSG& msg);

} // namespace ml::win
