/*
 * Tests CreateControls and ApplyScroll against real child windows of a hidden popup parent, which
 * each test creates in SetUp and destroys in TearDown. The creation tests check the order, ids,
 * styles, geometry and fonts of the windows made, and what a failure handler that throws or
 * returns does to the remaining specs. The scroll test runs a table of request codes and step
 * sizes against one scroll bar and checks both the returned flag and the position that results.
 */
#include "desktop/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/runtime_error.h"
#include "desktop/fonts.h"

namespace ml::win {
namespace {

// A hidden top-level window to hold the controls under test.
class ParentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The STATIC class serves only as a ready-made window class; without WS_VISIBLE the popup is
    // never shown.
    parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 300, 200,
                                nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override { ::DestroyWindow(parent_); }

  std::vector<HWND> Children() const {
    std::vector<HWND> out;
    // GW_CHILD and then GW_HWNDNEXT walk the children in z-order from top to bottom, so a child's
    // index in the vector is its stacking position.
    for (HWND c = ::GetWindow(parent_, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
      out.push_back(c);
    }
    return out;
  }

  HWND parent_ = nullptr;
};

using CreateControlsTest = ParentTest;

TEST_F(CreateControlsTest, CreatesEachControlAsSpecifiedInOrderAndFillsItsMember) {
  // The font is made here so that the first spec can carry it and its handle can be compared after
  // WM_SETFONT.
  Font font = MakeFont({.face = L"Tahoma", .height = -11});
  Control caption, box;
  // The third spec has no member and no WS_VISIBLE, so it can be reached only through the child
  // list and should stay hidden.
  const ControlSpec specs[] = {
      {L"STATIC", L"Vol", WS_VISIBLE | SS_RIGHT, 0, {4, 6, 40, 16}, 301, &caption, font.get()},
      {L"EDIT", L"12", WS_VISIBLE | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, {48, 4, 60, 20}, 302, &box},
      {L"STATIC", L"Name", 0, 0, {}, 303, nullptr},
  };
  CreateControls(parent_, specs);

  const std::vector<HWND> children = Children();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0], caption.hwnd()); // the first lies on top
  EXPECT_EQ(children[1], box.hwnd());
  EXPECT_EQ(::GetDlgCtrlID(children[2]), 303);

