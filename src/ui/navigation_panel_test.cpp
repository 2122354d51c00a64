/*
 * Tests the navigation panel against fake platform ports and a temporary folder. Each test gets
 * the panel through program_.forms.Get<Form2>, which loads it and runs Form_Load, and then checks
 * the fake settings store, the panel's controls or the program's replay state. Buttons are pressed
 * with BM_CLICK, so the clicks reach the panel through WM_COMMAND and OnCommand as real presses
 * do. Tests that load the setup window do so over an empty data folder, so that it lists no
 * security.
 */
#include "ui/navigation_panel.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/ports_test_support.h"
#include "common/test_support.h"
#include "common/utf16.h"
#include "desktop/screen.h"
#include "replay/chart_automation.h"
#include "replay/replay_control.h"
#include "ui/program.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"
#include "ui/window_test_support.h"

namespace ml {
namespace {

using test::TextWidthInLabel;

class Form2Test : public ::testing::Test {
 protected:
  // Resets the EndProgram hook that LoadSetup set, when the setup window is still loaded.
  void TearDown() override {
    if (Form1* f = program_.forms.IfLoaded<Form1>()) f->EndProgram = nullptr;
  }
  std::string Setting(const std::string& key) {
    auto it = settings_.values.find({"Marketloom", "Settings", key});
    return it == settings_.values.end() ? "<none>" : it->second;
  }
  void Store(const std::string& key, const std::string& value) {
    settings_.SaveSetting("Marketloom", "Settings", key, value);
  }
  // The setup window over an empty data folder of its own, so that no security is listed.
  Form1& LoadSetup() {
    // The trailing backslash keeps the folder in the same form as a saved path.
    Store("LastPath", (temp_.Path() / "Empty").string() + "\\");
    Form1& f = program_.forms.Get<Form1>();
    // A no-op, so nothing the setup window calls through EndProgram runs during the test.
    f.EndProgram = [] {};
    return f;
  }

