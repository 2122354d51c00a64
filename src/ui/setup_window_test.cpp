// The setup window under Wine: the start-up with fakes, the shut-down, and the window's handlers.
#include "ui/setup_window.h"

#include "desktop/win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "bardata/replay_data_test_support.h"
#include "bardata/security_list.h"
#include "common/conversions.h"
#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "common/test_support.h"
#include "common/utf16.h"
#include "desktop/dialog_keys.h"
#include "desktop/screen.h"
#include "replay/replay_control.h"
#include "replay/replay_test_support.h"
#include "setup/startup.h"
#include "ui/navigation_panel.h"
#include "ui/program.h"
#include "ui/results_window.h"
#include "ui/trading_panel.h"
#include "ui/window_test_support.h"

namespace ml {
namespace {

namespace fs = std::filesystem;
using test::PressKey;

const std::string kPro8 = "HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 8.0\\";

// MetaStock 8 installed: its keys exist, none of version 9; writes are recorded.
FakeRegistry MetaStock8() {
  FakeRegistry registry;
  registry.keys = {"HKEY_CURRENT_USER\\Software\\Equis\\Common\\8.0\\File Paths",
                   kPro8 + "DataPath", kPro8 + "OpenFileData"};
  return registry;
}

// Settings that count how often each key is saved, so that a shut-down run twice shows.
struct CountingSettingsStore : FakeSettingsStore {
  std::map<std::string, int> saves;
  void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                   const std::string& value) override {
    ++saves[key];
    FakeSettingsStore::SaveSetting(app, section, key, value);
  }
};

// A registry that runs onWrite inside each write, as a failure box of the registry class would
// dispatch the messages that arrive meanwhile.
struct WatchedRegistry : FakeRegistry {
  explicit WatchedRegistry(FakeRegistry r) : FakeRegistry(std::move(r)) {}
  std::function<void()> onWrite;
  bool SetStringValue(const std::string& key, const std::string& name, const std::string& value,
                      RegistryView view) override {
    if (onWrite) onWrite();
    return FakeRegistry::SetStringValue(key, name, value, view);
  }
};

class Form1Test : public ::testing::Test {
 protected:
  void TearDown() override {
    if (Form1* f = program_.forms.IfLoaded<Form1>()) f->EndProgram = nullptr;
  }

  std::string Setting(const std::string& key) {
    auto it = settings_.values.find({kSettingsApp, kSettingsSection, key});
    return it == settings_.values.end() ? "<none>" : it->second;
  }
  void Store(const std::string& key, const std::string& value) {
    settings_.SaveSetting(kSettingsApp, kSettingsSection, key, value);
  }
  // The stored places of the setup window and the navigation panel.
  void StorePlaces(const std::string& top, const std::string& left, const std::string& navTop,
                   const std::string& navLeft) {
    Store("Top", top);
    Store("Left", left);
    Store("NavTop", navTop);
    Store("NavLeft", navLeft);
  }
  // A data folder of its own: the start-up creates its working folder there.
  std::string EmptyFolder() {
    fs::create_directories(temp_.Path() / "Empty");
    return (temp_.Path() / "Empty").string() + "\\";
  }

  // A data folder holding one security (SET, 40 daily bars), with MetaStock running: Start
  // makes a fresh start there.
  std::string FolderWithASecurity() {
    if (!fs::exists(temp_.Path() / "Data")) {
      test::WriteFolder(temp_.Path() / "Data",
                        {{"SET", periodicity::kDaily, kNoInterval, test::DailySeries(40)}});
    }
    chartApp_.windows.clear();
    chartApp_.Add({"MetaStock"});
    test::PlayOpenDialog(chartApp_);
    return (temp_.Path() / "Data").string() + "\\";
  }

  Form1& Load() {
    Form1& f = program_.forms.Get<Form1>();
    f.EndProgram = [this] { ++ends_; };
    return f;
  }
  void UnloadAll() { test::UnloadSetupAndPanels(program_); }

