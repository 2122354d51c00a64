/*
 * Provides the drawing and control handling shared by skinned panels. It stretches a skin bitmap
 * from the program's resources over a static and keeps solid brushes for control colours in
 * brushes_, one per colour, for the panel's lifetime. It also draws owner-drawn rounded button
 * faces and routes an opacity scroll bar's messages to two callbacks. Text lines change to a
 * condensed font when a text is too wide. AttachOpacitySlider must run before TakeSliderOpacity,
 * which reads through the stored slider pointer.
 */
#include "desktop/skinned_panel.h"

#include <string>
#include <utility>

#include "desktop/fonts.h"
#include "desktop/window_looks.h"

namespace ml::win {

SkinnedPanel::SkinnedPanel(std::initializer_list<const wchar_t*> condensedFaces)
    : condensedFaces_(condensedFaces) {}

void SkinnedPanel::LoadSkin(int resourceId) {
  // A failed load leaves skin_ empty, and DrawSkin then fills with the panel colour.
  skin_.reset(
      static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId),
                                        IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
}

void SkinnedPanel::DrawSkin(HDC dc, const RECT& box) const {
  if (!skin_) {
    // Without a skin, a plain fill of the panel colour.
    Brush fill(::CreateSolidBrush(kPanelColour));
    ::FillRect(dc, &box, fill.get());
    return;
  }
  DeviceContext mem = DeviceContext::CompatibleWith(dc);
  // The bitmap stays selected into the memory context while StretchBlt copies from it.
  SelectedObject selected(mem.get(), skin_.get());
  // The bitmap's own size is the source rectangle, so the whole picture is scaled to box;
  // COLORONCOLOR drops rows and columns instead of blending them.
  BITMAP bm{};
  ::GetObjectW(skin_.get(), sizeof(bm), &bm);
  ::SetStretchBltMode(dc, COLORONCOLOR);
  ::StretchBlt(dc, 0, 0, box.right - box.left, box.bottom - box.top, mem.get(), 0, 0, bm.bmWidth,
               bm.bmHeight, SRCCOPY);
}

void SkinnedPanel::SpreadSkin(HWND panel, HWND skin) {
  RECT client{};
  ::GetClientRect(panel, &client);
  ::MoveWindow(skin, 0, 0, client.right, client.bottom, TRUE);
}

void SkinnedPanel::Shape(HWND panel) {
  AlwaysOnTop(panel);
  RoundWindow(panel, 15, 12);
}

LRESULT SkinnedPanel::ColourAnswer(HDC dc, COLORREF text, COLORREF back) {
  // operator[] inserts an empty Brush for a new colour, so each colour's brush is made once and
  // then reused; the returned handle stays owned by brushes_.
  Brush& brush = brushes_[back];
  if (!brush) brush.reset(::CreateSolidBrush(back));
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, back);
  // The brush handle is returned as the LRESULT of WM_CTLCOLORSTATIC.
  return reinterpret_cast<LRESULT>(brush.get());
}

RECT SkinnedPanel::DrawButtonFace(const DRAWITEMSTRUCT& item, COLORREF face) {
  HDC dc = item.hDC;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  RECT box = item.rcItem;
  // Same cache as ColourAnswer, so the panel-colour brush is shared.
  Brush& ground = brushes_[kPanelColour];
  if (!ground) ground.reset(::CreateSolidBrush(kPanelColour));
  ::FillRect(dc, &box, ground.get());
  // Pressed, the face moves one pixel right and down.
  if (pressed) ::OffsetRect(&box, 1, 1);
  Brush fill(::CreateSolidBrush(face));
  Pen edge(::CreatePen(PS_SOLID, 1, kEdgeColour));
  SelectedObject b(dc, fill.get());
  // Unpressed, the right and bottom edges are drawn one pixel in; pressed, they reach the edge of
  // the moved box.
  SelectedObject p(dc, edge.get());
  ::RoundRect(dc, box.left, box.top, box.right - (pressed ? 0 : 1), box.bottom - (pressed ? 0 : 1),
              8, 8);
  // The moved box, so that a caption drawn in it moves with the face.
  return box;
}

void SkinnedPanel::AttachOpacitySlider(const Control& slider, int position,
                                       std::function<void()> onScroll,
                                       std::function<void()> onChange) {
  // Later WM_HSCROLL messages are matched against this slider's window.
  slider_ = &slider;
  onScroll_ = std::move(onScroll);
  onChange_ = std::move(onChange);
  ::SetScrollRange(slider.hwnd(), SB_CTL, kOpacityMin, kOpacityMax, FALSE);
  ::SetScrollPos(slider.hwnd(), SB_CTL, position, TRUE);
}

bool SkinnedPanel::AnswerSliderScroll(WPARAM wp, LPARAM lp) const {
  HWND bar = reinterpret_cast<HWND>(lp);
  // Messages from other scroll bars, or with no control in lp (a window's own scroll bar), are not
  // the slider's.
  if (slider_ == nullptr || bar == nullptr || bar != slider_->hwnd()) return false;
  // When ApplyScroll gives false, the message still counts as answered but runs no handler; the
  // test shows SB_ENDSCROLL doing this.
  if (!ApplyScroll(bar, wp, kOpacityMin, kOpacityMax)) return true;
  // A thumb drag runs onScroll; any other applied move, even one that leaves the value unchanged
  // at a limit, runs onChange.
  if (LOWORD(wp) == SB_THUMBTRACK) {
    if (onScroll_) onScroll_();
  } else {
    if (onChange_) onChange_();
  }
  return true;
}

int16_t SkinnedPanel::TakeSliderOpacity(HWND panel) const {
  // The value lies within kOpacityMin to kOpacityMax, so it fits int16_t.
  const auto opacity = static_cast<int16_t>(slider_->Value());
  SetOpacity(panel, opacity);
  return opacity;
}

// Measured in the line's own device context, where the font is drawn; the condensed font is only
// looked for once a text needs it, as looking up the installed faces is slow.
void SkinnedPanel::FitLineFont(HWND line, const std::wstring& text, HFONT regular) {
  RECT box{};
  ::GetClientRect(line, &box);
  DeviceContext dc = DeviceContext::ForWindow(line);
  SIZE size{};
  {
    // Always measured in regular, even while the line shows the condensed font.
    SelectedObject keep(dc.get(), regular);
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  }
  HFONT chosen = regular;
  // Too wide only when the extent exceeds the client width, e.g. 130 pixels of text in a 120-pixel
  // line.
  if (size.cx > box.right) {
    // The condensed font is made once and kept in condensed_ for every later line.
    if (!condensed_) {
      const wchar_t* face = FirstInstalledFace(std::span<const wchar_t* const>(condensedFaces_));
      // With none of the faces installed, condensed_ stays empty and the search runs again at the
      // next text that is too wide.
      if (face != nullptr) {
        condensed_ = MakeFont({.face = face, .height = -11, .pitch = VARIABLE_PITCH});
      }
    }
    if (condensed_) chosen = condensed_.get();
  }
  // WM_SETFONT, which redraws the line, is sent only when the font really changes.
  if (chosen != reinterpret_cast<HFONT>(::SendMessageW(line, WM_GETFONT, 0, 0))) {
    ::SendMessageW(line, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
  }
}

} // namespace ml::win