  FakeLocale locale_;
  FakeDialogs dialogs_;
  FakeSettingsStore settings_;
  FakeWaiter waiter_;
  FakeChartApp chartApp_;
  FakeRegistry registry_; // nothing installed
  test::TempDir temp_;
  // Every request for the registry gets the same fake, which has nothing installed.
  Program program_{Platform{locale_, dialogs_, settings_, waiter_, chartApp_,
                            [this]() -> RegistryAccess& { return registry_; }}};
};

TEST_F(Form2Test, FirstLoadPlacesThePanelNearTheBottomLeftAndSavesThePlace) {
  Form2& nav = program_.forms.Get<Form2>();
  EXPECT_FALSE(nav.Visible());
  EXPECT_EQ(nav.Width(), 4215);
  EXPECT_EQ(nav.Height(), 1155);
  // Form_Load's first-run formula: with a height of 1155 twips, top = screen height - 2887.5 -
  // 500, allowed one pixel of rounding.
  const double top = win::ScreenHeightTwips() - 2.5 * 1155 - 500;
  EXPECT_NEAR(nav.Top(), top, win::TwipsPerPixelY());
  EXPECT_EQ(nav.Left(), 90); // 100 twips on whole pixels of 15 twips
  EXPECT_EQ(Setting("NavTop"), std::to_string(nav.Top()));
  EXPECT_EQ(Setting("NavLeft"), std::to_string(nav.Left()));
  EXPECT_EQ(program_.Positions.NavTop, std::to_string(nav.Top()));
  EXPECT_EQ(nav.iTransparent, 250);
  EXPECT_EQ(nav.HScrollx.Value(), 250);
  EXPECT_EQ(nav.txtRefresh.Text(), "1");
  // Form_Load renames First and Last with kFastStep, 30 here.
  EXPECT_EQ(nav.ToolTipText(nav.Image6), "Previous 30 Bars");
  EXPECT_EQ(nav.ToolTipText(nav.Image7), "Next 30 Bars");
  EXPECT_EQ(nav.ToolTipText(nav.Image3), "Play");
  EXPECT_EQ(nav.ToolTipText(nav.Image5), "Close & Return");
  EXPECT_NE(::GetWindowLongW(nav.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  wchar_t caption[32] = {};
  ::GetWindowTextW(nav.hwnd(), caption, 32);
  EXPECT_STREQ(caption, L"Marketloom");
}

TEST_F(Form2Test, SavedPlaceAndOpacityComeBack) {
  // A NavTop other than "0" makes Form_Load use the saved place instead of the first-run place.
  Store("NavTop", "3000");
  Store("NavLeft", "0");
  Store("ControlPannelTransparent", "120");
  Form2& nav = program_.forms.Get<Form2>();
  EXPECT_EQ(nav.Top(), 3000);
  EXPECT_EQ(nav.Left(), 0);
  EXPECT_EQ(nav.iTransparent, 120);
  EXPECT_EQ(nav.HScrollx.Value(), 120);

  // SetValue counts as a move of the slider: HScrollx_Change takes the new iTransparent and
  // applies it as the layered window's alpha.
  nav.HScrollx.SetValue(60); // as a move of the slider
  EXPECT_EQ(nav.iTransparent, 60);
  BYTE alpha = 0;
  ::GetLayeredWindowAttributes(nav.hwnd(), nullptr, &alpha, nullptr);
  EXPECT_EQ(alpha, 60);
  EXPECT_EQ(Setting("ControlPannelTransparent"), "120"); // saved only at the close
  program_.forms.Unload<Form2>();
  EXPECT_EQ(Setting("ControlPannelTransparent"), "60");
  // Loading the panel again reads the value saved at unload.
  EXPECT_EQ(program_.forms.Get<Form2>().iTransparent, 60);
}

TEST_F(Form2Test, StatusLineShowsLoadingForAnEmptyText) {
  Form2& nav = program_.forms.Get<Form2>();
  nav.ShowStatus("");
  EXPECT_EQ(nav.Label6.Text(), "Loading... Please wait.");
  // Called through the StatusLine interface, as the replay and the orders call it.
  StatusLine& line = nav;
  line.ShowStatus("Begin ... ");
  EXPECT_EQ(nav.Label6.Text(), "Begin ... ");
}

TEST_F(Form2Test, StatusLineOfABarFitsTheLabelWhole) {
  Form2& nav = program_.forms.Get<Form2>();
  RECT box{};
  ::GetClientRect(nav.Label6.hwnd(), &box);
  for (const char* text :
       {"[PTT]  Date: 12/18/2023 00:00:00  Close: 36.25",
        "[SET50]  Date: 12/28/2023 16:30:00  Close: 912.5", "Loading... Please wait."}) {
    nav.ShowStatus(text);
    EXPECT_EQ(nav.Label6.Text(), text);
    EXPECT_LE(TextWidthInLabel(nav.Label6), box.right) << text;
    // Written straight to the label, as the replay does, so the font fitting of the subclassed
    // label's WM_SETTEXT is checked without ShowStatus.
    nav.Label6.SetText(""); // the replay writes the label itself
    nav.Label6.SetText(text);
    EXPECT_LE(TextWidthInLabel(nav.Label6), box.right) << text;
  }
}

TEST_F(Form2Test, PlayWithoutSymbolIsToldAndPauseShowsPlay) {
  Form1& setup = LoadSetup();
  // With no security listed, the setup window's combo holds no symbol.
  ASSERT_EQ(setup.Combo1.Text(), "");
  Form2& nav = program_.forms.Get<Form2>();
  dialogs_.boxes.clear();
  ::SendMessageW(nav.Image3.hwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].text, kNoSymbolMessage);
  // Play without a symbol shows one message box and leaves the replay asked to stop.
  EXPECT_TRUE(program_.Replay.StopRequested);

  // Cleared so that only the Pause press can set it again.
  program_.Replay.StopRequested = false;
  ::SendMessageW(nav.Image4.hwnd(), BM_CLICK, 0, 0);
  EXPECT_TRUE(program_.Replay.StopRequested);
  // After Pause, Play shows and Pause hides, the trading panel's Combo2 is enabled, and the setup
  // window has Option1[0] at 1 and DTPicker1 disabled.
  EXPECT_TRUE(nav.Image3.Visible());
  EXPECT_FALSE(nav.Image4.Visible());
  EXPECT_TRUE(program_.forms.Get<Form3>().Combo2.Enabled());
  EXPECT_EQ(setup.Option1[0].Value(), 1);
  EXPECT_FALSE(setup.DTPicker1.Enabled());
}

// Needs the foreground: on a desktop of its own.
class Form2InFrontTest : public Form2Test {};

// Key presses reach the focused control only while the panel is the foreground window.
TEST_F(Form2InFrontTest, TabMovesBetweenTheOpacitySliderAndTheRefreshCount) {
  LoadSetup();
  Form2& nav = program_.forms.Get<Form2>();
  nav.Show();
  ::SetForegroundWindow(nav.hwnd());
  test::FocusTracker focus;
  focus.Focus(nav.HScrollx.hwnd());
  // CreateHidden gives WS_TABSTOP only to HScrollx and txtRefresh, so each press, either way,
  // lands on the other one.
  test::PressKey(focus.Last(), VK_TAB);
  EXPECT_EQ(focus.Control(nav.hwnd()), nav.txtRefresh.hwnd());
  test::PressKey(focus.Last(), VK_TAB);
  EXPECT_EQ(focus.Control(nav.hwnd()), nav.HScrollx.hwnd());
  test::PressKey(focus.Last(), VK_TAB, true);
  EXPECT_EQ(focus.Control(nav.hwnd()), nav.txtRefresh.hwnd());
  // The tab moved the focus without being typed into the edit.
  EXPECT_EQ(nav.txtRefresh.Text(), "1");
}

TEST_F(Form2Test, CloseAndReturnClosesBothPanelsAndBringsTheSetupWindowBack) {
  Form1& setup = LoadSetup();
  // Hidden first, so that Close & Return is what shows the setup window and its ImgDonate again.
  setup.Hide();
  setup.ImgDonate.SetVisible(false);
  Form2& nav = program_.forms.Get<Form2>();
  program_.forms.Get<Form3>();
  // Move takes left then top, so the saved NavLeft is 1500 and NavTop is 4500.
  nav.Move(1500, 4500);
  nav.Show();
  ::SendMessageW(nav.Image5.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(program_.forms.IfLoaded<Form2>(), nullptr);
  EXPECT_EQ(program_.forms.IfLoaded<Form3>(), nullptr);
  EXPECT_EQ(Setting("NavTop"), "4500");
  EXPECT_EQ(Setting("NavLeft"), "1500");
  EXPECT_TRUE(setup.Visible());
  EXPECT_TRUE(setup.ImgDonate.Visible());
  // Play is still shown, so no replay counts as running and Close & Return does not stop one.
  EXPECT_FALSE(program_.Replay.StopRequested);
  // The next touch loads the panel again at the saved place.
  EXPECT_EQ(program_.forms.Get<Form2>().Top(), 4500);
}

// During a replay (Play hidden, Pause shown) Close & Return pauses first, and the running feed
// takes no further bar. Any close of the panel from outside (Alt+F4, WM_CLOSE) is its Close &
// Return, run once: never a replay left feeding with no panel to pause it.
TEST_F(Form2Test, CloseAndReturnDuringTheReplayPausesIt) {
  struct Case {
    const char* what;
    std::function<void(HWND)> close;
  } cases[] = {
      {"Close & Return",
       [](HWND nav) {
         ::SendMessageW(::GetDlgItem(nav, navigation_panel_ids::kImage5), BM_CLICK, 0, 0);
       }},
      {"WM_CLOSE", [](HWND nav) { ::SendMessageW(nav, WM_CLOSE, 0, 0); }},
      {"Alt+F4", [](HWND nav) { ::SendMessageW(nav, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"a second close during the slides",
       [](HWND nav) {
         ::PostMessageW(nav, WM_CLOSE, 0, 0);
         ::SendMessageW(nav, WM_CLOSE, 0, 0);
       }},
  };
  Form1& setup = LoadSetup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setup.Hide();
    setup.ImgDonate.SetVisible(false);
    Form2& nav = program_.forms.Get<Form2>();
    program_.forms.Get<Form3>();
    // Near the bottom of the screen, where the slides run close to its edge.
    nav.Move(1500, win::ScreenHeightTwips() - 1500);
    nav.Show();
    // Play hidden and Pause shown is how Image5_Click sees a running replay, which makes it call
    // StopSimulationNow.
    nav.Image3.SetVisible(false);
    nav.Image4.SetVisible(true);
    program_.Replay.StopRequested = false;
    const uint32_t run = program_.Replay.FeedRun;
    const std::string top = std::to_string(nav.Top());
    // In the last case the posted and the sent close both reach OnClose, and closing_ makes the
    // later one return at once, so FeedRun and the saved place show a single Close & Return.
    c.close(nav.hwnd());
    EXPECT_TRUE(program_.Replay.StopRequested);
    EXPECT_EQ(program_.Replay.FeedRun, run + 1) << "the running loop ends without another bar";
    EXPECT_EQ(program_.forms.IfLoaded<Form2>(), nullptr);
    EXPECT_EQ(program_.forms.IfLoaded<Form3>(), nullptr);
    EXPECT_TRUE(setup.Visible());
    EXPECT_TRUE(setup.ImgDonate.Visible());
    EXPECT_EQ(Setting("NavTop"), top);
    // Frees the unloaded forms as main's message loop does between messages, so the next case
    // loads a new panel.
    program_.forms.CollectGarbage();
  }
}

} // namespace
} // namespace ml
