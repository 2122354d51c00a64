#include "desktop/win.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "common/conversions.h"
#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "common/test_support.h"
#include "common/utf16.h"
#include "desktop/screen.h"
#include "portfoliodb/portfolio_db_test_support.h"
#include "replay/replay_control.h"
#include "ui/big_number_windows.h"
#include "ui/navigation_panel.h"
#include "ui/program.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"
#include "ui/window_test_support.h"

namespace ml {
namespace {

using test::TestPlatform;
using test::TextWidthInLabel;

class TradingWindowsTest : public ::testing::Test {
 protected:
  TestPlatform tp;
  Program program{tp.Make()};

  Form3& Panel() { return program.forms.Get<Form3>(); }
  // Closes the panel and loads it again, with its load step.
  Form3& ReloadPanel() {
    program.forms.Unload<Form3>();
    return program.forms.Get<Form3>();
  }
  std::string Setting(const std::string& key) {
    return tp.settings.GetSetting("Marketloom", "Settings", key, "<none>");
  }
  static BYTE Opacity(HWND wnd) {
    BYTE alpha = 0;
    DWORD flags = 0;
    ::GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags);
    return alpha;
  }
  // Three bars with closes 10, 9 (lower) and 9 (unchanged).
  void LoadThreeBars() {
    BarSeries& b = program.Bars;
    b = BarSeries{};
    const float closes[] = {10, 9, 9};
    for (int i = 0; i < 3; ++i) {
      b.Dates.push_back(20070125 + i);
      b.Times.push_back(1600);
      b.Opens.push_back(closes[i] - 0.5f);
      b.Highs.push_back(closes[i] + 1);
      b.Lows.push_back(closes[i] - 1);
      b.Closes.push_back(closes[i]);
      b.Volumes.push_back(100);
      b.OpenInterest.push_back(0);
    }
  }
  // A key release in the delay list's edit field, as the user's typing ends.
  void KeyUpInDelayList(const std::string& text) {
    Form3& panel = Panel();
    panel.Combo2.SetText(text);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(::GetComboBoxInfo(panel.Combo2.hwnd(), &info));
    ::SendMessageW(info.hwndItem, WM_KEYUP, '5', 0xC0000001);
  }
};

TEST_F(TradingWindowsTest, FirstStartHasOpacity250AndTheSliderShowsIt) {
  Form3& panel = Panel();
  EXPECT_FALSE(panel.Visible());
  EXPECT_EQ(panel.iTransparent, 250);
  EXPECT_EQ(panel.HScrollx.Value(), 250);
  EXPECT_EQ(Opacity(panel.hwnd()), 250);
  EXPECT_TRUE(::GetWindowLongW(panel.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(panel.chkShowBigform.Value(), 0);
  EXPECT_EQ(panel.txtContractVol.Text(), "1");
  ASSERT_EQ(panel.Combo2.ListCount(), 4);
  EXPECT_EQ(
      panel.Combo2.List(0) + panel.Combo2.List(1) + panel.Combo2.List(2) + panel.Combo2.List(3),
      "03510");
}

// The deepest window under point (client coordinates of parent), and point in its coordinates.
HWND WindowUnder(HWND parent, POINT& point) {
  HWND at = parent;
  for (;;) {
    HWND child = ::ChildWindowFromPointEx(at, point, CWP_SKIPINVISIBLE);
    if (child == nullptr || child == at) return at;
    ::MapWindowPoints(at, child, &point, 1);
    at = child;
  }
}

TEST_F(TradingWindowsTest, TooltipsShowTheirTextsAsWrittenAlsoOverTheDelayListsText) {
  Form3& panel = Panel();
  EXPECT_EQ(panel.ToolTipText(panel.imgLong), "Long");
  EXPECT_EQ(panel.ToolTipText(panel.ImgOffsetShort), "Offset Short");
  EXPECT_EQ(panel.ToolTipText(panel.Image5), "Close & Return"); // the "&" is no access key
  const std::string delayTip = "Select Delay Interval time during running simulate";
  EXPECT_EQ(panel.ToolTipText(panel.Combo2), delayTip);

  // The mouse in the middle of the delay list's text, then over its arrow.
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(::GetComboBoxInfo(panel.Combo2.hwnd(), &info));
  POINT overText{(info.rcItem.left + info.rcItem.right) / 2,
                 (info.rcItem.top + info.rcItem.bottom) / 2};
  POINT overArrow{(info.rcButton.left + info.rcButton.right) / 2,
                  (info.rcButton.top + info.rcButton.bottom) / 2};
  for (POINT* p : {&overText, &overArrow}) {
    ::MapWindowPoints(panel.Combo2.hwnd(), panel.hwnd(), p, 1);
  }
  HWND underText = WindowUnder(panel.hwnd(), overText);
  EXPECT_EQ(underText, info.hwndItem);
  EXPECT_EQ(panel.ToolTipTextAt(underText, overText), delayTip);
  HWND underArrow = WindowUnder(panel.hwnd(), overArrow);
  EXPECT_EQ(underArrow, panel.Combo2.hwnd());
  EXPECT_EQ(panel.ToolTipTextAt(underArrow, overArrow), delayTip);
}

TEST_F(TradingWindowsTest, SliderEndsAreAppliedSavedAtCloseAndRestoredAtLoad) {
  for (int end : {5, 250, 5}) {
    SCOPED_TRACE(end);
    Form3& panel = Panel();
    panel.HScrollx.SetValue(end);
    EXPECT_EQ(panel.iTransparent, end);
    EXPECT_EQ(Opacity(panel.hwnd()), end);
    Form3& again = ReloadPanel();
    EXPECT_EQ(Setting(kPortfolioTransparentKey), std::to_string(end));
    EXPECT_EQ(again.iTransparent, end);
    EXPECT_EQ(again.HScrollx.Value(), end);
    EXPECT_EQ(Opacity(again.hwnd()), end);
  }
  // The user's scrolling stops at the ends.
  Form3& panel = Panel();
  ::SendMessageW(panel.hwnd(), WM_HSCROLL, SB_LINELEFT,
                 reinterpret_cast<LPARAM>(panel.HScrollx.hwnd()));
  EXPECT_EQ(panel.iTransparent, 5);
  ::SendMessageW(panel.hwnd(), WM_HSCROLL, SB_RIGHT,
                 reinterpret_cast<LPARAM>(panel.HScrollx.hwnd()));
  EXPECT_EQ(panel.iTransparent, 250);
  EXPECT_EQ(panel.HScrollx.Value(), 250);
}

TEST_F(TradingWindowsTest, SavedOpacityOutsideTheSliderEndsFailsTheLoadAfterApplyingIt) {
  Panel();
  program.forms.Unload<Form3>();
  tp.settings.SaveSetting("Marketloom", "Settings", kPortfolioTransparentKey, "255");
  try {
    Panel();
    ADD_FAILURE() << "the load step took 255";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 380);
  }
  Form3* panel = program.forms.IfLoaded<Form3>();
  ASSERT_NE(panel, nullptr); // the failing load leaves the panel loaded
  EXPECT_EQ(panel->iTransparent, 255);
}

TEST_F(TradingWindowsTest, DelayListSetsTheDelayOnKeyReleaseAndDoubleClickOnly) {
  Panel();
  const size_t boxes = tp.dialogs.boxes.size();
  program.Replay.BarDelay = 3000;
  KeyUpInDelayList("5");
  EXPECT_EQ(program.Replay.BarDelay, 5000);

  Form3& panel = Panel();
  panel.Combo2.SetListIndex(3); // "10" picked with the mouse: no change yet
  EXPECT_EQ(panel.Combo2.Text(), "10");
  EXPECT_EQ(program.Replay.BarDelay, 5000);

  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(::GetComboBoxInfo(panel.Combo2.hwnd(), &info));
  ::SendMessageW(info.hwndItem, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
  ::SendMessageW(info.hwndItem, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(program.Replay.BarDelay, 10000);

  EXPECT_EQ(tp.dialogs.boxes.size(), boxes) << tp.dialogs.boxes.back().text;
}

TEST_F(TradingWindowsTest, DelayTextsTakeOneRuleOnKeyReleaseDoubleClickAndPlay) {
  Form3& panel = Panel();
  Form2& nav = program.forms.Get<Form2>();
  program.forms.Get<Form1>().Combo1.SetText("PTT");
  tp.chartApp.Add({.title = "MetaStock"});
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(::GetComboBoxInfo(panel.Combo2.hwnd(), &info));
  auto told = [&] {
    return std::count_if(tp.dialogs.boxes.begin(), tp.dialogs.boxes.end(),
                         [](const auto& box) { return box.text == kBadDelayMessage; });
  };

  const std::pair<const char*, std::function<void()>> ways[] = {
      {"key release", [&] { ::SendMessageW(info.hwndItem, WM_KEYUP, '5', 0xC0000001); }},
      {"double click",
       [&] {
         ::SendMessageW(info.hwndItem, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
         ::SendMessageW(info.hwndItem, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
       }},
      {"Play", [&] { nav.Image3_Click(); }},
  };
  struct Case {
    const char* text;
    int16_t delay; // from a delay of 7 s in force
    bool told;
  };
  const Case cases[] = {
      {"0", 0, false},       {"2.5", 2000, false}, {"3.5", 4000, false}, {"32", 32000, false},
      {"-1", 7000, true},    {"-32", 7000, true},  {"-0.4", 0, false},   {"33", 7000, true},
      {"32767", 7000, true}, {"abc", 7000, true},  {"5s", 7000, true},
  };
  for (const auto& [way, act] : ways) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way) + " on \"" + c.text + "\"");
      program.Replay.BarDelay = 7000;
      tp.dialogs.boxes.clear();
      panel.Combo2.SetText(c.text);
      act();
      EXPECT_EQ(program.Replay.BarDelay, c.delay);
      EXPECT_EQ(told(), c.told ? 1 : 0);
    }
  }

  // An empty box: Play takes it as 3 s; the handlers wait for the text being typed.
  for (const auto& [way, act] : ways) {
    SCOPED_TRACE(way);
    program.Replay.BarDelay = 7000;
    tp.dialogs.boxes.clear();
    panel.Combo2.SetText("");
    act();
    EXPECT_EQ(program.Replay.BarDelay, std::string(way) == "Play" ? 3000 : 7000);
    EXPECT_EQ(told(), 0);
  }

  // Each wrong text is told once, however many keys are released on it.
  tp.dialogs.boxes.clear();
  for (const char* text : {"40", "40", "40", "41", "4", "40"}) KeyUpInDelayList(text);
  EXPECT_EQ(told(), 3);
  EXPECT_EQ(program.Replay.BarDelay, 4000);
  EXPECT_TRUE(panel.Combo2.Enabled());
}

// Needs the foreground: on a desktop of its own.
class TradingWindowsInFrontTest : public TradingWindowsTest {};

TEST_F(TradingWindowsInFrontTest, VolumeBoxIsGroupedWhenLeftAndKeepsOtherTexts) {
  Form3& panel = Panel();
  const std::pair<const char*, const char*> cases[] = {
      {"1000", "1,000"}, {"1234.4", "1,234"}, {"2500000", "2,500,000"}, {"abc", "abc"},
      {"", ""},          {"1,000", "1,000"},
  };
  for (const auto& [typed, shown] : cases) {
    SCOPED_TRACE(typed);
    panel.txtContractVol.SetText(typed);
    panel.txtContractVol_Validate();
    EXPECT_EQ(panel.txtContractVol.Text(), shown);
  }

  // The real path: the focus moves from the box to the delay list; a press on an order button
  // on the way leaves the box as typed.
  panel.Show();
  ::SetForegroundWindow(panel.hwnd());
  panel.txtContractVol.SetText("7000");
  ::SetFocus(panel.txtContractVol.hwnd());
  ASSERT_EQ(::GetFocus(), panel.txtContractVol.hwnd());
  ::SendMessageW(panel.imgGraph.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(panel.txtContractVol.Text(), "7000");
  ::SendMessageW(panel.imgGraph.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(200, 200)); // released off it
  EXPECT_EQ(::GetFocus(), panel.txtContractVol.hwnd());
  ::SetFocus(panel.Combo2.hwnd());
  EXPECT_EQ(panel.txtContractVol.Text(), "7,000");
}

TEST_F(TradingWindowsTest, LoadStepSetsTheMoneyOfTheBookFromTheSetupBoxes) {
  Form1& setup = program.forms.Get<Form1>();
  Panel();
  program.Book.LAccum = 4;
  program.Book.SAvgPrice = 12;
  program.Book.LRealised = 77; // kept
  setup.txtContractValue.SetText("15,000");
  setup.txtProfitperContract.SetText("200");
  setup.txtInitPorfolio.SetText("1,000,000.4");
  setup.txtcomm.SetText("2.5");
  ReloadPanel();
  const PositionBook& b = program.Book;
  EXPECT_EQ(b.ContractValue, 15000.0f);
  EXPECT_EQ(b.PointValue, 200.0f);
  EXPECT_EQ(b.Portfolio, 1000000.4f);
  EXPECT_EQ(b.Equity, 1000000.4f);
  EXPECT_EQ(b.UsedMoney, 0.0f);
  EXPECT_EQ(b.Commission, 2.0f); // halves to even
  EXPECT_EQ(b.LAccum, 0.0f);
  EXPECT_EQ(b.SAvgPrice, 0.0f);
  EXPECT_EQ(b.LRealised, 77.0f);
}

TEST_F(TradingWindowsTest, DocksOneHundredTwipsUnderTheSavedNavigationPanelWithHalvesToEven) {
  const int navHeight = program.forms.Get<Form2>().Height();
  Panel();
  // 2914.5 counts as 2914 and 1514.5 as 1514; rounded up they would reach the next pixel.
  program.Positions.NavTop = "2914.5";
  program.Positions.NavLeft = "1514.5";
  Form3& panel = ReloadPanel();
  const int tpp = win::TwipsPerPixelY();
  EXPECT_EQ(panel.Top(), (navHeight + 2914 + 100) / tpp * tpp);
  EXPECT_EQ(panel.Left(), 1514 / win::TwipsPerPixelX() * win::TwipsPerPixelX());

  program.Positions.NavTop = "32700"; // the 16-bit sum overflows
  EXPECT_THROW(ReloadPanel(), RuntimeError);
}

TEST_F(TradingWindowsTest, DocksUnderTheNavigationPanelWhateverTheLocale) {
  const int navHeight = program.forms.Get<Form2>().Height();
  Panel();
  Form1& setup = *program.forms.IfLoaded<Form1>();
  for (win::Control* box : {&setup.txtInitPorfolio, &setup.txtContractValue,
                            &setup.txtProfitperContract, &setup.txtcomm}) {
    box->SetText("1000"); // a number in every locale
  }
  tp.locale.decimalSeparator = ",";
  tp.locale.groupSeparator = ".";
  // Positions are texts of one rule whatever the locale: a point before the decimals.
  program.Positions.NavTop = "2914.5";
  program.Positions.NavLeft = "1514.5";
  Form3& panel = ReloadPanel();
  const int tpp = win::TwipsPerPixelY();
  EXPECT_EQ(panel.Top(), (navHeight + 2914 + 100) / tpp * tpp);
  EXPECT_EQ(panel.Left(), 1514 / win::TwipsPerPixelX() * win::TwipsPerPixelX());
}

TEST_F(TradingWindowsTest, BeforeAnyBarsThePriceWindowShowsZerosAndNoDateWindowExists) {
  Panel();
  EXPECT_EQ(program.forms.IfLoaded<frmBigDateTime>(), nullptr);
  frmBigPrice* price = program.forms.IfLoaded<frmBigPrice>();
  frmBigScore* score = program.forms.IfLoaded<frmBigScore>();
  ASSERT_NE(price, nullptr);
  ASSERT_NE(score, nullptr);
  EXPECT_FALSE(price->Visible());
  EXPECT_FALSE(score->Visible());
  EXPECT_EQ(price->lblScore.Text(), "O: 0.00 H: 0.00 L: 0.00 C: 0.00");
  EXPECT_EQ(price->lblScoreForeColor(), kColourDarkGreen);
  EXPECT_EQ(score->lblScore.Text(), FormatNumber(program.Book.Equity, MoneyFormat, {}));
  EXPECT_EQ(score->lblScoreForeColor(), kColourBlue);
  EXPECT_EQ(score->iTransparent, 200);
  EXPECT_EQ(Opacity(score->hwnd()), 200);
  EXPECT_FALSE(score->lblScoreFontFace().empty());
}

TEST_F(TradingWindowsTest, ColoursFollowTheCloseAndTheEquity) {
  Form3& panel = Panel();
  LoadThreeBars();
  frmBigPrice& price = program.forms.Get<frmBigPrice>();

  program.Replay.CurrentBar = 0; // no previous close: the colour stays
  panel.ShowPosition(" ");
  EXPECT_EQ(price.lblScoreForeColor(), kColourDarkGreen);
  EXPECT_EQ(price.lblScore.Text(), "O: 9.50 H: 11.00 L: 9.00 C: 10.00");
  EXPECT_EQ(program.forms.Get<frmBigDateTime>().lblScore.Text(), "1/25/2007 16:00");

  program.Replay.CurrentBar = 1; // lower close
  panel.ShowPosition("");
  EXPECT_EQ(price.lblScoreForeColor(), kColourRed);
  program.Replay.CurrentBar = 2; // unchanged close
  panel.ShowPosition("");
  EXPECT_EQ(price.lblScoreForeColor(), kColourBlue);
  program.Replay.CurrentBar = 0;
  panel.ShowPosition("");
  EXPECT_EQ(price.lblScoreForeColor(), kColourBlue);
  EXPECT_EQ(program.forms.Get<frmBigDateTime>().lblScoreForeColor(), kColourBlue);

  frmBigScore& score = program.forms.Get<frmBigScore>();
  program.Book.Equity = -1;
  panel.ShowPosition("");
  EXPECT_EQ(score.lblScoreForeColor(), kColourRed);
  EXPECT_EQ(score.lblScore.Text(), "-1");
  program.Book.Equity = 0;
  panel.ShowPosition("");
  EXPECT_EQ(score.lblScoreForeColor(), kColourBlue);
  program.forms.Unload<frmBigScore>();
  EXPECT_EQ(program.forms.Get<frmBigScore>().lblScoreForeColor(), kColourGreen);
  program.forms.Unload<frmBigScore>();
  program.Book.Equity = -1;
  EXPECT_EQ(program.forms.Get<frmBigScore>().lblScoreForeColor(), kColourRed);

  // A bar outside the loaded ones ends the texts at the price, after the lines and the equity.
  program.Replay.CurrentBar = 3;
  program.Book.Equity = 5;
  EXPECT_THROW(panel.ShowPosition(""), RuntimeError);
  EXPECT_EQ(program.forms.Get<frmBigScore>().lblScore.Text(), "5");
  EXPECT_EQ(price.lblScore.Text(), "O: 9.50 H: 11.00 L: 9.00 C: 10.00");
}

TEST_F(TradingWindowsTest, PositionLineFollowsTheMarketKindOfTheDataFolderBox) {
  Form3& panel = Panel();
  Form1& setup = program.forms.Get<Form1>();
  program.Book.LAccum = 1000;
  program.Book.LAvgPrice = 12.5f;
  program.Book.UsedMoney = 12530;
  program.Book.Equity = 100000;
  setup.Text3.SetText("C:\\MetaStock Data\\SET\\");
  panel.ShowPosition(" Long ");
  EXPECT_EQ(panel.Label6.Text(), "(Buy:= 1,000 Shares   Avg. Buy:=12.5 ) ");
  EXPECT_EQ(panel.lblinfo.Text(), "Vol. Buy [12,530]   Porfolio [100,000]");
  setup.Text3.SetText("C:\\MetaStock Data\\set\\"); // the comparison is case-sensitive
  panel.ShowPosition("");
  EXPECT_EQ(panel.Label6.Text(), "( L=1000 Avg=12.5 )  ( S=0 Avg= 0.0 ) ");
  EXPECT_EQ(panel.lblinfo.Text(), "Initial Margin [12,530]   Porfolio [100,000]");
}

TEST_F(TradingWindowsTest, LongPositionAndMoneyLinesFitTheirLabelsWhole) {
  Form3& panel = Panel();
  program.forms.Get<Form1>().Text3.SetText("C:\\MetaStock Data\\TFEX\\");
  program.Book.LAccum = 100;
  program.Book.LAvgPrice = 1234.25f;
  program.Book.SAccum = 100;
  program.Book.SAvgPrice = 1234.25f;
  program.Book.UsedMoney = 1234567;
  program.Book.Equity = 12345678;
  panel.ShowPosition("");
  EXPECT_EQ(panel.Label6.Text(), "( L=100 Avg=1,234.25 )  ( S=100 Avg= 1,234.25 ) ");
  EXPECT_EQ(panel.lblinfo.Text(), "Initial Margin [1,234,567]   Porfolio [12,345,678]");
  for (const win::Control* line : {&panel.Label6, &panel.lblinfo}) {
    RECT box{};
    ::GetClientRect(line->hwnd(), &box);
    EXPECT_LE(TextWidthInLabel(*line), box.right) << line->Text();
  }
}

TEST_F(TradingWindowsTest, BigNumberBoxShowsTheRefreshedWindowsAndRecreatesThemAfterClearing) {
  Form3& panel = Panel();
  Form1& setup = program.forms.Get<Form1>();
  LoadThreeBars();
  program.Replay.CurrentBar = 1;
  panel.ShowPosition("");

  panel.chkShowBigform.SetValue(1);
  frmBigDateTime& date = program.forms.Get<frmBigDateTime>();
  frmBigScore& score = program.forms.Get<frmBigScore>();
  frmBigPrice& price = program.forms.Get<frmBigPrice>();
  EXPECT_TRUE(date.Visible() && score.Visible() && price.Visible());
  EXPECT_EQ(price.lblScore.Text(), "O: 8.50 H: 10.00 L: 8.00 C: 9.00");
  EXPECT_EQ(date.lblScore.Text(), "1/26/2007 16:00");

  // Places: equity top right, price 50 twips under it, date top left.
  const int tppY = win::TwipsPerPixelY();
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN) * win::TwipsPerPixelX();
  EXPECT_EQ(score.Top(), 250 / tppY * tppY);
  EXPECT_NEAR(score.Left(), screenWidth - 1.25 * score.Width(), win::TwipsPerPixelX());
  EXPECT_NEAR(price.Top(), score.Height() + 300, tppY);
  EXPECT_NEAR(price.Left(), screenWidth - 1.25 * price.Width(), win::TwipsPerPixelX());
  EXPECT_NEAR(date.Left(), 150, win::TwipsPerPixelX());

  const int scoreLeft = score.Left();
  score.Move(3000, 6000); // as a drag would
  panel.chkShowBigform.SetValue(0);
  EXPECT_EQ(program.forms.IfLoaded<frmBigDateTime>(), nullptr);
  EXPECT_EQ(program.forms.IfLoaded<frmBigScore>(), nullptr);
  EXPECT_EQ(program.forms.IfLoaded<frmBigPrice>(), nullptr);

  setup.txtInitPorfolio.SetText("1,234,567");
  panel.chkShowBigform.SetValue(1);
  EXPECT_EQ(program.forms.Get<frmBigScore>().lblScore.Text(), "1,234,567");
  EXPECT_EQ(program.forms.Get<frmBigPrice>().lblScore.Text(),
            "O: 111.00 H:222.00 L:333.00 C:444.00");
  EXPECT_EQ(program.forms.Get<frmBigDateTime>().lblScore.Text(), "01/25/2007  - 16:00");
  EXPECT_TRUE(program.forms.Get<frmBigPrice>().Visible());
  EXPECT_EQ(program.forms.Get<frmBigScore>().Left(), scoreLeft); // back at its computed place
  EXPECT_EQ(program.forms.Get<frmBigScore>().Top(), 250 / tppY * tppY);
}

// Close & Return, and any close of the panel from outside (Alt+F4, WM_CLOSE), which is Close &
// Return once: the panel and the equity window close, the price and date windows stay.
TEST_F(TradingWindowsTest, CloseAndReturnLeavesThePriceAndDateWindows) {
  struct Case {
    const char* what;
    std::function<void(Form3&)> close;
  } cases[] = {
      {"Close & Return", [](Form3& f) { ::SendMessageW(f.Image5.hwnd(), BM_CLICK, 0, 0); }},
      {"WM_CLOSE", [](Form3& f) { ::SendMessageW(f.hwnd(), WM_CLOSE, 0, 0); }},
      {"Alt+F4", [](Form3& f) { ::SendMessageW(f.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"a second close during the slide",
       [](Form3& f) {
         const HWND wnd = f.hwnd();
         ::PostMessageW(wnd, WM_CLOSE, 0, 0);
         ::SendMessageW(wnd, WM_CLOSE, 0, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form3& panel = Panel();
    LoadThreeBars();
    panel.ShowPosition("");
    panel.chkShowBigform.SetValue(1);
    panel.HScrollx.SetValue(100);
    // Near the bottom of the screen, so the slide is short.
    panel.Move(300, win::ScreenHeightTwips() - 600);
    c.close(panel);
    EXPECT_EQ(program.forms.IfLoaded<Form3>(), nullptr);
    EXPECT_EQ(program.forms.IfLoaded<frmBigScore>(), nullptr);
    ASSERT_NE(program.forms.IfLoaded<frmBigPrice>(), nullptr);
    ASSERT_NE(program.forms.IfLoaded<frmBigDateTime>(), nullptr);
    EXPECT_TRUE(program.forms.IfLoaded<frmBigPrice>()->Visible());
    EXPECT_TRUE(program.forms.IfLoaded<frmBigDateTime>()->Visible());
    EXPECT_EQ(Setting(kPortfolioTransparentKey), "100");
    program.forms.Unload<frmBigPrice>();
    program.forms.Unload<frmBigDateTime>();
    program.forms.CollectGarbage();
  }
}

TEST_F(TradingWindowsTest, OrderButtonsRunTheOrdersAgainstThePanel) {
  Form3& panel = Panel();
  program.Bars = BarSeries{}; // no bars: the order says so on the info line
  ::SendMessageW(panel.imgOffsetLong.hwnd(), BM_CLICK, 0, 0);
  EXPECT_NE(panel.lblinfo.Text().find("bar"), std::string::npos) << panel.lblinfo.Text();
}

// The panel trading against a portfolio database in a temporary folder: futures with a margin of
// 400, 200 money per point, a portfolio of 100,000, commission 45 and VAT 7 %, on the three bars
// of LoadThreeBars (closes 10, 9, 9).
class PanelOrdersTest : public TradingWindowsTest {
 protected:
  void SetUp() override {
    Form1& setup = program.forms.Get<Form1>();
    setup.Text3.SetText("C:\\MetaStock Data\\Futures\\");
    program.Replay.DataFolder = "C:\\MetaStock Data\\Futures\\";
    setup.txtContractValue.SetText("400");
    setup.txtProfitperContract.SetText("200");
    setup.txtInitPorfolio.SetText("100,000");
    setup.txtcomm.SetText("45");
    setup.txtVAT.SetText("7");
    program.Db.Release();
    OpenConnection(program.Db.Connection, path, false, "", test::MonthFirst);
    LoadThreeBars();
    program.Replay.Symbol = "PTT";
    program.Replay.SymbolInterval = "-1";
    program.Replay.CurrentBar = 0;
    ReloadPanel();
    tp.dialogs.boxes.clear(); // the start-up's own
  }
  void TearDown() override { program.Db.Release(); }

  // Types the volume and presses the order button as the user does.
  void Click(win::Control Form3::*button, const std::string& volume) {
    Form3& panel = Panel();
    panel.txtContractVol.SetText(volume);
    ::SendMessageW((panel.*button).hwnd(), BM_CLICK, 0, 0);
  }
  // A bar step: the next bar, marked to market and shown.
  void StepTo(int32_t bar) {
    program.Replay.CurrentBar = bar;
    program.Replay.CurrentPrice = program.Bars.Closes[bar];
    MarkToMarket(program.Book, program.Replay);
    Panel().ShowPosition("");
  }
  struct StoredRow {
    std::string position;
    double interval, lAccum, sAccum, balance, commission, portfolio;
    bool operator==(const StoredRow&) const = default;
  };
  // The stored trade rows in the order of insertion, read through a connection of their own.
  std::vector<StoredRow> Rows() {
    PortfolioDb reader;
    OpenConnection(reader.Connection, path, false, "");
    std::vector<StoredRow> rows;
    auto q = OpenRecordset(reader.Recordset, reader.Connection,
                           "select Position, SymbolInterval, LAccum, SAccum, BalancePoint, "
                           "Commission, Portfolio from MyPortfolio order by rowid");
    for (; !reader.Recordset.Eof(); reader.Recordset.MoveNext()) {
      auto n = [&](int k) { return reader.Recordset.Field(k).AsNumber(); };
      rows.push_back({reader.Recordset.Field(0).AsText(), n(1), n(2), n(3), n(4), n(5), n(6)});
    }
    return rows;
  }
  test::TempDir dir;
  std::string path = (dir.Path() / kPortfolioDbFileName).string();
};

TEST_F(PanelOrdersTest, TheFourButtonsTradeKeepTheBookShowTheTextsAndStoreTheRows) {
  Form3& panel = Panel();
  const PositionBook& b = program.Book;
  // Long 2 at 10: margin 800, commission 90, VAT 6.3.
  Click(&Form3::imgLong, "2");
  EXPECT_EQ(b.LAccum, 2);
  EXPECT_EQ(b.LAvgPrice, 10);
  EXPECT_EQ(b.UsedMoney, 896.3f);
  EXPECT_EQ(panel.Label6.Text(), "( L=2 Avg=10.0 )  ( S=0 Avg= 0.0 ) ");
  EXPECT_EQ(panel.lblinfo.Text(), "Initial Margin [896]   Porfolio [100,000]");
  // Short 1 at 10: margin 400, commission 45, VAT 3.15.
  Click(&Form3::ImgShort, "1");
  EXPECT_EQ(b.SAccum, 1);
  EXPECT_EQ(b.SAvgPrice, 10);
  EXPECT_EQ(b.UsedMoney, static_cast<float>(45 + 400 + static_cast<double>(3.15f) + 896.3f));
  EXPECT_EQ(panel.Label6.Text(), "( L=2 Avg=10.0 )  ( S=1 Avg= 10.0 ) ");
  EXPECT_EQ(panel.lblinfo.Text(), "Initial Margin [1,344]   Porfolio [100,000]");
  // At 9 the short side gains a point, 200 money; the long side loses 400.
  StepTo(1);
  Click(&Form3::ImgOffsetShort, "1");
  EXPECT_EQ(b.SAccum, 0);
  EXPECT_EQ(b.SRealised, 1);
  EXPECT_EQ(b.Portfolio, 100200);
  EXPECT_EQ(b.Equity, 99800);
  EXPECT_EQ(panel.Label6.Text(), "( L=2 Avg=10.0 )  ( S=0 Avg= 10.0 ) ");
  EXPECT_EQ(panel.lblinfo.Text(), "Initial Margin [896]   Porfolio [99,800]");
  Click(&Form3::imgOffsetLong, "2");
  EXPECT_EQ(b.LAccum, 0);
  EXPECT_EQ(b.LRealised, -2);
  EXPECT_EQ(b.BalancePoint, -1);
  EXPECT_EQ(b.Portfolio, 99800);
  EXPECT_EQ(b.Equity, 99800);
  EXPECT_EQ(panel.Label6.Text(), "( L=0 Avg=10.0 )  ( S=0 Avg= 10.0 ) ");
  EXPECT_EQ(panel.lblinfo.Text(), "Initial Margin [0]   Porfolio [99,800]");

  EXPECT_THAT(Rows(), ::testing::ElementsAre(StoredRow{"Long", -1, 2, 0, 0, 90, 100000},
                                             StoredRow{"Short", -1, 0, 1, 0, 45, 100000},
                                             StoredRow{"Offset Short", -1, 0, 0, 1, 45, 100200},
                                             StoredRow{"Offset Long", -1, 0, 0, -1, 90, 99800}));
  EXPECT_THAT(tp.dialogs.boxes, ::testing::IsEmpty());
}

TEST_F(PanelOrdersTest, VolumesThatAreNotPositiveAreRefusedOnTheInfoLine) {
  Form3& panel = Panel();
  Click(&Form3::imgLong, "2");
  Click(&Form3::ImgShort, "1");
  StepTo(1);
  ASSERT_EQ(Rows().size(), 2u);
  const PositionBook before = program.Book;
  const std::string line = panel.Label6.Text();
  for (const char* volume : {"0", "-1", "-100", "0.0", "-0"}) {
    for (auto button :
         {&Form3::imgLong, &Form3::ImgShort, &Form3::imgOffsetLong, &Form3::ImgOffsetShort}) {
      SCOPED_TRACE(std::string(volume) + " on " + (panel.*button).Text());
      panel.lblinfo.SetText("");
      Click(button, volume);
      EXPECT_EQ(program.Book, before);
      EXPECT_EQ(panel.Label6.Text(), line);
      EXPECT_EQ(panel.lblinfo.Text(), "Order not taken: the volume must be above 0.");
      EXPECT_EQ(program.Replay.CurrentPrice, 9);
    }
  }
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_THAT(tp.dialogs.boxes, ::testing::IsEmpty());
  Click(&Form3::imgLong, "1"); // the panel still trades
  EXPECT_EQ(Rows().size(), 3u);
}

// An offset of more than the side holds is refused on the info line, with the book, the texts and
// the table as they were, on both sides and with either decimal separator; the whole open volume
// is still taken, and an offset of a side that holds nothing still does nothing at all.
TEST_F(PanelOrdersTest, OffsetAboveTheOpenVolumeIsRefusedOnTheInfoLine) {
  for (const char* decimal : {".", ","}) {
    SCOPED_TRACE(std::string("decimal separator ") + decimal);
    tp.locale.decimalSeparator = decimal;
    tp.locale.groupSeparator = *decimal == '.' ? "," : ".";
    program.Db.Release();
    std::filesystem::remove(path);
    OpenConnection(program.Db.Connection, path, false, "", test::MonthFirst);
    program.Replay.CurrentBar = 0;
    program.forms.Get<Form1>().txtInitPorfolio.SetText(
        FormatNumber(100000, MoneyFormat, UserSeparators(tp.locale)));
    Form3& panel = ReloadPanel();
    const std::string half = std::string("2") + decimal + "5";
    Click(&Form3::imgLong, "8");
    Click(&Form3::ImgShort, half);
    StepTo(1);
    const PositionBook before = program.Book;
    const std::string line = panel.Label6.Text();
    struct Case {
      win::Control Form3::*button;
      std::string volume, message;
    };
    const Case cases[] = {
        {&Form3::imgOffsetLong, "10", "Not taken: the long side holds only 8."},
        {&Form3::imgOffsetLong, std::string("8") + decimal + "01",
         "Not taken: the long side holds only 8."},
        {&Form3::ImgOffsetShort, "3", "Not taken: the short side holds only " + half + "."},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.volume);
      Click(k.button, k.volume);
      EXPECT_EQ(program.Book, before);
      EXPECT_EQ(panel.Label6.Text(), line);
      EXPECT_EQ(panel.lblinfo.Text(), k.message);
      EXPECT_EQ(program.Replay.CurrentPrice, 9);
    }
    EXPECT_EQ(Rows().size(), 2u);

    Click(&Form3::imgOffsetLong, "8");
    Click(&Form3::ImgOffsetShort, half);
    EXPECT_EQ(program.Book.LAccum, 0);
    EXPECT_EQ(program.Book.SAccum, 0);
    EXPECT_EQ(Rows().size(), 4u);
    const PositionBook closed = program.Book;
    const std::string info = panel.lblinfo.Text();
    Click(&Form3::imgOffsetLong, "10");
    Click(&Form3::ImgOffsetShort, "1");
    EXPECT_EQ(program.Book, closed);
    EXPECT_EQ(panel.lblinfo.Text(), info);
    EXPECT_EQ(Rows().size(), 4u);
  }
  EXPECT_THAT(tp.dialogs.boxes, ::testing::IsEmpty());
}

// A fractional volume typed for the order and again for its offset closes the side exactly:
// the position line shows nothing open, and each order has its row.
TEST_F(PanelOrdersTest, OffsetOfAFractionalVolumeClosesTheSide) {
  for (const char* decimal : {".", ","}) {
    tp.locale.decimalSeparator = decimal;
    tp.locale.groupSeparator = *decimal == '.' ? "," : ".";
    program.forms.Get<Form1>().txtInitPorfolio.SetText(
        FormatNumber(100000, MoneyFormat, UserSeparators(tp.locale)));
    for (const char* volume : {"0.7", "1.1", "2.3"}) {
      std::string typed = volume;
      std::replace(typed.begin(), typed.end(), '.', *decimal);
      SCOPED_TRACE(typed);
      program.Replay.CurrentBar = 0;
      Form3& panel = ReloadPanel();
      const size_t rows = Rows().size();
      Click(&Form3::imgLong, typed);
      Click(&Form3::ImgShort, typed);
      StepTo(1);
      Click(&Form3::imgOffsetLong, typed);
      Click(&Form3::ImgOffsetShort, typed);
      EXPECT_EQ(program.Book.LAccum, 0);
      EXPECT_EQ(program.Book.SAccum, 0);
      const std::string avg = std::string("10") + decimal + "0";
      EXPECT_EQ(panel.Label6.Text(), "( L=0 Avg=" + avg + " )  ( S=0 Avg= " + avg + " ) ");
      EXPECT_EQ(Rows().size(), rows + 4);
    }
  }
  EXPECT_THAT(tp.dialogs.boxes, ::testing::IsEmpty());
}

// Every text the orders can put on the info line fits it whole, in the font it is drawn with.
TEST_F(PanelOrdersTest, EveryMessageOfTheInfoLineFitsIt) {
  Form1& setup = program.forms.Get<Form1>();
  struct Case {
    std::string folder, comm, vat;
    win::Control Form3::*button;
    std::string volume;
    float held = 1234.5678f; // the open volume of both sides
  };
  const std::string futures = "C:\\MetaStock Data\\Futures\\";
  const std::string stock = "C:\\MetaStock Data\\SET\\";
  const Case cases[] = {
      {futures, "45", "7", &Form3::imgLong, "0"},                  // volume not above 0
      {futures, "45", "7", &Form3::imgLong, "abc"},                // volume not a number
      {futures, "45", "7", &Form3::imgLong, "1E+400"},             // volume too large
      {futures, "45", "7", &Form3::imgLong, "1E+36"},              // result too large
      {futures, "45", "7", &Form3::imgLong, "1000"},               // not enough money
      {futures, "x", "7", &Form3::imgLong, "1"},                   // commission not a number
      {futures, "-40000", "7", &Form3::imgLong, "1"},              // commission beyond 16 bits
      {stock, "1E+39", "7", &Form3::imgLong, "1"},                 // commission too large
      {futures, "45", "x", &Form3::ImgShort, "1"},                 // VAT not a number
      {futures, "45", "-40000", &Form3::ImgShort, "1"},            // VAT beyond 16 bits
      {futures, "45", "7", &Form3::imgOffsetLong, "12345678901"},  // more than is open
      {futures, "45", "7", &Form3::ImgOffsetShort, "12345678901"}, // more than is open
      // The longest texts of an open volume: seven digits in exponent form.
      {futures, "45", "7", &Form3::imgOffsetLong, "12345678901", 12345678},
      {futures, "45", "7", &Form3::ImgOffsetShort, "12345678901", 12345678},
      {futures, "45", "7", &Form3::ImgOffsetShort, "1", 0.00001234568f},
  };
  std::set<std::string> shown;
  for (const char* decimal : {".", ","}) {
    tp.locale.decimalSeparator = decimal;
    tp.locale.groupSeparator = *decimal == '.' ? "," : ".";
    for (const Case& k : cases) {
      Form3& panel = Panel();
      PositionBook& b = program.Book;
      b.LAccum = b.SAccum = k.held;
      b.LAvgPrice = b.SAvgPrice = 10;
      b.UsedMoney = 0;
      b.ContractValue = 400; // a stock preset before sets it to 100
      setup.Text3.SetText(k.folder);
      setup.txtcomm.SetText(k.comm);
      setup.txtVAT.SetText(k.vat);
      std::string volume = k.volume;
      std::replace(volume.begin(), volume.end(), '.', *decimal);
      Click(k.button, volume);
      const std::string text = panel.lblinfo.Text();
      SCOPED_TRACE(text);
      EXPECT_FALSE(shown.contains(decimal + text)) << "a case that shows no new text";
      shown.insert(decimal + text);
      RECT box{};
      ::GetClientRect(panel.lblinfo.hwnd(), &box);
      EXPECT_LE(TextWidthInLabel(panel.lblinfo), box.right);
    }
  }
  program.Bars = BarSeries{};
  Click(&Form3::imgLong, "1");
  RECT box{};
  ::GetClientRect(Panel().lblinfo.hwnd(), &box);
  EXPECT_LE(TextWidthInLabel(Panel().lblinfo), box.right) << Panel().lblinfo.Text();
}

TEST_F(PanelOrdersTest, RowsStoreTheLoadedSecuritysIntervalWhileTheListHoldsAPeriodCode) {
  program.Replay.SymbolInterval = "5";
  program.Replay.LoadedInterval = 5;
  Click(&Form3::imgLong, "1");
  // A key release in the setup window's security list puts the entry's period code there.
  program.Replay.SymbolInterval = "D";
  Click(&Form3::imgLong, "1");
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].interval, 5);
  EXPECT_EQ(rows[1].interval, 5);
}

TEST_F(PanelOrdersTest, ADatabaseLockedAtStartUpIsOpenedAgainByTheFirstOrder) {
  program.Db.Release();
  {
    test::HeldDatabase held(path);
    // The start-up's opening fails and is passed over.
    EXPECT_THROW(OpenConnection(program.Db.Connection, path, false, "", test::MonthFirst),
                 RuntimeError);
  }
  ASSERT_FALSE(program.Db.Connection.IsOpen());
  Click(&Form3::imgLong, "2");
  EXPECT_THAT(tp.dialogs.boxes, ::testing::IsEmpty());
  EXPECT_EQ(program.Book.LAccum, 2);
  EXPECT_EQ(Rows().size(), 1u);
}

// The file held by another program, whether since the start-up's opening (the connection closed)
// or since after it: the order is refused with a message that names the file and the reason, the
// book and the position line stay as they were, and the info line tells this refusal in short.
TEST_F(PanelOrdersTest, ADatabaseHeldRefusesTheOrderNamingTheFileAndTheReason) {
  Form3& panel = Panel();
  for (const bool sinceStartUp : {true, false}) {
    SCOPED_TRACE(sinceStartUp ? "held since start-up" : "held since");
    tp.dialogs.boxes.clear();
    program.Db.Release();
    std::optional<test::HeldDatabase> held;
    if (sinceStartUp) held.emplace(path);
    try {
      OpenConnection(program.Db.Connection, path, false, "", test::MonthFirst);
    } catch (const RuntimeError&) {
      // The start-up's opening fails and is passed over.
    }
    EXPECT_EQ(program.Db.Connection.IsOpen(), !sinceStartUp);
    if (!sinceStartUp) held.emplace(path);
    Click(&Form3::imgLong, "0"); // an earlier refusal of another kind on the info line
    const PositionBook before = program.Book;
    const std::string line = panel.Label6.Text();
    Click(&Form3::imgLong, "2");
    EXPECT_EQ(program.Book, before);
    EXPECT_EQ(panel.Label6.Text(), line);
    EXPECT_EQ(panel.lblinfo.Text(), "Order not taken: the database could not record it.");
    RECT box{};
    ::GetClientRect(panel.lblinfo.hwnd(), &box);
    EXPECT_LE(TextWidthInLabel(panel.lblinfo), box.right);
    ASSERT_EQ(tp.dialogs.boxes.size(), 1u);
    EXPECT_EQ(tp.dialogs.boxes[0].text, "The order was not taken: the portfolio database " + path +
                                            " could not record it.\n\ndatabase is locked");
  }
  EXPECT_THAT(Rows(), ::testing::IsEmpty());
}

TEST_F(TradingWindowsTest, SkinIsCompiledIntoTheProgram) {
  HANDLE skin = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kForm3SkinBitmap),
                             IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
  ASSERT_NE(skin, nullptr);
  BITMAP bm{};
  ::GetObjectW(skin, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 284);
  EXPECT_EQ(bm.bmHeight, 142);
  ::DeleteObject(skin);
}

} // namespace
} // namespace ml
