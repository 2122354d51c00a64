/*
 * Exercises DatePicker inside a hidden popup host built on the same Window base with a fake dialog
 * service, recording each date DateSelected reports and counting Cancel calls. Clicks are
 * simulated by sending BM_CLICK to the button handles, and a date choice by a hand-built
 * MCN_SELECT notification. The size test asks for several sizes and checks that the picker keeps
 * its twips-derived size.
 */
#include "desktop/date_picker.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <vector>

#include "common/ports_test_support.h"
#include "desktop/screen.h"

namespace ml::win {
namespace {

// A Window with no overrides, used only to own the picker's parent window.
class Host : public Window {
 public:
  using Window::Window;
};

class DatePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Create(WS_EX_TOOLWINDOW, L"host", WS_POPUP, 0, 0, 400, 400));
    ASSERT_TRUE(picker_.CreateIn(host_.hwnd(), 10, 10, 500));
    // The handlers are set after creation; they are read only when a button is clicked.
    picker_.DateSelected = [this](const SYSTEMTIME& d) { selected_.push_back(d); };
    picker_.Cancel = [this] { ++cancels_; };
  }
  SIZE Size() const {
    RECT r{};
    ::GetWindowRect(picker_.hwnd(), &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  // The time fields default to zero, so callers pass them only when the time matters.
  static SYSTEMTIME Date(WORD y, WORD m, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0) {
    SYSTEMTIME t{};
    t.wYear = y;
    t.wMonth = m;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    return t;
  }

  // dialogs_ is declared first, so it is built before and destroyed after both windows that use
  // it.
  FakeDialogs dialogs_;
  Host host_{dialogs_};
  DatePicker picker_{dialogs_};
  std::vector<SYSTEMTIME> selected_;
  int cancels_ = 0;
};

TEST_F(DatePickerTest, OkReportsTheStoredDateUntilInitDateIsSet) {
  ::SendMessageW(picker_.cmdOK(), BM_CLICK, 0, 0);
  ASSERT_EQ(selected_.size(), 1u);
  EXPECT_EQ(selected_[0].wYear, 2002);
  EXPECT_EQ(selected_[0].wMonth, 8);
  EXPECT_EQ(selected_[0].wDay, 13);
}

TEST_F(DatePickerTest, InitDateComesBackFromOkAtMidnight) {
  // A time of day is given so the test can see it removed.
  picker_.InitDate(Date(2024, 2, 29, 13, 45, 10));
  ::SendMessageW(picker_.cmdOK(), BM_CLICK, 0, 0);
  ::SendMessageW(picker_.cmdOK(), BM_CLICK, 0, 0); // the control stays as it was
  ASSERT_EQ(selected_.size(), 2u);
  for (const SYSTEMTIME& d : selected_) {
    EXPECT_EQ(d.wYear, 2024);
    EXPECT_EQ(d.wMonth, 2);
    EXPECT_EQ(d.wDay, 29);
    EXPECT_EQ(d.wHour + d.wMinute + d.wSecond + d.wMilliseconds, 0);
  }
  EXPECT_EQ(cancels_, 0);
}

TEST_F(DatePickerTest, CancelReportsOnlyTheCancellation) {
  ::SendMessageW(picker_.cmdcancel(), BM_CLICK, 0, 0);
  EXPECT_EQ(cancels_, 1);
  EXPECT_TRUE(selected_.empty());
}

TEST_F(DatePickerTest, ClickingADateRaisesNothing) {
  // The notification is sent straight to the picker as if from the calendar; OnNotify looks only
  // at hwndFrom and code.
  NMSELCHANGE sel{};
  sel.nmhdr.hwndFrom = picker_.MonthView1();
  sel.nmhdr.idFrom = DatePicker::kMonthViewId;
  sel.nmhdr.code = MCN_SELECT;
  sel.stSelStart = Date(2020, 1, 2);
  sel.stSelEnd = sel.stSelStart;
  ::SendMessageW(picker_.hwnd(), WM_NOTIFY, DatePicker::kMonthViewId,
                 reinterpret_cast<LPARAM>(&sel));
  EXPECT_TRUE(selected_.empty());
  EXPECT_EQ(cancels_, 0);
}

TEST_F(DatePickerTest, StaysSquareWhateverSizeTheHostGives) {
  const SIZE expected{DatePicker::kSizeTwips / TwipsPerPixelX(),
                      DatePicker::kSizeTwips / TwipsPerPixelY()};
  EXPECT_EQ(Size().cx, expected.cx);
  EXPECT_EQ(Size().cy, expected.cy);
  // Sizes larger and smaller than the computed one, and zero, all come back to the computed size.
  for (SIZE s : {SIZE{400, 50}, SIZE{10, 300}, SIZE{0, 0}}) {
    ::SetWindowPos(picker_.hwnd(), nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Size().cx, expected.cx);
    EXPECT_EQ(Size().cy, expected.cy);
  }
}

} // namespace
} // namespace ml::win