  FakeLocale locale_;
  FakeDialogs dialogs_;
  CountingSettingsStore settings_;
  FakeWaiter waiter_;
  FakeChartApp chartApp_;
  WatchedRegistry registry_{MetaStock8()};
  test::TempDir temp_;
  Program program_{Platform{locale_, dialogs_, settings_, waiter_, chartApp_,
                            [this]() -> RegistryAccess& { return registry_; }}};
  int ends_ = 0;
};

TEST_F(Form1Test, FirstRunPlacesBothWindowsAndFillsTheDefaults) {
  Form1& f = Load();
  const int tpy = win::TwipsPerPixelY(), tpx = win::TwipsPerPixelX();
  const int screenH = ::GetSystemMetrics(SM_CYSCREEN) * tpy;
  const int screenW = ::GetSystemMetrics(SM_CXSCREEN) * tpx;
  Form2& nav = *program_.forms.IfLoaded<Form2>();
  const WindowPositions& pos = program_.Positions;

  EXPECT_EQ(pos.Top, std::to_string(screenH - f.Height() - 500));
  EXPECT_EQ(pos.Left, std::to_string(screenW - f.Width() - 50));
  EXPECT_EQ(pos.NavTop, DoubleText(screenH - 2.5 * nav.Height() - 500, {".", ","}));
  EXPECT_EQ(pos.NavLeft, "100");
  EXPECT_EQ(f.Top(), (screenH - f.Height() - 500) / tpy * tpy);
  EXPECT_EQ(nav.Left(), 100 / tpx * tpx);
  EXPECT_FALSE(f.Visible());
  EXPECT_FALSE(nav.Visible());
  ASSERT_NE(program_.forms.IfLoaded<Form3>(), nullptr);
  EXPECT_FALSE(program_.forms.IfLoaded<Form3>()->Visible());

  // Texts and states of the window.
  wchar_t caption[64] = {};
  ::GetWindowTextW(f.hwnd(), caption, 64);
  EXPECT_EQ(Narrow(caption), "Marketloom1.0 build 20071018");
  EXPECT_EQ(f.Label5.Text(), "Marketloom");
  EXPECT_EQ(f.Label8.Text(), "version 1.0");
  EXPECT_FALSE(f.lblPercentComm.Visible());
  EXPECT_FALSE(f.Label6.Visible());
  EXPECT_FALSE(f.ImgDonate.Visible());
  for (win::Control* c : {&f.Image1, &f.Image2, &f.Image4, &f.Image6, &f.Image7}) {
    EXPECT_FALSE(c->Visible());
  }
  EXPECT_EQ(f.Check1.Value(), 1);
  EXPECT_EQ(f.Option1[1].Value(), 1);
  EXPECT_EQ(f.Option1[0].Value(), 0);
  EXPECT_TRUE(f.DTPicker1.Enabled());
  EXPECT_EQ(f.txtInitPorfolio.Text(), "2,000,000");
  EXPECT_EQ(f.txtContractValue.Text(), "50,000");
  EXPECT_EQ(f.txtProfitperContract.Text(), "1,000");
  EXPECT_EQ(f.txtcomm.Text(), "1,000");
  EXPECT_EQ(f.txtVAT.Text(), "7");
  RECT client{}, image{};
  ::GetClientRect(f.hwnd(), &client);
  ::GetClientRect(f.Image12.hwnd(), &image);
  EXPECT_EQ(image.right, client.right);
  EXPECT_EQ(image.bottom, client.bottom);

  // The default data folder, written back.
  EXPECT_EQ(f.Text3.Text(), "C:\\MetaStock Data\\Samples\\");
  EXPECT_EQ(Setting("LastPath"), "C:\\MetaStock Data\\Samples\\");
  EXPECT_EQ(program_.Replay.DataFolder, "C:\\MetaStock Data\\Samples\\");
  EXPECT_EQ(program_.Replay.WorkFolder, "C:\\MetaStock Data\\Samples\\\\Simulate");
  EXPECT_EQ(program_.Replay.ChartAppTitle, "MetaStock");
  EXPECT_EQ(program_.Replay.CurrentBar, 0);

  // The delay: "3" seconds by default, 3,000 ms.
  EXPECT_EQ(program_.forms.IfLoaded<Form3>()->Combo2.Text(), "3");
  EXPECT_EQ(program_.Replay.BarDelay, 3000);

  // The start date: now minus 365 days.
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  const CalendarTime expected =
      MinusDays(CalendarTime{now.wYear, now.wMonth, now.wDay, 0, 0, 0}, 365);
  const SYSTEMTIME picked = f.DTPicker1Value();
  EXPECT_EQ((CalendarTime{picked.wYear, picked.wMonth, picked.wDay, 0, 0, 0}), expected);

  // The database is open at the end of the start-up.
  EXPECT_TRUE(program_.Db.Connection.IsOpen());
}

// Always on top from the start-up on, not only once a replay has raised it.
TEST_F(Form1Test, TheWindowIsOnTopFromTheStartUp) {
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  EXPECT_NE(::GetWindowLongW(f.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  f.ShowAndSlideIn();
  EXPECT_NE(::GetWindowLongW(f.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(Form1Test, AFolderWithoutSecuritiesAndNoStoredSymbolGivesSetAndThirty) {
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  EXPECT_EQ(program_.Replay.Symbol, "SET");
  EXPECT_EQ(f.cbxPeriod.Text(), "30");
  EXPECT_EQ(f.Combo1.ListCount(), 0);
  // The start-up shows no message of its own; the listing told about the folder.
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].text, kNoMetaStockDataMessage);
  EXPECT_TRUE(fs::is_directory(temp_.Path() / "Empty" / "Simulate"));
}

TEST_F(Form1Test, SavedPositionsAreReadAsSixteenBitTwips) {
  StorePlaces("1500", "3007.5", "8132.5", "100"); // the left halves to even: 3008
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  const int tpx = win::TwipsPerPixelX(), tpy = win::TwipsPerPixelY();
  EXPECT_EQ(f.Top(), 1500 / tpy * tpy);
  EXPECT_EQ(f.Left(), 3008 / tpx * tpx);
  Form2& nav = *program_.forms.IfLoaded<Form2>();
  EXPECT_EQ(nav.Top(), 8132 / tpy * tpy);
  // The start-up texts stay in memory as they were read.
  EXPECT_EQ(program_.Positions.Top, "1500");
  EXPECT_EQ(program_.Positions.Left, "3007.5");
}

TEST_F(Form1Test, StoredSettingsAndTheirFallbacks) {
  struct Case {
    const char* refresh; // nullptr: absent
    const char* selectDate;
    const char* delayText;
    int16_t delay;
    CalendarTime date; // year 0: today minus 365 days
  } cases[] = {
      {nullptr, nullptr, "3", 3000, {}},
      {"0", "abc", "3", 3000, {2005, 12, 3}},
      {"abc", "3/15/2024", "3", 3000, {2024, 3, 15}},
      {"5", "3/15/2024 14:30:05", "5", 5000, {2024, 3, 15, 14, 30, 5}},
  };
  for (const Case& c : cases) {
    settings_.values.clear();
    Store("LastPath", EmptyFolder());
    Store("Symbol", "PTT");
    if (c.refresh) Store("Refresh", c.refresh);
    if (c.selectDate) Store("SelectDate", c.selectDate);
    Form1& f = Load();
    EXPECT_EQ(program_.forms.IfLoaded<Form3>()->Combo2.Text(), c.delayText) << c.refresh;
    EXPECT_EQ(program_.Replay.BarDelay, c.delay) << c.refresh;
    EXPECT_EQ(program_.Replay.Symbol, "PTT"); // nothing listed: the stored symbol stays
    const SYSTEMTIME t = f.DTPicker1Value();
    const CalendarTime got{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    if (c.date.year != 0) {
      EXPECT_EQ(got, c.date) << (c.selectDate ? c.selectDate : "");
    }
    f.EndProgram = nullptr;
    program_.forms.Unload<Form1>();
    program_.forms.Unload<Form2>();
    program_.forms.Unload<Form3>();
    program_.forms.CollectGarbage();
  }
}

// The start date is stored by one rule, so that a change of the short date order between two runs
// brings back the same date; a date of an older run that reads either way counts as none.
TEST_F(Form1Test, TheStartDateComesBackWhateverTheShortDateOrder) {
  auto pickerDate = [](Form1& f) {
    const SYSTEMTIME t = f.DTPicker1Value();
    return CalendarTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  };
  struct Pattern {
    const char* shortDate;
    const char* separator;
  };
  const Pattern monthFirst{"M/d/yyyy", "/"}, dayFirst{"d/M/yyyy", "/"}, german{"dd.MM.yyyy", "."},
      iso{"yyyy-MM-dd", "-"};
  struct Change {
    Pattern before, after;
    CalendarTime date;
  } changes[] = {
      {monthFirst, dayFirst, {2024, 3, 1}},
      {dayFirst, monthFirst, {2024, 3, 1, 14, 5, 9}},
      {german, iso, {2024, 3, 1}},
      {iso, german, {2024, 1, 3}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(std::string(c.before.shortDate) + " then " + c.after.shortDate);
    locale_.shortDatePattern = c.before.shortDate;
    locale_.dateSeparator = c.before.separator;
    settings_.values.clear();
    Store("LastPath", EmptyFolder());
    Form1& f = Load();
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(c.date.year);
    date.wMonth = static_cast<WORD>(c.date.month);
    date.wDay = static_cast<WORD>(c.date.day);
    date.wHour = static_cast<WORD>(c.date.hour);
    date.wMinute = static_cast<WORD>(c.date.minute);
    date.wSecond = static_cast<WORD>(c.date.second);
    f.SetDTPicker1Value(date);
    f.Image5_Click(); // Close Program stores it
    UnloadAll();

    locale_.shortDatePattern = c.after.shortDate;
    locale_.dateSeparator = c.after.separator;
    EXPECT_EQ(pickerDate(Load()), c.date);
    UnloadAll();
  }

  // Dates stored by older runs as their user's short date, read in a day-first locale.
  locale_.shortDatePattern = "d/M/yyyy";
  locale_.dateSeparator = "/";
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  const CalendarTime today{now.wYear, now.wMonth, now.wDay};
  // Year 0: the text counts as none, and the date is today's a year back. "abc" is no date: the
  // picker keeps its design date.
  struct Older {
    const char* text;
    CalendarTime date;
  } older[] = {
      {"1/3/2024", {}},
      {"3/1/2024 14:05:09", {}},
      {"15/3/2024", {2024, 3, 15}},
      {"3/15/2024", {2024, 3, 15}},
      {"2024/3/1", {2024, 3, 1}},
      {"abc", {2005, 12, 3}},
  };
  for (const Older& o : older) {
    SCOPED_TRACE(o.text);
    settings_.values.clear();
    Store("LastPath", EmptyFolder());
    Store("SelectDate", o.text);
    CalendarTime got = pickerDate(Load());
    if (o.date.year == 0) {
      got.hour = got.minute = got.second = 0;
      // The default is today's date a year back (the day may turn meanwhile).
      EXPECT_TRUE(got == MinusDays(today, 365) || got == MinusDays(today, 364));
    } else {
      EXPECT_EQ(got, o.date);
    }
    UnloadAll();
  }
}

TEST_F(Form1Test, MarketPresetsFollowTheDataFolder) {
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  f.Text3.SetText("D:\\Data\\SET\\");
  Form3& panel = *program_.forms.IfLoaded<Form3>();
  EXPECT_EQ(f.txtContractValue.Text(), "100");
  EXPECT_EQ(panel.txtContractVol.Text(), "1,000");
  EXPECT_EQ(f.txtProfitperContract.Text(), "1");
  EXPECT_EQ(f.txtcomm.Text(), "0.25");
  EXPECT_TRUE(f.lblPercentComm.Visible());
  EXPECT_EQ(program_.Book.ContractValue, 100.0f);
  EXPECT_EQ(program_.Book.PointValue, 1.0f);
  EXPECT_EQ(Setting("LastPath"), "D:\\Data\\SET\\");
  EXPECT_EQ(program_.Replay.DataFolder, "D:\\Data\\SET\\");

  f.Text3.SetText("D:\\TFEX\\SET\\");
  EXPECT_EQ(f.txtContractValue.Text(), "50,000");
  EXPECT_EQ(panel.txtContractVol.Text(), "1");
  EXPECT_EQ(f.txtProfitperContract.Text(), "1,000");
  EXPECT_EQ(f.txtcomm.Text(), "450");
  EXPECT_TRUE(f.lblPercentComm.Visible());
  EXPECT_EQ(program_.Book.ContractValue, 50000.0f);

  f.Text3.SetText("E:\\AFET\\");
  EXPECT_EQ(f.txtContractValue.Text(), "20,000");
  EXPECT_EQ(f.txtProfitperContract.Text(), "5,000");
  EXPECT_EQ(f.txtcomm.Text(), "500");
  EXPECT_FALSE(f.lblPercentComm.Visible());
  EXPECT_EQ(program_.Book.PointValue, 5000.0f);

  f.Text3.SetText("d:\\data\\set\\"); // case-sensitive: no preset
  EXPECT_EQ(f.txtContractValue.Text(), "20,000");
  EXPECT_EQ(f.txtcomm.Text(), "500");
  EXPECT_FALSE(f.lblPercentComm.Visible());

  // A money box that holds no number leaves the book's figure alone.
  f.txtProfitperContract.SetText("lots");
  f.Text3.SetText("d:\\other\\");
  EXPECT_EQ(program_.Book.PointValue, 5000.0f);
}

TEST_F(Form1Test, ShutDownStoresTheSettingsAndMetaStocksPaths) {
  Store("LastPath", EmptyFolder());
  Store("Top", "1500");
  Store("Left", "3000");
  Form1& f = Load();
  program_.Replay.Symbol = "PTT";
  program_.forms.IfLoaded<Form3>()->Combo2.SetText("5");
  SYSTEMTIME date{};
  date.wYear = 2024;
  date.wMonth = 2;
  date.wDay = 29;
  f.SetDTPicker1Value(date);
  f.Text3.SetText("  D:\\Data\\  ");
  f.Move(4500, 6000);

  f.Image5_Click();
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(program_.forms.IfLoaded<Form1>(), nullptr);
  // The other windows are left to the end of the program, their unload steps not run.
  EXPECT_NE(program_.forms.IfLoaded<Form2>(), nullptr);

  EXPECT_EQ(Setting("Symbol"), "PTT");
  EXPECT_EQ(Setting("Refresh"), "5");
  EXPECT_EQ(Setting("Top"), "6000");
  EXPECT_EQ(Setting("Left"), "4500");
  EXPECT_EQ(Setting("SelectDate"), "2024-02-29");
  EXPECT_EQ((registry_.values[{kPro8 + "DataPath", "LastPath"}]), "D:\\Data\\");
  EXPECT_EQ((registry_.values[{kPro8 + "OpenFileData", "SmartChartsPath"}]), "D:\\Data\\");
  EXPECT_FALSE(program_.Db.Connection.IsOpen());
}

TEST_F(Form1Test, ShutDownAfterThePanelWasClosedStoresAnEmptyDelay) {
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  program_.forms.Unload<Form3>();
  f.Image5_Click();
  EXPECT_EQ(Setting("Refresh"), "");
  // The next start-up falls back to three seconds.
  program_.forms.Unload<Form2>();
  program_.forms.Unload<Form3>();
  program_.forms.CollectGarbage();
  Load();
  EXPECT_EQ(program_.Replay.BarDelay, 3000);
}

TEST_F(Form1Test, SecurityListClickAndKeyRelease) {
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  ReplayState& state = program_.Replay;
  state.PeriodCodes = {"D", "5", ""};
  f.Combo1.AddItem("PTT");
  f.Combo1.AddItem("ABC");
  f.Combo1.SetListIndex(1);
  EXPECT_EQ(state.Symbol, "ABC");
  EXPECT_EQ(f.cbxPeriod.Text(), "5");
  EXPECT_EQ(f.cbxPeriod.ListCount(), 0);

  f.Combo1.SetText("ptt ");
  f.Combo1_KeyUp(0, 0);
  EXPECT_EQ(state.Symbol, "PTT");
  EXPECT_EQ(state.SymbolInterval, "D");
  EXPECT_EQ(f.cbxPeriod.Text(), "D");

  f.Combo1.SetText("XYZ"); // not listed: the period box stays
  f.Combo1_KeyUp(0, 0);
  EXPECT_EQ(state.Symbol, "XYZ");
  EXPECT_EQ(f.cbxPeriod.Text(), "D");

  // Only one code listed (the list and a last empty entry): the upper bound is 1.
  state.PeriodCodes = {"60", ""};
  f.Combo1.Clear();
  f.Combo1.AddItem("ONE");
  f.Combo1.SetListIndex(0);
  EXPECT_EQ(f.cbxPeriod.Text(), "60");
}

TEST_F(Form1Test, StartModeAndDateChange) {
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  f.Option1[0].SetValue(1);
  EXPECT_FALSE(f.DTPicker1.Enabled());
  EXPECT_EQ(f.Option1[1].Value(), 0);
  f.DTPicker1_Change();
  EXPECT_EQ(f.Option1[1].Value(), 1);
  EXPECT_TRUE(f.DTPicker1.Enabled());
}

TEST_F(Form1Test, BrowseChangesTheFolderOnlyWhenOneIsChosen) {
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  dialogs_.prompts.clear(); // the start-up's listing asked for a folder with data
  f.Command5_Click();       // cancelled
  ASSERT_EQ(dialogs_.prompts.size(), 1u);
  EXPECT_EQ(dialogs_.prompts[0], "Select a directory that contains MetaStock files!");
  EXPECT_EQ(f.Text3.Text(), EmptyFolder());

  dialogs_.folders.push_back("D:\\Market\\TFEX");
  f.Command5_Click();
  EXPECT_EQ(f.Text3.Text(), "D:\\Market\\TFEX");
  EXPECT_EQ(Setting("LastPath"), "D:\\Market\\TFEX");
  EXPECT_EQ(program_.Replay.DataFolder, "D:\\Market\\TFEX");
  EXPECT_EQ(f.txtcomm.Text(), "450");
  // The working folder stays the one of the start-up.
  EXPECT_EQ(program_.Replay.WorkFolder, EmptyFolder() + "\\Simulate");
}

// Without a symbol nothing is started: the window stays where it is and no panel shows.
TEST_F(Form1Test, StartWithoutASymbolIsRefusedBeforeTheWindowSlidesAway) {
  Store("LastPath", EmptyFolder());
  Store("Top", "1500");
  Store("Left", "3000");
  Form1& f = Load();
  f.Show();
  f.Move(4500, 3000);
  dialogs_.boxes.clear();
  f.Image3_Click();
  EXPECT_EQ(Setting("Top"), "1500");
  EXPECT_EQ(Setting("Left"), "3000");
  EXPECT_TRUE(f.Visible());
  Form2* nav = program_.forms.IfLoaded<Form2>();
  EXPECT_TRUE(nav == nullptr || !nav->Visible());
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes.back().text, kNoSymbolMessage);
}

// These need the foreground: each on a desktop of its own.
class Form1InFrontTest : public Form1Test {};

TEST_F(Form1InFrontTest, GraphOpensTheResultsWindowAndBringsAnOpenOneForward) {
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  f.imgGraph_Click();
  FrmResult* results = program_.forms.IfLoaded<FrmResult>();
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(results->Visible());
  EXPECT_EQ(::GetForegroundWindow(), results->hwnd());

  // The user works in another window; the icon brings the open results window back to the front.
  f.Show();
  ASSERT_TRUE(::SetForegroundWindow(f.hwnd()));
  ASSERT_EQ(::GetForegroundWindow(), f.hwnd());
  f.imgGraph_Click();
  EXPECT_EQ(program_.forms.IfLoaded<FrmResult>(), results); // the same window, not a new one
  EXPECT_EQ(::GetForegroundWindow(), results->hwnd());
  EXPECT_TRUE(results->Visible());
}

// Types text with real key input into the window that has the keyboard focus, one character at
// a time, each handled before the next is sent, as a user types.
void TypeKeyByKey(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT in[2] = {};
    for (INPUT& i : in) {
      i.type = INPUT_KEYBOARD;
      i.ki.wScan = c;
      i.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    in[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    ASSERT_EQ(::SendInput(2, in, sizeof(INPUT)), 2u);
    // Until the key release has been handled (a few rounds of the queue, within a second).
    for (int round = 0; round < 100; ++round) {
      MSG msg;
      bool released = false;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        released = released || msg.message == WM_KEYUP;
        win::DispatchInput(msg);
      }
      if (released) break;
      ::Sleep(10);
    }
  }
}

// After Close & Return the trading panel is not loaded: the key that completes a market word of
// the path loads it, hidden, to write its volume box, and the keys after it still reach the path
// box. The box and "LastPath" hold the whole path, with either decimal separator.
TEST_F(Form1InFrontTest, APathTypedKeyByKeyKeepsEveryCharacterWhileAPresetLoadsThePanel) {
  const std::string path = "C:\\Data\\SET\\asx";
  for (const char* decimal : {".", ","}) {
    SCOPED_TRACE(std::string("decimal separator ") + decimal);
    locale_.decimalSeparator = decimal;
    locale_.groupSeparator = *decimal == '.' ? "," : ".";
    settings_.values.clear();
    Store("LastPath", EmptyFolder());
    Form1& f = Load();
    f.Show();
    ASSERT_TRUE(::SetForegroundWindow(f.hwnd()));
    program_.forms.Unload<Form3>();
    f.Text3.SetText("");
    ::SetFocus(f.Text3.hwnd());
    ASSERT_EQ(program_.forms.IfLoaded<Form3>(), nullptr);
    TypeKeyByKey(Widen(path));
    EXPECT_EQ(f.Text3.Text(), path);
    EXPECT_EQ(Setting("LastPath"), path);
    EXPECT_EQ(::GetFocus(), f.Text3.hwnd());
    EXPECT_EQ(::GetForegroundWindow(), f.hwnd());
    // The preset reached the panel, which stays hidden.
    Form3* panel = program_.forms.IfLoaded<Form3>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(panel->txtContractVol.Text(), std::string("1") + locale_.groupSeparator + "000");
    UnloadAll();
  }
}

// Pumps the thread's pending messages (clicks of image buttons run from a posted message).
void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

TEST_F(Form1Test, TheControlsReachTheirHandlers) {
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  ReplayState& state = program_.Replay;
  state.PeriodCodes = {"15", ""};
  f.Combo1.AddItem("KBANK");

  // A key released in the security list's edit part.
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(::GetComboBoxInfo(f.Combo1.hwnd(), &info));
  ::SetWindowTextW(info.hwndItem, L"kbank");
  ::SendMessageW(info.hwndItem, WM_KEYUP, 'K', 0);
  EXPECT_EQ(state.Symbol, "KBANK");
  EXPECT_EQ(f.cbxPeriod.Text(), "15");

  // Enter in the data-folder box reads the list again, with the text unchanged.
  const size_t boxes = dialogs_.boxes.size();
  ::SendMessageW(f.Text3.hwnd(), WM_CHAR, 13, 0);
  EXPECT_EQ(dialogs_.boxes.size(), boxes + 1); // the empty folder is reported once more
  EXPECT_EQ(f.Text3.Text(), EmptyFolder());

  // The user's change of the date selects the start mode Date.
  f.Option1[0].SetValue(1);
  NMDATETIMECHANGE change{};
  change.nmhdr.hwndFrom = f.DTPicker1.hwnd();
  change.nmhdr.idFrom = setup_window_ids::kDTPicker1;
  change.nmhdr.code = DTN_DATETIMECHANGE;
  ::SendMessageW(f.hwnd(), WM_NOTIFY, setup_window_ids::kDTPicker1,
                 reinterpret_cast<LPARAM>(&change));
  EXPECT_TRUE(f.DTPicker1.Enabled());

  // Close Program by a click on its image: the window unloads and the program ends.
  ::SendMessageW(f.Image5.hwnd(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(program_.forms.IfLoaded<Form1>(), nullptr);
}

TEST_F(Form1InFrontTest, TabAndShiftTabFollowTheFieldsInTheirVisualOrder) {
  Store("LastPath", EmptyFolder());
  Form1& f = Load();
  f.Show();
  ::SetForegroundWindow(f.hwnd());
  test::FocusTracker focus;
  // A key pressed where the focus is.
  auto press = [&focus](UINT key, bool shift = false) { PressKey(focus.Last(), key, shift); };
  const std::vector<std::pair<HWND, const char*>> order = {
      {f.Text3.hwnd(), "path"},
      {f.Command5.hwnd(), "browse"},
      {f.Combo1.hwnd(), "security"},
      {f.cbxPeriod.hwnd(), "period"},
      {f.DTPicker1.hwnd(), "date"},
      {f.Image3.hwnd(), "Start"},
      {f.txtInitPorfolio.hwnd(), "portfolio"},
      {f.txtContractValue.hwnd(), "margin"},
      {f.txtProfitperContract.hwnd(), "profit per contract"},
      {f.txtcomm.hwnd(), "commission"},
      {f.txtVAT.hwnd(), "VAT"},
  };
  focus.Focus(f.Text3.hwnd());
  for (size_t i = 1; i <= order.size(); ++i) {
    press(VK_TAB);
    const auto& [want, name] = order[i % order.size()]; // from VAT back to the path
    EXPECT_EQ(focus.Control(f.hwnd()), want) << "Tab to " << name;
  }
  for (size_t i = order.size(); i-- > 0;) {
    press(VK_TAB, true);
    EXPECT_EQ(focus.Control(f.hwnd()), order[i].first) << "Shift+Tab to " << order[i].second;
  }
  // With the focus on the window itself (as after its activation) Tab starts at the first field
  // and Shift+Tab at the last.
  focus.Focus(f.hwnd());
  press(VK_TAB);
  EXPECT_EQ(focus.Control(f.hwnd()), f.Text3.hwnd());
  focus.Focus(f.hwnd());
  press(VK_TAB, true);
  EXPECT_EQ(focus.Control(f.hwnd()), f.txtVAT.hwnd());

  // A box reached by Tab has its text selected, so that typing replaces it.
  focus.Focus(f.txtInitPorfolio.hwnd());
  press(VK_TAB);
  DWORD from = 1, to = 0;
  ::SendMessageW(f.txtContractValue.hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 6u); // "50,000"
  EXPECT_EQ(f.txtContractValue.Text(), "50,000");

  // Enter in the folder box still reads the list again; arrow keys stay with the field.
  focus.Focus(f.Text3.hwnd());
  const size_t boxes = dialogs_.boxes.size();
  press(VK_RETURN);
  EXPECT_EQ(dialogs_.boxes.size(), boxes + 1); // the empty folder is reported once more
  focus.Focus(f.cbxPeriod.hwnd());
  f.cbxPeriod.SetListIndex(0);
  press(VK_DOWN);
  EXPECT_EQ(f.cbxPeriod.Text(), "15");

  // While a replay runs the folder box and the browse button are hidden and the security list
  // is disabled: Tab passes them by.
  f.ShowRunning();
  focus.Focus(f.txtVAT.hwnd());
  press(VK_TAB);
  EXPECT_EQ(focus.Control(f.hwnd()), f.cbxPeriod.hwnd());
}

fs::path WindowsPath(const fs::path& p) {
  std::string s = p.string();
  if (!s.empty() && s[0] == '/') s = "Z:" + s; // the Linux file system under Wine
  return fs::path(s);
}

TEST_F(Form1Test, ListsTheSecuritiesOfARealFolderAndEnterReadsItAgain) {
  const fs::path sample = WindowsPath(test::FixturesDir() / "metastock" / "equis-daily-xmaster");
  if (!fs::exists(sample / "MASTER")) GTEST_SKIP() << test::kMissingData << sample;
  const fs::path copy = temp_.Path() / "Daily";
  fs::create_directories(copy);
  for (const auto& entry : fs::directory_iterator(sample)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), copy / entry.path().filename());
  }
  Store("LastPath", copy.string());
  Store("Symbol", "STORED");
  Form1& f = Load();
  ASSERT_GT(f.Combo1.ListCount(), 0);
  EXPECT_EQ(f.Combo1.ListIndex(), 0);
  std::string first = f.Combo1.List(0);
  EXPECT_EQ(program_.Replay.Symbol, first);
  EXPECT_EQ(f.cbxPeriod.Text(), program_.Replay.PeriodCodes.at(0));
  EXPECT_TRUE(fs::is_directory(copy / "Simulate"));

  f.Combo1.Clear();
  int enter = 13;
  f.Text3_KeyPress(enter);
  EXPECT_GT(f.Combo1.ListCount(), 0);
}

TEST_F(Form1Test, AnyCloseOfTheWindowIsCloseProgramOnce) {
  struct Case {
    const char* what;
    std::function<void(Form1&)> close;
    bool closeDuringShutDown; // one more close arrives while the shut-down writes the registry
  } cases[] = {
      {"WM_CLOSE", [](Form1& f) { ::SendMessageW(f.hwnd(), WM_CLOSE, 0, 0); }, false},
      {"Alt+F4", [](Form1& f) { ::SendMessageW(f.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
      {"two closes posted",
       [](Form1& f) {
         ::PostMessageW(f.hwnd(), WM_CLOSE, 0, 0);
         ::PostMessageW(f.hwnd(), WM_CLOSE, 0, 0);
         Pump();
       },
       false},
      {"WM_CLOSE, another during the shut-down",
       [](Form1& f) { ::SendMessageW(f.hwnd(), WM_CLOSE, 0, 0); }, true},
      {"Close Program, a WM_CLOSE during the shut-down", [](Form1& f) { f.Image5_Click(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store("LastPath", EmptyFolder());
    Form1& f = Load();
    const HWND wnd = f.hwnd();
    f.Move(4500, 6000);
    settings_.saves.clear();
    ends_ = 0;
    int writes = 0;
    registry_.onWrite = [&] {
      ++writes;
      if (c.closeDuringShutDown && ::IsWindow(wnd)) ::SendMessageW(wnd, WM_CLOSE, 0, 0);
    };

    c.close(f);
    registry_.onWrite = nullptr;
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(program_.forms.IfLoaded<Form1>(), nullptr);
    EXPECT_FALSE(::IsWindow(wnd));
    for (const char* key : {"Symbol", "Refresh", "Top", "Left", "SelectDate"}) {
      EXPECT_EQ(settings_.saves[key], 1) << key;
    }
    EXPECT_EQ(writes, 2); // LastPath and SmartChartsPath, once each
    EXPECT_EQ(Setting("Top"), "6000");
    EXPECT_EQ(Setting("Left"), "4500");
    UnloadAll();
  }
}

// True when the window is shown and lies wholly on the screen.
bool ShownOnScreen(const win::Form& form) {
  RECT r{};
  ::GetWindowRect(form.hwnd(), &r);
  return form.Visible() && r.left >= 0 && r.top >= 0 &&
         r.right <= ::GetSystemMetrics(SM_CXSCREEN) && r.bottom <= ::GetSystemMetrics(SM_CYSCREEN);
}

TEST_F(Form1Test, AStoredPlaceThatCannotBeUsedIsNoPlace) {
  const int tpx = win::TwipsPerPixelX(), tpy = win::TwipsPerPixelY();
  const int screenW = ::GetSystemMetrics(SM_CXSCREEN) * tpx;
  const int screenH = ::GetSystemMetrics(SM_CYSCREEN) * tpy;
  struct Case {
    std::string top, left; // of both windows
  } cases[] = {
      {"34500", "3000"},                        // beyond 16 bits (a second screen)
      {"1500", "-40000"},                       // beyond 16 bits, negative
      {"abc", "3000"},                          // no number
      {"1500", std::to_string(screenW + 3000)}, // right of the screen
      {std::to_string(screenH + 1000), "3000"}, // below the screen
      {"-6000", "3000"},                        // above the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top + ", " + c.left);
    settings_.values.clear();
    Store("LastPath", FolderWithASecurity());
    StorePlaces(c.top, c.left, c.top, c.left);
    Form1& f = Load();
    Form2& nav = *program_.forms.IfLoaded<Form2>();
    // Placed as at the first run, and no failure reaches the caller of the start-up.
    EXPECT_EQ(program_.Positions.Top, std::to_string(screenH - f.Height() - 500));
    EXPECT_EQ(program_.Positions.Left, std::to_string(screenW - f.Width() - 50));
    // The panel's load step places it as at its first placement and saves that place.
    EXPECT_EQ(nav.Top(), ToInt16(screenH - 2.5 * nav.Height() - 500) / tpy * tpy);
    EXPECT_EQ(nav.Left(), 100 / tpx * tpx);
    EXPECT_EQ(program_.Positions.NavTop, std::to_string(nav.Top()));
    EXPECT_EQ(Setting("NavLeft"), std::to_string(nav.Left()));
    EXPECT_NO_THROW(f.ShowAndSlideIn());
    EXPECT_TRUE(ShownOnScreen(f));

    // Start: the navigation panel slides in on the screen.
    EXPECT_NO_THROW(f.Image3_Click());
    EXPECT_TRUE(ShownOnScreen(nav));
    // Close & Return: the setup window comes back on the screen, where Close Program is reached.
    EXPECT_NO_THROW(nav.Image5_Click());
    Form1& back = *program_.forms.IfLoaded<Form1>();
    EXPECT_TRUE(ShownOnScreen(back));
    UnloadAll();
  }
}

// Wholly within the work area of the primary monitor (the screen without the taskbar).
bool WithinWorkArea(const win::Form& form) {
  RECT work{}, r{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ::GetWindowRect(form.hwnd(), &r);
  return r.left >= work.left && r.top >= work.top && r.right <= work.right &&
         r.bottom <= work.bottom;
}

// Places kept from a taller or wider screen (a laptop taken off its monitor) that the windows
// still touch: each window comes wholly onto the work area, the trading panel docked under the
// navigation panel included, at the start-up, Start and Close & Return, whatever the decimal
// separator; the settings keep the stored places until their own rules write them.
TEST_F(Form1Test, StoredPlacesBeyondTheWorkAreaComeWhollyOntoIt) {
  struct Case {
    std::string top, left, navTop, navLeft;
  } cases[] = {
      {"11000", "18000", "11700", "100"}, // 733 and 780 px on an 800 px screen
      {"-1000", "-2000", "-500", "18500"},
  };
  for (const char* decimal : {".", ","}) {
    locale_.decimalSeparator = decimal;
    locale_.groupSeparator = *decimal == '.' ? "," : ".";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(decimal) + " " + c.top + ", " + c.left + " / " + c.navTop + ", " +
                   c.navLeft);
      settings_.values.clear();
      Store("LastPath", FolderWithASecurity());
      StorePlaces(c.top, c.left, c.navTop, c.navLeft);
      Form1& f = Load();
      Form2& nav = *program_.forms.IfLoaded<Form2>();
      Form3& panel = *program_.forms.IfLoaded<Form3>();
      EXPECT_TRUE(WithinWorkArea(f));
      EXPECT_TRUE(WithinWorkArea(nav));
      EXPECT_TRUE(WithinWorkArea(panel));
      EXPECT_EQ(panel.Left(), nav.Left());
      EXPECT_GT(panel.Top(), nav.Top() + nav.Height());
      // The windows slide to the places they took.
      const int tpy = win::TwipsPerPixelY();
      EXPECT_EQ(PositionTwips(program_.Positions.NavTop) / tpy, nav.Top() / tpy);
      EXPECT_EQ(PositionTwips(program_.Positions.Top) / tpy, f.Top() / tpy);
      const std::pair<const char*, std::string> stored[] = {
          {"Top", c.top}, {"Left", c.left}, {"NavTop", c.navTop}, {"NavLeft", c.navLeft}};
      for (const auto& [key, value] : stored) EXPECT_EQ(Setting(key), value) << key;
      EXPECT_NO_THROW(f.ShowAndSlideIn());
      EXPECT_TRUE(WithinWorkArea(f));

      // Start: both panels slide in wholly on the screen.
      EXPECT_NO_THROW(f.Image3_Click());
      EXPECT_TRUE(nav.Visible() && WithinWorkArea(nav));
      Form3& shown = *program_.forms.IfLoaded<Form3>();
      EXPECT_TRUE(shown.Visible() && WithinWorkArea(shown));
      // Close & Return: the setup window slides back wholly on the screen.
      EXPECT_NO_THROW(nav.Image5_Click());
      Form1& back = *program_.forms.IfLoaded<Form1>();
      EXPECT_TRUE(back.Visible() && WithinWorkArea(back));
      UnloadAll();
    }
  }
}

TEST_F(Form1Test, PositionsAreWrittenAndReadWithOneRuleWhateverTheLocale) {
  const int screenH = ::GetSystemMetrics(SM_CYSCREEN) * win::TwipsPerPixelY();
  const int tpy = win::TwipsPerPixelY();
  struct Case {
    const char* decimal;
    const char* group;
  } cases[] = {{",", "."}, {",", " "}, {",", ""}, {".", ","}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("decimal \"") + c.decimal + "\", group \"" + c.group + "\"");
    locale_.decimalSeparator = c.decimal;
    locale_.groupSeparator = c.group;
    settings_.values.clear();
    Store("LastPath", FolderWithASecurity());

    // A first run: the panel's computed top, which ends in .5, is kept as a position text.
    Form1& f = Load();
    Form2& nav = *program_.forms.IfLoaded<Form2>();
    const double navTop = screenH - 2.5 * nav.Height() - 500;
    EXPECT_EQ(program_.Positions.NavTop, DoubleText(navTop, {".", ""}));
    EXPECT_NO_THROW(f.ShowAndSlideIn());
    // The money boxes' design figures are written as this locale writes numbers, so that Start
    // takes them as the same figures.
    const NumberSeparators seps{c.decimal, c.group};
    EXPECT_EQ(f.txtInitPorfolio.Text(), FormatNumber(2000000, GroupedFormat, seps));
    EXPECT_EQ(f.txtcomm.Text(), FormatNumber(1000, MoneyFormat, seps));
    // Start slides the panel in to that top (the slide stops within one step of 50 twips).
    EXPECT_NO_THROW(f.Image3_Click());
    EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
    EXPECT_EQ(program_.Book.Portfolio, 2000000);
    EXPECT_EQ(program_.Book.ContractValue, 50000);
    EXPECT_EQ(program_.Book.PointValue, 1000);
    EXPECT_EQ(program_.Book.Commission, 1000);
    EXPECT_TRUE(nav.Visible());
    EXPECT_GE(nav.Top(), ToInt16(navTop) / tpy * tpy);
    EXPECT_LT(nav.Top(), ToInt16(navTop) + 50);
    EXPECT_TRUE(program_.forms.IfLoaded<Form3>()->Visible());
    EXPECT_NO_THROW(nav.Image5_Click());
    EXPECT_TRUE(ShownOnScreen(*program_.forms.IfLoaded<Form1>()));
    UnloadAll();

    // Positions stored with a point before the decimals are read back in this locale.
    StorePlaces("1500.5", "3000", "7500.5", "100");
    Form1& again = Load();
    EXPECT_EQ(again.Top(), 1500 / tpy * tpy);
    EXPECT_EQ(program_.forms.IfLoaded<Form2>()->Top(), 7500 / tpy * tpy);
    EXPECT_EQ(program_.Positions.NavTop, "7500.5");
    UnloadAll();
  }
}

} // namespace
} // namespace ml
