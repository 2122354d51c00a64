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
    parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 300, 200,
                                nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override { ::DestroyWindow(parent_); }

  std::vector<HWND> Children() const {
    std::vector<HWND> out;
    for (HWND c = ::GetWindow(parent_, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
      out.push_back(c);
    }
    return out;
  }

  HWND parent_ = nullptr;
};

using CreateControlsTest = ParentTest;

TEST_F(CreateControlsTest, CreatesEachControlAsSpecifiedInOrderAndFillsItsMember) {
  Font font = MakeFont({.face = L"Tahoma", .height = -11});
  Control caption, box;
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
  EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(caption.hwnd(), GWL_STYLE)) &
                (WS_CHILD | WS_VISIBLE | SS_TYPEMASK),
            static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SS_RIGHT));
  EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(caption.hwnd(), WM_GETFONT, 0, 0)), font.get());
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
  EXPECT_EQ(::GetWindowLongW(children[2], GWL_STYLE) & WS_VISIBLE, 0);
}

// A class that no one registered makes its control fail.
constexpr const wchar_t* kNoSuchClass = L"MarketloomNoSuchControlClass";

TEST_F(CreateControlsTest, AFailureThatThrowsStopsTheCreationThere) {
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
      throw RuntimeError(7, "A control of the panel could not be created");
    });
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
    EXPECT_NE(last.hwnd(), nullptr);
    ::DestroyWindow(last.hwnd());
  }
}

} // namespace
} // namespace ml::win
