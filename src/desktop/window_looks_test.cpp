/*
 * Tests the window looks against a real hidden 284 x 141 pixel popup made by a bare Window
 * subclass with fake dialogs. They cover the opacity range and layered style, the twips-to-pixel
 * rounding, the rounded region's box and corners, region resources, the image nudge and the
 * topmost style. The resource tests need resources 101, 102 and 103 of type CUSTOM in the test
 * module and no resource 999.
 */
#include "desktop/window_looks.h"

#include <gtest/gtest.h>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "desktop/screen.h"
#include "desktop/window.h"

namespace ml::win {
namespace {

class LooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 284 x 141 is what 4260 x 2115 twips give at 15 twips per pixel in the rounding test.
    ASSERT_TRUE(window_.Create(WS_EX_TOOLWINDOW, L"looks", WS_POPUP, 10, 10, 284, 141));
  }
  class Plain : public Window {
   public:
    using Window::Window;
  };
  FakeDialogs dialogs_;
  // Declared after dialogs_, so the window is built after and destroyed before the Dialogs it
  // refers to.
  Plain window_{dialogs_};
};

TEST_F(LooksTest, SetOpacityAcceptsOnly0To255) {
  EXPECT_EQ(SetOpacity(window_.hwnd(), -1), kOpacityOutOfRange);
  EXPECT_EQ(SetOpacity(window_.hwnd(), 256), kOpacityOutOfRange);
  EXPECT_FALSE(::GetWindowLongW(window_.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);

  // 200 twice shows that calling again with the same value keeps the window layered and the alpha
  // set.
  for (int16_t alpha : {0, 255, 200, 200}) {
    EXPECT_EQ(SetOpacity(window_.hwnd(), alpha), kOpacitySet);
    EXPECT_TRUE(::GetWindowLongW(window_.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    // Starts at 1 so that an alpha of 0 must really be written by the call.
    BYTE got = 1;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(window_.hwnd(), nullptr, &got, &flags));
    EXPECT_EQ(got, alpha);
    EXPECT_EQ(flags & LWA_ALPHA, static_cast<DWORD>(LWA_ALPHA));
  }
  // A null handle makes every step fail.
  EXPECT_EQ(SetOpacity(nullptr, 100), kOpacityFailed);
}

TEST(RoundWindowSizeTest, TwipsToPixelsRoundHalvesToEven) {
  SIZE at15 = RoundedRegionPixels(4260, 2115, 15, 15);
  EXPECT_EQ(at15.cx, 284);
  EXPECT_EQ(at15.cy, 141);
  SIZE at12 = RoundedRegionPixels(4260, 2115, 12, 12); // 355 x 176.25
  EXPECT_EQ(at12.cx, 355);
  EXPECT_EQ(at12.cy, 176);
  EXPECT_EQ(RoundedRegionPixels(30, 42, 12, 12).cx, 2); // 2.5 -> 2
  EXPECT_EQ(RoundedRegionPixels(30, 42, 12, 12).cy, 4); // 3.5 -> 4
}

TEST_F(LooksTest, RoundWindowGivesTheWindowARoundedRegionOfItsSize) {
  RoundWindow(window_.hwnd(), 15, 12);
  Region got(::CreateRectRgn(0, 0, 0, 0));
  ASSERT_EQ(::GetWindowRgn(window_.hwnd(), got.get()), COMPLEXREGION);
  // The box of CreateRoundRectRgn(0, 0, 284, 141, 15, 12), without the corners.
  RECT box{};
  ::GetRgnBox(got.get(), &box);
  // The region stops one pixel short of the right and bottom coordinates given, 284 and 141.
  EXPECT_EQ(box.right, 283);
  EXPECT_EQ(box.bottom, 140);
  // Both corners are cut away by the 15 x 12 ellipse, while 7, 0 lies on the top edge past the
  // corner's curve.
  EXPECT_FALSE(::PtInRegion(got.get(), 0, 0));
  EXPECT_FALSE(::PtInRegion(got.get(), 282, 139));
  EXPECT_TRUE(::PtInRegion(got.get(), 7, 0));
  EXPECT_TRUE(::PtInRegion(got.get(), 142, 70));
}

TEST_F(LooksTest, RegionResourceBuildsTheRegionAndTheWindowOwnsIt) {
  Region rgn;
  RegionFromResource(rgn, 101, "CUSTOM");
  ASSERT_TRUE(rgn);
  RECT box{};
  EXPECT_EQ(::GetRgnBox(rgn.get(), &box), COMPLEXREGION);
  // Resource 101 holds a region with box 10, 20 to 50, 40; the point 45, 35 lies outside it, so
  // the region is not a plain rectangle.
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 50);
  EXPECT_EQ(box.bottom, 40);
  EXPECT_TRUE(::PtInRegion(rgn.get(), 12, 35));
  EXPECT_FALSE(::PtInRegion(rgn.get(), 45, 35));

  // A second load replaces (and deletes) the region held before.
  HRGN first = rgn.get();
  RegionFromResource(rgn, 101, "CUSTOM");
  EXPECT_NE(rgn.get(), nullptr);
  // GetObjectType gives 0 for a handle that no longer names a GDI object.
  EXPECT_EQ(::GetObjectType(first), 0u);

  ApplyRegion(window_.hwnd(), rgn);
  // After ApplyRegion the window owns the region and rgn holds nothing.
  EXPECT_FALSE(rgn);
  Region windowRgn(::CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(::GetWindowRgn(window_.hwnd(), windowRgn.get()), COMPLEXREGION);
}

TEST(RegionResourceTest, TooShortResourceLeavesTheHandleAlone) {
  for (int16_t id : {102, 103}) { // zero bytes, one byte
    Region rgn(::CreateRectRgn(0, 0, 5, 5));
    HRGN before = rgn.get();
    RegionFromResource(rgn, id, "CUSTOM");
    EXPECT_EQ(rgn.get(), before) << id;
    // The region held before is still a live object, not deleted.
    EXPECT_EQ(::GetObjectType(before), static_cast<DWORD>(OBJ_REGION)) << id;
  }
}

TEST(RegionResourceTest, MissingResourceRaises) {
  Region rgn;
  try {
    RegionFromResource(rgn, 999, "CUSTOM");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 326);
  }
  // A failed load leaves rgn as empty as it was.
  EXPECT_FALSE(rgn);
}

TEST_F(LooksTest, PressAndReleaseReturnAnImageToItsPlace) {
  HWND img = ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 20, 30, 40,
                               20, window_.hwnd(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(img, nullptr);
  auto position = [&] {
    RECT r{};
    ::GetWindowRect(img, &r);
    ::MapWindowPoints(nullptr, window_.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return POINT{r.left, r.top};
  };
  PressImage(img);
  // Integer rounding of 15 twips to pixels, halves up: 1 at both 15 and 12 twips per pixel.
  const int step = (15 + TwipsPerPixelX() / 2) / TwipsPerPixelX();
  EXPECT_EQ(position().x, 20 + step);
  EXPECT_EQ(position().y, 30 + step);
  ReleaseImage(img);
  // ReleaseImage moves back by the same step, so the button returns to 20, 30.
  EXPECT_EQ(position().x, 20);
  EXPECT_EQ(position().y, 30);
}

TEST_F(LooksTest, AlwaysOnTopMakesTheWindowTopmost) {
  AlwaysOnTop(window_.hwnd());
  EXPECT_TRUE(::GetWindowLongW(window_.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

} // namespace
} // namespace ml::win
