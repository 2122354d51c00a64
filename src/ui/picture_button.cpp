/*
 * Loads a bitmap resource and recolours its magenta ground to the button-face colour, then draws
 * owner-drawn push buttons with the picture and the window caption centred side by side. The
 * caller keeps the loaded bitmap and passes its handle to every draw.
 */
#include "ui/picture_button.h"

#include <string>

namespace ml {

win::Bitmap LoadButtonPicture(int id) {
  // LR_CREATEDIBSECTION yields a DIB section, so bmBits points at pixels that the loop below can
  // rewrite in place.
  win::Bitmap picture(static_cast<HBITMAP>(::LoadImageW(
      ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  DIBSECTION dib{};
  // A null bitmap, or anything other than a readable 24-bit DIB section, is returned untouched,
  // because the loop assumes three bytes per pixel.
  if (!picture || ::GetObjectW(picture.get(), sizeof(dib), &dib) != sizeof(dib) ||
      dib.dsBm.bmBitsPixel != 24 || dib.dsBm.bmBits == nullptr) {
    return picture;
  }
  // The pictures are drawn on magenta, which no picture uses: it stands for the face.
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  auto* bits = static_cast<BYTE*>(dib.dsBm.bmBits);
  for (int y = 0; y < dib.dsBm.bmHeight; ++y) {
    // bmWidthBytes is the row length including padding, which can exceed 3 * bmWidth, so rows are
    // stepped by it.
    BYTE* row = bits + static_cast<ptrdiff_t>(y) * dib.dsBm.bmWidthBytes;
    for (int x = 0; x < dib.dsBm.bmWidth; ++x) {
      BYTE* px = row + 3 * x; // blue, green, red
      if (px[0] == 0xff && px[1] == 0x00 && px[2] == 0xff) {
        px[0] = GetBValue(face);
        px[1] = GetGValue(face);
        px[2] = GetRValue(face);
      }
    }
  }
  return picture;
}

void DrawPictureButton(const DRAWITEMSTRUCT& item, HBITMAP picture) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));

  const int length = ::GetWindowTextLengthW(item.hwndItem);
  std::wstring caption(static_cast<size_t>(length) + 1, L'\0');
  caption.resize(static_cast<size_t>(::GetWindowTextW(item.hwndItem, caption.data(), length + 1)));
  // The button's font is selected before measuring, so the measured width matches the drawn
  // caption.
  win::SelectedObject font(
      dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  // DT_CALCRECT on an empty rect draws nothing and leaves the text's width in right and its height
  // in bottom.
  RECT text{0, 0, 0, 0};
  ::DrawTextW(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_CALCRECT);

  BITMAP info{};
  if (picture != nullptr) ::GetObjectW(picture, sizeof(info), &info);
  // With no picture, info stays zeroed, so only the caption's width counts and no gap is added.
  const int gap = picture != nullptr && !caption.empty() ? 4 : 0;
  // For example, a 16-pixel picture, the 4-pixel gap and a 40-pixel caption give 60; on a 68-pixel
  // button, left is r.left + 4.
  const int width = info.bmWidth + gap + text.right;
  // The content moves one pixel down and right while pressed, following the sunk face.
  const int shift = pressed ? 1 : 0;
  const int left = r.left + (r.right - r.left - width) / 2 + shift;
  const int middle = (r.top + r.bottom) / 2 + shift;
  if (picture != nullptr) {
    win::DeviceContext mem = win::DeviceContext::CompatibleWith(dc);
    win::SelectedObject keep(mem.get(), picture);
    ::BitBlt(dc, left, middle - info.bmHeight / 2, info.bmWidth, info.bmHeight, mem.get(), 0, 0,
             SRCCOPY);
  }
  RECT place{left + info.bmWidth + gap, middle - text.bottom / 2, left + width,
             middle - text.bottom / 2 + text.bottom};
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc,
                 ::GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  ::DrawTextW(dc, caption.c_str(), -1, &place,
              DT_SINGLELINE | ((item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
  if (item.itemState & ODS_FOCUS) {
    RECT focus = item.rcItem;
    ::InflateRect(&focus, -4, -4);
    ::DrawFocusRect(dc, &focus);
  }
}

} // namespace ml
