/*
 * Tests the Forms registry and win::Control through CountingForm, a hidden popup with an edit box,
 * a combo box and a check box whose handlers only count what reaches them. The first test takes a
 * form through Get, Unload, CollectGarbage, a fresh Get and a close by the system. The second sets
 * control values by code and checks that each real change reaches OnCommand once. Each test builds
 * its own TestPlatform and Program.
 */
#include "desktop/win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "desktop/controls.h"
#include "ui/program.h"
#include "ui/window_test_support.h"

namespace ml {
namespace {

using test::TestPlatform;

// A form with an edit box, a combo box and a check box whose handlers count what reaches them.
class CountingForm : public win::Form {
 public:
  explicit CountingForm(Program& program) : Form(program.platform.dialogs), program_(program) {}
  std::string Name() const override { return "CountingForm"; }

  win::Control Text1, Combo1, Check1;
  int loads = 0, unloads = 0, changes = 0, clicks = 0, checks = 0;
  // Shared by every CountingForm: raised when a window is created and lowered in the destructor,
  // so it reads 0 only once the unloaded object has been freed.
  static inline int alive = 0;
  CountingForm(const CountingForm&) = delete;
  ~CountingForm() override { --alive; }

 protected:
  void CreateHidden() override {
    ++alive;
    Create(WS_EX_TOOLWINDOW, L"Counting", WS_POPUP, 0, 0, 200, 100);
    auto child = [this](const wchar_t* cls, DWORD style, int id) {
      return ::CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 100, hwnd(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               ::GetModuleHandleW(nullptr), nullptr);
    };
    Text1.Attach(child(L"EDIT", ES_AUTOHSCROLL, 1));
    Combo1.Attach(child(L"COMBOBOX", CBS_DROPDOWN, 2));
    Check1.Attach(child(L"BUTTON", BS_CHECKBOX, 3));
  }
  void Form_Load() override { ++loads; }
  void Form_Unload() override { ++unloads; }
  // The ids 1, 2 and 3 are the child ids given in CreateHidden; each counter takes only its own
  // control's notification.
  bool OnCommand(int id, int code, HWND) override {
    if (id == 1 && code == EN_CHANGE) ++changes;
    if (id == 2 && code == CBN_SELCHANGE) ++clicks;
    if (id == 3 && code == BN_CLICKED) ++checks;
    return true;
  }

 private:
  Program& program_;
};

TEST(FormsTest, FirstTouchLoadsHiddenAndUnloadedFormsComeBackWithTheirLoadStep) {
  TestPlatform tp;
  Program program(tp.Make());
  EXPECT_EQ(program.forms.IfLoaded<CountingForm>(), nullptr);

  CountingForm& first = program.forms.Get<CountingForm>();
  EXPECT_EQ(first.loads, 1);
  EXPECT_FALSE(first.Visible());
  EXPECT_EQ(&program.forms.Get<CountingForm>(), &first); // a second touch loads nothing

  program.forms.Unload<CountingForm>();
  EXPECT_EQ(first.unloads, 1); // the object stays until no handler can run
  EXPECT_FALSE(first.IsCreated());
  EXPECT_EQ(program.forms.IfLoaded<CountingForm>(), nullptr);
  // Empties the graveyard and destroys the unloaded object, so alive falls to 0; first must not be
  // used after this.
  program.forms.CollectGarbage();
  EXPECT_EQ(CountingForm::alive, 0);

  // A new object, so its counters start afresh and loads is 1 again.
  CountingForm& again = program.forms.Get<CountingForm>();
  EXPECT_EQ(again.loads, 1);
  ::SendMessageW(again.hwnd(), WM_CLOSE, 0, 0); // a close by the system unloads the form
  EXPECT_EQ(program.forms.IfLoaded<CountingForm>(), nullptr);
}

TEST(ControlTest, ChangesByCodeReachTheFormsHandlersLikeTheUsers) {
  TestPlatform tp;
  Program program(tp.Make());
  CountingForm& f = program.forms.Get<CountingForm>();

  f.Text1.SetText("C:\\Data \u0e01");
  EXPECT_EQ(f.Text1.Text(), "C:\\Data \u0e01");
  f.Text1.SetText("C:\\Data \u0e01"); // unchanged: no change event
  EXPECT_EQ(f.changes, 1);

  f.Combo1.AddItem("PTT");
  f.Combo1.AddItem("SET50");
  EXPECT_EQ(f.Combo1.ListCount(), 2);
  f.Combo1.SetListIndex(1);
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(f.Combo1.ListIndex(), 1);
  EXPECT_EQ(f.Combo1.Text(), "SET50");
  EXPECT_EQ(f.Combo1.List(0), "PTT");
  f.Combo1.Clear();
  EXPECT_EQ(f.Combo1.ListCount(), 0);

  // Set to 1 twice, the check box still counts one click, as the repeated SetText above counted
  // one change.
  f.Check1.SetValue(1);
  f.Check1.SetValue(1);
  EXPECT_EQ(f.Check1.Value(), 1);
  EXPECT_EQ(f.checks, 1);

  f.Text1.SetEnabled(false);
  EXPECT_FALSE(f.Text1.Enabled());
  f.Text1.SetVisible(false);
  EXPECT_FALSE(f.Text1.Visible());
}

} // namespace
} // namespace ml
