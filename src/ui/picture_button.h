#pragma once
// Push buttons that show a small picture left of their caption (owner-drawn BUTTONs, so that
// clicks, BM_CLICK and the keyboard work as on any button).
#include "desktop/handles.h"
#include "desktop/win.h"

namespace ml {

// The program's bitmap resource id, its magenta (#ff00ff) ground turned into the colour of a
// button's face. Null when the resource is missing.
win::Bitmap LoadButtonPicture(int id);

// Draws the owner-drawn push button of item: its face (sunk while pressed), picture and caption
// side by side in the middle, the caption's mnemonic underlined, and the focus mark.
void DrawPictureButton(const DRAWITEMSTRUCT& item, HBITMAP picture);

} // namespace ml
