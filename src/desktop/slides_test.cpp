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

// A place that 16-bit twips cannot hold (a second screen) is taken at once, without a slide and
// without an error: the window ends where the slide would have ended.
TEST_F(SlideTest, PlacesBeyondSixteenBitsAreTakenWithoutSliding) {
  struct Case {
    bool in;
    const char *top, *left;
    int endTop, endLeft; // twips; endTop -1: the top stays
  } cases[] = {
      {false, "1000", "33000", 11500, 33000}, {false, "1000", "-40000", 11500, -40000},
      {false, "40000", "300", -1, 300},       {true, "1000", "33000", 1020, 33000},
      {true, "-33000", "300", -32980, 300},   {true, "1000.5", "32768", 1020, 32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in ? "in " : "out ") + c.top + ", " + c.left);
    ::SetWindowPos(window_.hwnd(), nullptr, 5, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (c.in) {
      EXPECT_NO_THROW(SlideIn(window_.hwnd(), c.top, c.left, kScreen));
    } else {
      EXPECT_NO_THROW(SlideOut(window_.hwnd(), c.top, c.left, kScreen));
    }
    EXPECT_EQ(Position().y, c.endTop == -1 ? 7 : Px(c.endTop));
    EXPECT_EQ(Position().x, TwipsToPixels(c.endLeft, TwipsPerPixelX()));
  }
}

TEST_F(SlideTest, PositionTextsThatAreNoNumberRaise) {
  EXPECT_THROW(SlideIn(window_.hwnd(), "top", "0", kScreen), RuntimeError);
}

} // namespace
} // namespace ml::win