  EXPECT_EQ(caption.Id(), 301);
  EXPECT_EQ(caption.Text(), "Vol");
  // Only the child, visible and static-type bits are compared, because the system may add style
  // bits of its own.
  EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(caption.hwnd(), GWL_STYLE)) &
                (WS_CHILD | WS_VISIBLE | SS_TYPEMASK),
            static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SS_RIGHT));
  EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(caption.hwnd(), WM_GETFONT, 0, 0)), font.get());
  // GetWindowRect gives screen coordinates; mapping both corners into the parent's client area
  // brings back the spec's place of 4, 6 and 40 by 16.
  RECT r{};
  ::GetWindowRect(caption.hwnd(), &r);
  ::MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.right - r.left, 40);
  EXPECT_EQ(r.bottom - r.top, 16);

  EXPECT_EQ(box.Id(), 302);
  EXPECT_EQ(box.Text(), "12");
  EXPECT_NE(::GetWindowLongW(box.hwnd(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_NE(::GetWindowLongW(box.hwnd(), GWL_STYLE) & ES_AUTOHSCROLL, 0);
  // Without a font of its own the control keeps the one it was born with.
  EXPECT_NE(reinterpret_cast<HFONT>(::SendMessageW(box.hwnd(), WM_GETFONT, 0, 0)), font.get());
  // That spec's style lacks WS_VISIBLE, and CreateControls adds only WS_CHILD.
  EXPECT_EQ(::GetWindowLongW(children[2], GWL_STYLE) & WS_VISIBLE, 0);
}

// A class that no one registered makes its control fail.
constexpr const wchar_t* kNoSuchClass = L"MarketloomNoSuchControlClass";

TEST_F(CreateControlsTest, AFailureThatThrowsStopsTheCreationThere) {
  // The handler throws on the second spec, so the loop stops there: the first member holds a
  // window, the failing member and the last stay null, and the parent has one child.
  Control first, missing, last;
  const ControlSpec specs[] = {
      {L"STATIC", L"", WS_VISIBLE, 0, {0, 0, 10, 10}, 1, &first},
      {kNoSuchClass, L"", WS_VISIBLE, 0, {0, 0, 10, 10}, 2, &missing},
      {L"STATIC", L"", WS_VISIBLE, 0, {0, 0, 10, 10}, 3, &last},
  };
  int failures = 0;
  try {
    CreateControls(parent_, specs, [&] {
      ++failures;
      // The number and text only need to come back unchanged through the catch below.
      throw RuntimeError(7, "A control of the panel could not be created");
    });
    // Reaching this line means the handler never threw.
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 7);
    EXPECT_EQ(e.Description(), "A control of the panel could not be created");
  }
  EXPECT_EQ(failures, 1);
  EXPECT_NE(first.hwnd(), nullptr);
  EXPECT_EQ(missing.hwnd(), nullptr);
  EXPECT_EQ(last.hwnd(), nullptr);
  EXPECT_EQ(Children().size(), 1u);
}

TEST_F(CreateControlsTest, WithoutAFailureThatThrowsTheOthersAreStillCreated) {
  for (const bool withHandler : {false, true}) {
    SCOPED_TRACE(withHandler ? "handler that returns" : "no handler");
    // The member starts with a non-null value so the test can see CreateControls overwrite it with
    // null on failure, in both the round with a handler and the round without.
    Control missing(reinterpret_cast<HWND>(1)), last;
    const ControlSpec specs[] = {
        {kNoSuchClass, L"", WS_VISIBLE, 0, {0, 0, 10, 10}, 2, &missing},
        {L"STATIC", L"", WS_VISIBLE, 0, {0, 0, 10, 10}, 3, &last},
    };
    int failures = 0;
    if (withHandler) {
      CreateControls(parent_, specs, [&] { ++failures; });
    } else {
      CreateControls(parent_, specs);
    }
    EXPECT_EQ(failures, withHandler ? 1 : 0);
    EXPECT_EQ(missing.hwnd(), nullptr);
    // The static created in this round is destroyed at the end of the round so the next round
    // starts with no leftover child.
    EXPECT_NE(last.hwnd(), nullptr);
    ::DestroyWindow(last.hwnd());
  }
}

using ApplyScrollTest = ParentTest;

TEST_F(ApplyScrollTest, MovesByTheStepsAndKeepsWithinTheRange) {
  // The bar is not visible, but its position still follows SetScrollPos, which is all these cases
  // read.
  HWND bar = ::CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | SBS_HORZ, 0, 0, 100, 16, parent_,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(bar, nullptr);
  ::SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
  // Each case sets the start position, applies the code with the given steps over the range 0 to
  // 100, and checks both the return value and the resulting position.
  struct Case {
    ScrollSteps steps;
    int from;
    WPARAM wp;
    bool moved;
    int to;
  };
  const ScrollSteps old{};
  // A line of 5 and a page of 25: from 50, a page left lands on 25 and a page right on 75.
  const ScrollSteps zoom{5, 25};
  const Case cases[] = {
      {old, 50, SB_LINELEFT, true, 49},
      {old, 50, SB_LINERIGHT, true, 51},
      {old, 50, SB_PAGELEFT, true, 40},
      {old, 50, SB_PAGERIGHT, true, 60},
      {zoom, 50, SB_LINELEFT, true, 45},
      {zoom, 50, SB_LINERIGHT, true, 55},
      {zoom, 50, SB_PAGELEFT, true, 25},
      {zoom, 50, SB_PAGERIGHT, true, 75},
      {zoom, 3, SB_LINELEFT, true, 0},     // kept at the minimum
      {zoom, 90, SB_PAGERIGHT, true, 100}, // and at the maximum
      {zoom, 50, SB_LEFT, true, 0},
      {zoom, 50, SB_RIGHT, true, 100},
      {zoom, 50, MAKEWPARAM(SB_THUMBTRACK, 73), true, 73},
      {zoom, 50, MAKEWPARAM(SB_THUMBPOSITION, 12), true, 12},
      {zoom, 50, MAKEWPARAM(SB_THUMBPOSITION, 250), true, 100},
      {zoom, 50, MAKEWPARAM(SB_THUMBPOSITION, 0xFFFF), true, 0}, // -1
      {zoom, 50, SB_ENDSCROLL, false, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << LOWORD(c.wp) << " from " << c.from << " steps "
                                    << c.steps.line << "/" << c.steps.page);
    ::SetScrollPos(bar, SB_CTL, c.from, FALSE);
    // The minimum and maximum passed here, not the bar's own range, decide the clamp.
    EXPECT_EQ(ApplyScroll(bar, c.wp, 0, 100, c.steps), c.moved);
    EXPECT_EQ(::GetScrollPos(bar, SB_CTL), c.to);
  }
  // Without steps a line is 1 and a page 10, as before steps could be given.
  ::SetScrollPos(bar, SB_CTL, 20, FALSE);
  // The range passed this time is 5 to 250, so 20 plus the default page of 10 gives 30 without
  // clamping.
  ApplyScroll(bar, SB_PAGERIGHT, 5, 250);
  EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 30);
}

} // namespace
} // namespace ml::win
