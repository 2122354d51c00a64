#pragma once
// The clipboard as the results window and the print preview use it: cleared, given a picture as
// a device-independent bitmap (CF_DIB), and asked for its picture. A clipboard that stays held by
// another program is RuntimeError 521 ("Can't open Clipboard").
#include <cstdint>
#include <vector>

#include "desktop/win.h"

namespace ml {

void ClearClipboard(HWND owner);
// Replaces the clipboard's content by dib (a packed DIB).
void PutClipboardDib(HWND owner, const std::vector<uint8_t>& dib);
// The clipboard's picture as a packed DIB; empty when it holds none.
std::vector<uint8_t> ClipboardDib(HWND owner);

} // namespace ml
