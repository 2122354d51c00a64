#pragma once
// The keyboard moves of the program's windows: Tab and Shift+Tab take the focus to the next and
// the previous tab stop of the window, in the order in which its controls were made (each window
// makes them in the order the user sees them), wrapping at the ends. Alt with the underlined
// letter of a button's caption presses the button; where several buttons of the window share the
// letter, each press moves the focus to the next of them instead. Escape presses the button that
// the window names as its Cancel. Every other key, Enter and the arrow keys among them, stays
// with the control that has the focus. Every message loop of the program hands each message to
// DispatchInput.
#include "desktop/win.h"

namespace ml::win {

// Answers msg when it is Tab or Shift+Tab (no Ctrl, no Alt) pressed in a window of the program
// whose focused control does not take Tab itself: the focus moves on, and a text box reached
// this way has its text selected. True when answered: msg is then neither translated nor
// dispatched.
bool MoveFocusOnTab(const MSG& msg);

// Answers msg when it is the character of Alt and a letter or digit (WM_SYSCHAR) in a window of
// the program with an enabled, shown button whose caption underlines that character ("&Cancel":
// C): push buttons and the command buttons of toolbars count. One such button is pressed; of
// several, the one after the focused one (or the first) takes the focus, which on a toolbar is
// its highlighted button. True when answered.
bool PressMnemonic(const MSG& msg);

// Escape pressed in window (on any of its controls that does not take Escape itself) presses
// button. A window without one leaves Escape to its controls.
void SetCancelButton(HWND window, HWND button);
// Answers msg when it is Escape (no Ctrl, no Alt) in a window that has a Cancel button: the
// button is pressed. True when answered.
bool PressCancelOnEscape(const MSG& msg);

// Translates and dispatches msg, unless one of the above answered it.
void DispatchInput(const MSG& msg);

} // namespace ml::win
