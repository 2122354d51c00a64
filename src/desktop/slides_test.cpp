#include "desktop/slides.h"

#include <gtest/gtest.h>

#include "common/conversions.h"
#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "desktop/message_wait_test_support.h"
#include "desktop/screen.h"
#include "desktop/window.h"

namespace ml::win {
namespace {

using test::WaitTest;

// Slides on a screen 11,520 twips high.
class SlideTest : public WaitTest {
 protected:
  static constexpr int16_t kScreen = 11520;
  void SetUp() override {
    WaitTest::SetUp();
    ASSERT_TRUE(window_.Create(WS_EX_TOOLWINDOW, L"slide", WS_POPUP, 0, 0, 40, 30));
  }
  POINT Position() const {
    RECT r{};
    ::GetWindowRect(window_.hwnd(), &r);
    return POINT{r.left, r.top};
  }
  static int Px(int twips) { return TwipsToPixels(twips, TwipsPerPixelY()); }

  FakeDialogs dialogs_;
  Window window_{dialogs_};
};

TEST_F(SlideTest, SlidesStopAtTheLastStepBeforeTheEnd) {
  SlideIn(window_.hwnd(), "1000", "300", kScreen);
  EXPECT_EQ(Position().y, Px(1020));
  EXPECT_EQ(Position().x, TwipsToPixels(300, TwipsPerPixelX()));

  SlideOut(window_.hwnd(), "1000", "600", kScreen);
  EXPECT_EQ(Position().y, Px(11500));
  EXPECT_EQ(Position().x, TwipsToPixels(600, TwipsPerPixelX()));
}

TEST_F(SlideTest, StartBeyondTheEndOnlySetsTheLeft) {
  ::SetWindowPos(window_.hwnd(), nullptr, 5, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SlideOut(window_.hwnd(), "12000", "1500", kScreen);
  EXPECT_EQ(Position().y, 7);
  EXPECT_EQ(Position().x, TwipsToPixels(1500, TwipsPerPixelX()));
}

TEST_F(SlideTest, PositionTextsThatAreNoNumberRaise) {
  EXPECT_THROW(SlideIn(window_.hwnd(), "top", "0", kScreen), RuntimeError);
}

} // namespace
} // namespace ml::win
