#pragma once
// What the two skinned replay panels (the navigation panel and the trading panel) have in common:
// the skin picture stretched over the whole panel, the colours of the skin where controls sit on
// it, the rounded buttons drawn on it, the always-on-top rounded shape, the opacity slider (5 to
// 250) that sets the panel's opacity, and text lines that change to a condensed face when a text
// is too wide for them.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "desktop/controls.h"
#include "desktop/handles.h"
#include "desktop/win.h"

namespace ml::win {

class SkinnedPanel {
 public:
  // The skin's colours: the panel, the strips and boxes on it, the captions, the buttons' edge
  // and the face of a button without a colour of its own.
  static constexpr COLORREF kPanelColour = RGB(0x0b, 0x25, 0x45);
  static constexpr COLORREF kStripColour = RGB(0x13, 0x31, 0x5c);
  static constexpr COLORREF kTextColour = RGB(0xe8, 0xee, 0xf6);
  static constexpr COLORREF kEdgeColour = RGB(0xc9, 0xd6, 0xe8);
  static constexpr COLORREF kButtonColour = RGB(0x3d, 0x5a, 0x80);
  // The opacity slider's range.
  static constexpr int kOpacityMin = 5;
  static constexpr int kOpacityMax = 250;

  // condensedFaces: the faces, best first, of the text lines' condensed font (see FitLineFont).
  explicit SkinnedPanel(std::initializer_list<const wchar_t*> condensedFaces);

  // Loads the skin from the program's bitmap resource; without it the panel is plain kPanelColour.
  void LoadSkin(int resourceId);
  // The skin stretched over box, the whole of the skin control (owner-drawn static).
  void DrawSkin(HDC dc, const RECT& box) const;
  // The skin control sized to the panel's client area.
  static void SpreadSkin(HWND panel, HWND skin);

  // The panel always on top and rounded (corner ellipse 15 by 12 pixels).
  static void Shape(HWND panel);

  // The answer to WM_CTLCOLORSTATIC: text in the text colour on back, and a brush of back (kept
  // by the panel).
  LRESULT ColourAnswer(HDC dc, COLORREF text, COLORREF back);

  // The rounded face (fill face, kEdgeColour edge) of an owner-drawn button on the panel's colour,
  // sunk by one pixel while pressed; the box it leaves for the caption or glyph.
  RECT DrawButtonFace(const DRAWITEMSTRUCT& item, COLORREF face);

  // Makes slider the panel's opacity slider: its range, at position. Its moves run onScroll while
  // the thumb is dragged and onChange for any other move.
  void AttachOpacitySlider(const Control& slider, int position, std::function<void()> onScroll,
                           std::function<void()> onChange);
  // The answer to WM_HSCROLL (wp, lp): the opacity slider moved (win::ApplyScroll) and its
  // handler run. False for another control's message.
  bool AnswerSliderScroll(WPARAM wp, LPARAM lp) const;
  // Sets panel's opacity to the slider's value and gives it.
  int16_t TakeSliderOpacity(HWND panel) const;

  // Gives line, a text line of the panel, regular while text fits its width and else the
  // condensed font of the same size (made at the first need; regular stays where the system has
  // none of the condensed faces).
  void FitLineFont(HWND line, const std::wstring& text, HFONT regular);

 private:
  std::vector<const wchar_t*> condensedFaces_;
  const Control* slider_ = nullptr;
  std::function<void()> onScroll_, onChange_;
  Bitmap skin_;
  Font condensed_;
  std::map<COLORREF, Brush> brushes_;
};

} // namespace ml::win
