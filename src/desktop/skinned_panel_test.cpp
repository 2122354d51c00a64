/*
 * Tests the opacity slider and the colour answers of SkinnedPanel on real windows: a hidden popup
 * holding two horizontal scroll bars, one attached as the slider starting at kOpacityMin and one
 * left alone. Answer passes a WM_HSCROLL code for either bar to AnswerSliderScroll and reports
 * which callback ran, as each callback appends its name to ran_.
 */
#include "desktop/skinned_panel.h"

#include <gtest/gtest.h>

#include <string>

namespace ml::win {
namespace {

class SkinnedPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plain STATIC class serves as the panel window; it is never shown.
    panel_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(panel_, nullptr);
    for (Control* bar : {&slider_, &other_}) {
      bar->Attach(::CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | SBS_HORZ, 0, 0, 100, 14,
                                    panel_, nullptr, ::GetModuleHandleW(nullptr), nullptr));
      ASSERT_NE(bar->hwnd(), nullptr);
    }
    // Only slider_ is attached; other_ checks that another bar's messages are refused.
    looks_.AttachOpacitySlider(
        slider_, SkinnedPanel::kOpacityMin, [this] { ran_ += "scroll"; },
        [this] { ran_ += "change"; });
  }
  void TearDown() override { ::DestroyWindow(panel_); }

  // Which handler a WM_HSCROLL ran: "" none, "scroll" or "change"; answered says whether the
  // message was the slider's.
  std::string Answer(const Control& bar, WPARAM wp, bool& answered) {
    // Cleared first, so the result names only this message's handler.
    ran_.clear();
    answered = looks_.AnswerSliderScroll(wp, reinterpret_cast<LPARAM>(bar.hwnd()));
    return ran_;
  }

  HWND panel_ = nullptr;
  Control slider_, other_;
  SkinnedPanel looks_{L"Arial Narrow"};
  std::string ran_;
};

TEST_F(SkinnedPanelTest, SliderMovesWithinItsRangeAndNamesDragsAndChanges) {
  EXPECT_EQ(slider_.Value(), 5);
  struct Case {
    WPARAM wp;
    const char* ran;
    int value;
  };
  // The cases run in order, each starting from the previous value: a page step is 10 (5 to 15),
  // thumb codes carry the position in the high word, SB_RIGHT goes to the maximum and a thumb
  // position past it is limited to 250.
  const Case cases[] = {
      {SB_LINELEFT, "change", 5}, // already at the minimum: still a change
      {SB_PAGERIGHT, "change", 15},
      {MAKEWPARAM(SB_THUMBTRACK, 120), "scroll", 120},
      {MAKEWPARAM(SB_THUMBPOSITION, 130), "change", 130},
      {SB_RIGHT, "change", 250},
      {MAKEWPARAM(SB_THUMBPOSITION, 255), "change", 250},
      {SB_ENDSCROLL, "", 250},
  };
  for (const Case& c : cases) {
    // The scroll code labels any failure.
    SCOPED_TRACE(LOWORD(c.wp));
    bool answered = false;
    EXPECT_EQ(Answer(slider_, c.wp, answered), c.ran);
    EXPECT_TRUE(answered);
    EXPECT_EQ(slider_.Value(), c.value);
  }

  // Another scroll bar's message, or one without a control, is left to the window.
  bool answered = true;
  // answered starts true, so the false must come from the call.
  EXPECT_EQ(Answer(other_, SB_PAGERIGHT, answered), "");
  EXPECT_FALSE(answered);
  EXPECT_EQ(other_.Value(), 0);
  // An lp of 0 is a window's own scroll bar.
  EXPECT_FALSE(looks_.AnswerSliderScroll(SB_PAGERIGHT, 0));
  EXPECT_EQ(ran_, "");
}

TEST_F(SkinnedPanelTest, ColourAnswerKeepsOneBrushOfEachColour) {
  SkinnedPanel& looks = looks_;
  DeviceContext dc = DeviceContext::ForWindow(panel_);
  const auto panelBrush = reinterpret_cast<HBRUSH>(
      looks.ColourAnswer(dc.get(), SkinnedPanel::kTextColour, SkinnedPanel::kPanelColour));
  EXPECT_EQ(::GetTextColor(dc.get()), SkinnedPanel::kTextColour);
  EXPECT_EQ(::GetBkColor(dc.get()), SkinnedPanel::kPanelColour);
  LOGBRUSH lb{};
  // A full-size LOGBRUSH read shows that the LRESULT is a brush handle.
  ASSERT_EQ(::GetObjectW(panelBrush, sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
  EXPECT_EQ(lb.lbColor, SkinnedPanel::kPanelColour);

  const auto white =
      reinterpret_cast<HBRUSH>(looks.ColourAnswer(dc.get(), RGB(0, 0, 255), RGB(255, 255, 255)));
  // A new background colour gets a brush of its own.
  EXPECT_NE(white, panelBrush);
  EXPECT_EQ(::GetTextColor(dc.get()), RGB(0, 0, 255));
  // Asking again for the panel colour gives back the first brush, not a new one.
  EXPECT_EQ(reinterpret_cast<HBRUSH>(looks.ColourAnswer(dc.get(), SkinnedPanel::kTextColour,
                                                        SkinnedPanel::kPanelColour)),
            panelBrush);
}

} // namespace
} // namespace ml::win
