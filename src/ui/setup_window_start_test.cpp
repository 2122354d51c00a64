// Start on the setup window under Wine, with the program's real windows over fakes of the
// platform: what a start takes from the window, what it refuses before anything changes, and how
// a failed start leaves the windows for the next one.
#include "ui/setup_window.h"

#include "desktop/win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "bardata/replay_data_test_support.h"
#include "common/ports_test_support.h"
#include "common/test_support.h"
#include "portfoliodb/portfolio_db.h"
#include "portfoliodb/portfolio_db_test_support.h"
#include "replay/chart_automation.h"
#include "replay/replay_control.h"
#include "replay/replay_test_support.h"
#include "results/chart_model.h"
#include "setup/startup.h"
#include "ui/big_number_windows.h"
#include "ui/navigation_panel.h"
#include "ui/program.h"
#include "ui/results_window.h"
#include "ui/trading_panel.h"
#include "ui/window_test_support.h"

namespace ml {
namespace {

namespace fs = std::filesystem;

// Every file of a folder (not its subfolders) with its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// MetaStock running (its main window open, its Open dialog showing on Alt+F O) and registered
// with its program path; a data folder holding SET, 40 daily bars; no wait between fed bars.
class StartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFolder(first_, {{"SET", periodicity::kDaily, kNoInterval, series_}});
    Store("LastPath", first_.string());
    Store("Refresh", "0");
    MetaStockRunning();
  }
  void TearDown() override {
    if (Form1* f = program_.forms.IfLoaded<Form1>()) f->EndProgram = nullptr;
  }

  void Store(const std::string& key, const std::string& value) {
    settings_.SaveSetting(kSettingsApp, kSettingsSection, key, value);
  }
  std::string Setting(const std::string& key) {
    auto it = settings_.values.find({kSettingsApp, kSettingsSection, key});
    return it == settings_.values.end() ? "<none>" : it->second;
  }
  void MetaStockRunning() {
    chartApp_.windows.clear();
    chartApp_.Add({"MetaStock"});
    test::PlayOpenDialog(chartApp_);
  }
  Form1& Load() {
    Form1& f = program_.forms.Get<Form1>();
    f.EndProgram = [] {};
    f.Show();
    return f;
  }
  // Trades go to a database file of the test's own rather than the one beside the program.
  void UseDatabase(const fs::path& file) {
    program_.Db.Release();
    OpenConnection(program_.Db.Connection, file.string(), false, "");
  }
  Form2* Nav() { return program_.forms.IfLoaded<Form2>(); }
  bool NavShown() { return Nav() != nullptr && Nav()->Visible(); }
  // The working copy in folder's Simulate holds every bar of SET, as after a feed to the end.
  bool WorkingCopyBuilt(const fs::path& folder) {
    try {
      return test::SameBars(test::ReadSecurity((folder / "Simulate").string(), "SET",
                                               periodicity::kDaily, kNoInterval),
                            test::Slice(series_, 0, series_.LastIndex()));
    } catch (const std::exception&) {
      return false;
    }
  }

  FakeLocale locale_;
  FakeDialogs dialogs_;
  FakeSettingsStore settings_;
  FakeWaiter waiter_;
  FakeChartApp chartApp_;
  FakeRegistry registry_ = test::ProgramPathRegistry("C:\\Program Files\\Equis\\MetaStock");
  test::TempDir temp_;
  fs::path first_ = temp_.Path() / "First";
  BarSeries series_ = test::DailySeries(40);
  Program program_{Platform{locale_, dialogs_, settings_, waiter_, chartApp_,
                            [this]() -> RegistryAccess& { return registry_; }}};
};

// Each money box that holds no money is named with its caption, gets the focus, and nothing
// else happens: the window stays, no panel shows, no key reaches MetaStock, the book is as it
// was. The corrected box then starts.
TEST_F(StartTest, MoneyBoxWithoutMoneyIsRefusedBeforeAnythingChanges) {
  Form1& f = Load();
  struct Case {
    win::Control Form1::*box;
    MoneyBox named;
    const char* text;
  };
  const Case cases[] = {
      {&Form1::txtInitPorfolio, kPortfolioBox, "abc"},
      {&Form1::txtInitPorfolio, kPortfolioBox, ""},
      {&Form1::txtContractValue, kMarginBox, "-1"},
      {&Form1::txtProfitperContract, kPointValueBox, "1E+39"},
      {&Form1::txtcomm, kCommissionPerContractBox, "x"},
      {&Form1::txtcomm, kCommissionPerContractBox, "40,000"}, // more than an order can charge
      {&Form1::txtVAT, kVatBox, "-0.5"},
      {&Form1::txtVAT, kVatBox, "32,768"},
  };
  const PositionBook book = program_.Book;
  const std::string top = Setting("Top");
  for (const Case& k : cases) {
    win::Control& box = f.*k.box;
    const std::string good = box.Text();
    box.SetText(k.text);
    dialogs_.boxes.clear();
    f.Image3_Click();
    ASSERT_EQ(dialogs_.boxes.size(), 1u) << k.named.caption << " " << k.text;
    EXPECT_EQ(dialogs_.boxes[0].text, std::string("The ") + k.named.what + " (\"" +
                                          k.named.caption + "\") must be a number from 0 to " +
                                          (k.named.sixteenBit ? "32767." : "3.4E+38."));
    EXPECT_EQ(::GetFocus(), box.hwnd()) << k.named.caption;
    EXPECT_TRUE(f.Visible());
    EXPECT_FALSE(NavShown());
    EXPECT_TRUE(chartApp_.log.empty());
    EXPECT_EQ(program_.Book, book);
    EXPECT_EQ(Setting("Top"), top);
    EXPECT_TRUE(f.Text3.Enabled() && f.Combo1.Enabled());
    box.SetText(good);
  }
  dialogs_.boxes.clear();
  f.Image3_Click();
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
  EXPECT_TRUE(WorkingCopyBuilt(first_));
}

// The first Start after launch takes the boxes as the user left them, not as they stood when the
// trading panel was loaded.
TEST_F(StartTest, StartTakesTheMoneyBoxesAsTheyStand) {
  Form1& f = Load();
  f.txtInitPorfolio.SetText("1,234,567");
  f.txtContractValue.SetText("20,000");
  f.txtProfitperContract.SetText("5,000");
  f.txtcomm.SetText("4,000");
  f.Image3_Click();
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
  EXPECT_EQ(program_.Book.Portfolio, 1234567.0f);
  EXPECT_EQ(program_.Book.Equity, 1234567.0f);
  EXPECT_EQ(program_.Book.ContractValue, 20000.0f);
  EXPECT_EQ(program_.Book.PointValue, 5000.0f);
  EXPECT_EQ(program_.Book.Commission, 4000.0f);
}

// Start reads the commission as every order will: money per contract, a 16-bit whole number, in
// a futures market; a percentage, any float, where the data folder's path holds "SET". A
// commission Start takes is one the orders take.
TEST_F(StartTest, CommissionIsCheckedAsTheOrdersReadIt) {
  const fs::path stock = temp_.Path() / "SET";
  test::WriteFolder(stock, {{"SET", periodicity::kDaily, kNoInterval, series_}});
  struct Case {
    fs::path folder;
    double refused;  // a commission Start refuses (0 none)
    double accepted; // the corrected one
  };
  const Case cases[] = {{first_, 40000, 4000}, {stock, 0, 40000}};
  for (const char* decimal : {".", ","}) {
    locale_.decimalSeparator = decimal;
    locale_.groupSeparator = *decimal == '.' ? "," : ".";
    const NumberSeparators seps = UserSeparators(locale_);
    for (const Case& k : cases) {
      SCOPED_TRACE(k.folder.string() + " decimal separator " + decimal);
      Store("LastPath", k.folder.string());
      Form1& f = Load();
      UseDatabase(temp_.Path() / kPortfolioDbFileName);
      f.txtInitPorfolio.SetText(FormatNumber(100000000, MoneyFormat, seps));
      if (k.refused != 0) {
        f.txtcomm.SetText(FormatNumber(k.refused, MoneyFormat, seps));
        dialogs_.boxes.clear();
        f.Image3_Click();
        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        EXPECT_EQ(dialogs_.boxes[0].text,
                  "The commission (\"Comm.\") must be a number from 0 to 32767.");
        EXPECT_EQ(::GetFocus(), f.txtcomm.hwnd());
        EXPECT_FALSE(NavShown());
        EXPECT_TRUE(chartApp_.log.empty());
      }
      f.txtcomm.SetText(FormatNumber(k.accepted, MoneyFormat, seps));
      dialogs_.boxes.clear();
      f.Image3_Click();
      EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
      ASSERT_TRUE(NavShown());
      Form3& panel = program_.forms.Get<Form3>();
      panel.txtContractVol.SetText("1");
      ::SendMessageW(panel.imgLong.hwnd(), BM_CLICK, 0, 0);
      EXPECT_EQ(program_.Book.LAccum, 1) << panel.lblinfo.Text();
      EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
      program_.forms.Unload<Form1>();
      program_.forms.Unload<Form2>();
      program_.forms.Unload<Form3>();
      chartApp_.log.clear();
    }
  }
}

// A market preset puts its figures into the money boxes as the user's locale writes numbers, so
// that Start and the orders take the figures the preset means: a Long of the preset's volume
// puts its margin and charges in use, where the decimal separator is a comma as well.
TEST_F(StartTest, MarketPresetsAreTheirFiguresInEveryLocale) {
  struct Case {
    const char* folder; // the word in the data folder's path
    float margin, pointValue, volume;
    double usedMoney; // after a Long of the preset's volume at the last close
  };
  const float close = series_.Closes.back();
  // Stock: the traded value with 0.25 % commission and 7 % VAT on it.
  const float value = StoreFloat(1000.0 * close);
  const float commission = StoreFloat(0.25 / 100 * value);
  const double stockUsed =
      StoreFloat(static_cast<double>(commission) + value + StoreFloat(0.07 * commission));
  const Case cases[] = {
      {"TFEX", 50000, 1000, 1, 50000 + 450 + 31.5},
      {"AFET", 20000, 5000, 1, 20000 + 500 + 35},
      {"SET", 100, 1, 1000, stockUsed},
  };
  const std::pair<const char*, const char*> locales[] = {{",", "."}, {".", ","}};
  for (const auto& [decimal, group] : locales) {
    locale_.decimalSeparator = decimal;
    locale_.groupSeparator = group;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.folder) + ", decimal \"" + decimal + "\", group \"" + group +
                   "\"");
      const fs::path folder = temp_.Path() / c.folder;
      if (!fs::exists(folder)) {
        test::WriteFolder(folder, {{"SET", periodicity::kDaily, kNoInterval, series_}});
      }
      Store("LastPath", folder.string());
      MetaStockRunning();
      Form1& f = Load();
      f.Image3_Click();
      ASSERT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
      EXPECT_EQ(program_.Book.ContractValue, c.margin);
      EXPECT_EQ(program_.Book.PointValue, c.pointValue);

      Form3& panel = *program_.forms.IfLoaded<Form3>();
      panel.imgLong_Click();
      EXPECT_EQ(program_.Book.LAccum, c.volume);
      EXPECT_EQ(program_.Book.UsedMoney, StoreFloat(c.usedMoney));
      const NumberSeparators seps{decimal, group};
      EXPECT_NE(panel.lblinfo.Text().find(
                    "[" + FormatNumber(StoreFloat(c.usedMoney), MoneyFormat, seps) + "]"),
                std::string::npos)
          << panel.lblinfo.Text();
      test::UnloadSetupAndPanels(program_);
    }
  }
}

// Every figure that the windows show is written with the user's separators in the pattern of its
// place: a replay on a futures folder, a Long of 1.5 contracts at 1,234.5, one bar back, its
// offset at 1,300.25, then the results.
TEST_F(StartTest, EveryFigureFollowsTheUsersSeparators) {
  BarSeries series = test::DailySeries(38);
  test::AddBar(series, 20050210, 0, 1300.25f);
  test::AddBar(series, 20050211, 0, 1234.5f);
  const fs::path folder = temp_.Path() / "Futures";
  test::WriteFolder(folder, {{"SET", periodicity::kDaily, kNoInterval, series}});
  const std::string dbPath = (temp_.Path() / kPortfolioDbFileName).string();
  struct Case {
    const char *decimal, *group;
    const char* refusal; // of an initial margin that is no number
    const char *position, *info, *status;
    const char *designPrice, *price, *equity;                   // the large number windows
    const char *longAmount, *longProfit, *longComm, *portfolio; // the results' summary
  } cases[] = {
      {".", ",", "The initial margin (\"Initial Margin:\") must be a number from 0 to 3.4E+38.",
       "( L=1.5 Avg=1,234.5 )  ( S=0 Avg= 0.0 ) ", "Initial Margin [76,605]   Porfolio [2,000,000]",
       "[SET]  Date: 2/11/2005 00:00:00  Close: 1234.5", "O: 111.00 H:222.00 L:333.00 C:444.00",
       "O: 1,234.00 H: 1,235.50 L: 1,233.50 C: 1,234.50", "2,000,000", "1.5", "98.63", "1500",
       "2,000,000"},
      {",", ".", "The initial margin (\"Initial Margin:\") must be a number from 0 to 3,4E+38.",
       "( L=1,5 Avg=1.234,5 )  ( S=0 Avg= 0,0 ) ", "Initial Margin [76.605]   Porfolio [2.000.000]",
       "[SET]  Date: 2/11/2005 00:00:00  Close: 1234,5", "O: 111,00 H:222,00 L:333,00 C:444,00",
       "O: 1.234,00 H: 1.235,50 L: 1.233,50 C: 1.234,50", "2.000.000", "1,5", "98,63", "1500",
       "2.000.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("decimal \"") + c.decimal + "\", group \"" + c.group + "\"");
    const NumberSeparators seps{c.decimal, c.group};
    locale_.decimalSeparator = c.decimal;
    locale_.groupSeparator = c.group;
    Store("LastPath", folder.string());
    MetaStockRunning();
    Form1& f = Load();
    OpenConnection(program_.Db.Connection, dbPath, false, "");

    // The setup window.
    const std::string margin = f.txtContractValue.Text();
    f.txtContractValue.SetText("x");
    dialogs_.boxes.clear();
    f.Image3_Click();
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text, c.refusal);
    f.txtContractValue.SetText(margin);
    dialogs_.boxes.clear();
    f.Image3_Click();
    ASSERT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;

    // The trading panel, the status line and the large number windows.
    Form3& panel = *program_.forms.IfLoaded<Form3>();
    Form2& nav = *program_.forms.IfLoaded<Form2>();
    panel.txtContractVol.SetText(std::string("1") + c.decimal + "5");
    panel.imgLong_Click();
    EXPECT_EQ(panel.Label6.Text(), c.position);
    EXPECT_EQ(panel.lblinfo.Text(), c.info);
    EXPECT_EQ(nav.Label6.Text(), c.status);
    panel.chkShowBigform.SetValue(1);
    panel.chkShowBigform.SetValue(0);
    panel.chkShowBigform.SetValue(1); // made afresh, with their design texts
    EXPECT_EQ(program_.forms.Get<frmBigPrice>().lblScore.Text(), c.designPrice);
    panel.ShowPosition(" ");
    EXPECT_EQ(program_.forms.Get<frmBigPrice>().lblScore.Text(), c.price);
    EXPECT_EQ(program_.forms.Get<frmBigScore>().lblScore.Text(), c.equity);
    panel.chkShowBigform.SetValue(0);

    // One bar back, the offset, and the results: the summary and the chart's value axis.
    nav.Image2_Click();
    panel.imgOffsetLong_Click();
    panel.imgGraph_Click();
    FrmResult& results = *program_.forms.IfLoaded<FrmResult>();
    EXPECT_EQ(results.lblLong.Text(), c.longAmount);
    EXPECT_EQ(results.lblLongProfitLoss.Text(), c.longProfit);
    EXPECT_EQ(results.lblLongComm.Text(), c.longComm);
    EXPECT_EQ(results.lblPortfolio.Text(), c.portfolio);
    const ChartScene chart = LayoutChart(results.MSChart1.Model(), 700, 550, TextMetrics{});
    int figures = 0;
    for (const Label& l : chart.labels) {
      if (l.text.find_first_not_of("0123456789.,") != std::string::npos) continue;
      ++figures;
      EXPECT_TRUE(IsNumber(l.text, seps)) << l.text;
      EXPECT_NE(l.text.find(c.group), std::string::npos) << l.text; // millions, grouped
    }
    EXPECT_GE(figures, 2);

    results.Toolbar1_ButtonClick(13);
    test::UnloadSetupAndPanels(program_);
  }
}

// The working folder is the Simulate folder of the data folder chosen last: the first folder's
// working copy is left as it was.
TEST_F(StartTest, StartBuildsTheWorkingCopyInTheFolderChosenLast) {
  test::WriteFolder(first_ / "Simulate",
                    {{"SET", periodicity::kDaily, kNoInterval, test::Slice(series_, 0, 5)}});
  const auto before = FolderFiles(first_ / "Simulate");
  const fs::path second = temp_.Path() / "Second";
  test::WriteFolder(second, {{"SET", periodicity::kDaily, kNoInterval, series_}});
  Form1& f = Load();
  dialogs_.folders.push_back(second.string());
  f.Command5_Click();
  ASSERT_EQ(f.Combo1.Text(), "SET");
  f.Image3_Click();
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
  EXPECT_TRUE(WorkingCopyBuilt(second));
  EXPECT_EQ(FolderFiles(first_ / "Simulate"), before);
}

// Each failing start tells the user what failed and leaves the setup window shown and usable,
// the panels (when shown at all) idle and the last replay's trades in the table; the corrected
// start that follows, by Start or by Play, builds the working copy afresh.
TEST_F(StartTest, FailedStartsLeaveTheWindowsReadyForTheCorrectedStart) {
  const fs::path other = temp_.Path() / "Other";
  test::WriteFolder(other, {{"NONE", periodicity::kDaily, kNoInterval, BarSeries{}}});
  Form1& f = Load();
  const std::string dbPath = (temp_.Path() / kPortfolioDbFileName).string();
  UseDatabase(dbPath);
  std::optional<test::HeldDatabase> held;
  struct Case {
    std::string name;
    std::function<void()> breakIt;
    std::function<void()> mendIt;
    std::string message;
    bool panelsShown; // the failure comes after the start has shown the panels
    bool byPlay;      // the corrected start is Play on the navigation panel
  };
  const Case cases[] = {
      {"no symbol", [&] { f.Combo1.SetText(""); }, [&] { f.Combo1.SetText("SET"); },
       kNoSymbolMessage, false, false},
      {"interval", [&] { f.cbxPeriod.SetText("1"); }, [&] { f.cbxPeriod.SetText("D"); },
       IntervalNotReplayableMessage("SET", "1"), false, false},
      {"delay", [&] { program_.forms.Get<Form3>().Combo2.SetText("abc"); },
       [&] { program_.forms.Get<Form3>().Combo2.SetText("0"); }, kBadDelayMessage, false, false},
      {"no bars",
       [&] {
         f.Text3.SetText(other.string());
         f.Combo1.SetText("NONE");
       },
       [&] {
         f.Text3.SetText(first_.string());
         f.Combo1.SetText("SET");
       },
       NoBarsMessage("NONE"), false, false},
      {"MetaStock missing",
       [&] {
         chartApp_.windows.clear();
         registry_ = FakeRegistry{};
       },
       [&] {
         MetaStockRunning();
         registry_ = test::ProgramPathRegistry("C:\\Program Files\\Equis\\MetaStock");
       },
       kChartNotOpenedMessage, true, true},
      {"data folder gone", [&] { f.Text3.SetText((temp_.Path() / "Gone").string()); },
       [&] { f.Text3.SetText(first_.string()); }, "1617\r", true, false},
      {"database held", [&] { held.emplace(dbPath); }, [&] { held.reset(); },
       "The trades of the last replay could not be deleted from " + dbPath + ": database is locked",
       false, false},
  };
  auto trades = [&] {
    PortfolioDb reader;
    OpenConnection(reader.Connection, dbPath, false, "");
    auto q = OpenRecordset(reader.Recordset, reader.Connection, "select count(*) from MyPortfolio");
    return static_cast<int>(reader.Recordset.Field(0).AsNumber());
  };
  for (const Case& k : cases) {
    program_.forms.Unload<Form2>();
    program_.forms.Unload<Form3>();
    fs::remove_all(first_ / "Simulate");
    fs::create_directories(first_ / "Simulate");
    f.ShowIdle(); // as a Pause leaves it
    f.Show();
    InsertRow(program_.Db.Connection, kTradeTable, test::TradeRow(test::Trade{}));
    const int rows = trades();
    k.breakIt();
    dialogs_.boxes.clear();
    f.Image3_Click();
    ASSERT_EQ(dialogs_.boxes.size(), 1u) << k.name;
    EXPECT_EQ(dialogs_.boxes[0].text.rfind(k.message, 0), 0u)
        << k.name << ": " << dialogs_.boxes[0].text;
    EXPECT_TRUE(f.Visible()) << k.name;
    EXPECT_TRUE(f.Text3.Enabled() && f.Text3.Visible() && f.Combo1.Enabled()) << k.name;
    EXPECT_TRUE(f.Command5.Enabled() && f.Command5.Visible()) << k.name;
    EXPECT_FALSE(f.Label6.Visible()) << k.name;
    EXPECT_EQ(NavShown(), k.panelsShown) << k.name;
    if (k.panelsShown) {
      EXPECT_TRUE(Nav()->Image3.Visible()) << k.name;  // Play
      EXPECT_FALSE(Nav()->Image4.Visible()) << k.name; // Pause
      EXPECT_EQ(Nav()->Label6.Text(), kNotStartedStatus) << k.name;
    }

    k.mendIt();
    EXPECT_EQ(trades(), rows) << k.name; // the last replay's trades stay
    dialogs_.boxes.clear();
    chartApp_.log.clear();
    if (k.byPlay) {
      ASSERT_TRUE(NavShown()) << k.name;
      Nav()->Image3_Click();
    } else {
      f.Image3_Click();
    }
    EXPECT_TRUE(dialogs_.boxes.empty()) << k.name << ": " << dialogs_.boxes.front().text;
    const std::vector<std::string> keys = chartApp_.Lines("keys ");
    ASSERT_GE(keys.size(), 2u) << k.name;
    EXPECT_EQ(keys[0], "%Fe") << k.name;
    EXPECT_EQ(keys[1], "%FO") << k.name;
    EXPECT_TRUE(WorkingCopyBuilt(first_)) << k.name;
    EXPECT_EQ(Nav()->Label6.Text(), "End of data feed... ") << k.name;
  }
}

// The database file held by another program while the program opened it at start-up: while it is
// still held, Start names the file and the reason and changes nothing; free again, Start opens
// it, feeds, and a Long is stored.
TEST_F(StartTest, DatabaseHeldAtStartUpIsOpenedAgainByStart) {
  Form1& f = Load();
  const std::string dbPath = (temp_.Path() / kPortfolioDbFileName).string();
  UseDatabase(dbPath);
  program_.Db.Release();
  {
    test::HeldDatabase held(dbPath);
    // The start-up's opening fails and is passed over.
    EXPECT_THROW(OpenConnection(program_.Db.Connection, dbPath, false, ""), RuntimeError);
    dialogs_.boxes.clear();
    f.Image3_Click();
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text,
              "The portfolio database " + dbPath + " cannot be opened: database is locked");
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.Text3.Enabled() && f.Combo1.Enabled());
    EXPECT_FALSE(NavShown());
    EXPECT_TRUE(chartApp_.log.empty());
    EXPECT_FALSE(WorkingCopyBuilt(first_));
  }
  dialogs_.boxes.clear();
  f.Image3_Click();
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
  ASSERT_TRUE(NavShown());
  EXPECT_EQ(Nav()->Label6.Text(), "End of data feed... ");
  Form3& panel = program_.forms.Get<Form3>();
  panel.txtContractVol.SetText("1");
  ::SendMessageW(panel.imgLong.hwnd(), BM_CLICK, 0, 0);
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
  EXPECT_EQ(program_.Book.LAccum, 1) << panel.lblinfo.Text();
  PortfolioDb reader;
  OpenConnection(reader.Connection, dbPath, false, "");
  auto q = OpenRecordset(reader.Recordset, reader.Connection,
                         "select count(*) from MyPortfolio where Position = 'Long'");
  EXPECT_EQ(reader.Recordset.Field(0).AsNumber(), 1);
}

// Close & Return while Start still prepares (MetaStock's loading, before any key): the start
// types and writes nothing more, and Start pressed at once makes a fresh start from the setup
// window as it stands.
TEST_F(StartTest, CloseAndReturnCancelsAPreparingStartAndStartStartsAfresh) {
  locale_.decimalSeparator = ",";
  locale_.groupSeparator = ".";
  Form1& f = Load();
  size_t log = 0;
  bool startedAgain = false;
  waiter_.clicks.push_back([&] {
    ASSERT_TRUE(NavShown());
    ::SendMessageW(Nav()->Image5.hwnd(), BM_CLICK, 0, 0);
    EXPECT_TRUE(f.Visible());
    EXPECT_FALSE(NavShown());
    EXPECT_TRUE(chartApp_.Lines("keys ").empty()) << "no key before the first wait";
    f.Image3_Click();
    startedAgain = true;
    log = chartApp_.log.size();
  });
  f.Image3_Click();
  ASSERT_TRUE(startedAgain);
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
  EXPECT_EQ(chartApp_.log.size(), log) << "the cancelled start typed on";
  const std::vector<std::string> keys = chartApp_.Lines("keys ");
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "%FO"), 1);
  EXPECT_TRUE(WorkingCopyBuilt(first_));
  ASSERT_TRUE(NavShown());
  EXPECT_EQ(Nav()->Label6.Text(), "End of data feed... ");
  EXPECT_FALSE(program_.Replay.FreshStartDue);
}

// Windows dragged beyond what 16-bit twips hold (a second screen): Start, the trading panel's and
// the navigation panel's Close & Return each go through, the windows going to their places
// without sliding, and the places are stored as dragged, whatever the decimal separator.
TEST_F(StartTest, WindowsBeyondSixteenBitTwipsStartAndReturn) {
  for (const char* decimal : {".", ","}) {
    SCOPED_TRACE(std::string("decimal ") + decimal);
    locale_.decimalSeparator = decimal;
    locale_.groupSeparator = std::string(decimal) == "," ? "." : ",";
    Form1& f = Load();
    dialogs_.boxes.clear();
    f.Move(33000, f.Top());
    EXPECT_NO_THROW(f.Image3_Click());
    EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
    EXPECT_EQ(Setting("Left"), "33000");
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(WorkingCopyBuilt(first_));
    ASSERT_TRUE(NavShown());

    Form3& panel = program_.forms.Get<Form3>();
    panel.Move(34500, panel.Top());
    ::SendMessageW(panel.Image5.hwnd(), BM_CLICK, 0, 0);
    EXPECT_EQ(program_.forms.IfLoaded<Form3>(), nullptr);

    Nav()->Move(33000, Nav()->Top());
    ::SendMessageW(Nav()->Image5.hwnd(), BM_CLICK, 0, 0);
    EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
    EXPECT_EQ(Nav(), nullptr);
    EXPECT_EQ(Setting("NavLeft"), "33000");
    EXPECT_TRUE(f.Visible());
    // The next start-up writes the money boxes as the next locale does.
    program_.forms.Unload<Form1>();
    program_.forms.Unload<Form2>();
    program_.forms.Unload<Form3>();
    program_.forms.CollectGarbage();
  }
}

// A replay fed to the end of its data leaves the windows idle, as a Pause does: after Close &
// Return the next folder and security can be chosen and started, whatever the decimal separator.
TEST_F(StartTest, TheEndOfTheDataLeavesTheWindowsReadyForTheNextReplay) {
  const fs::path second = temp_.Path() / "Second";
  test::WriteFolder(second, {{"PTT", periodicity::kDaily, kNoInterval, test::DailySeries(30)}});
  for (const char* decimal : {".", ","}) {
    SCOPED_TRACE(std::string("decimal ") + decimal);
    locale_.decimalSeparator = decimal;
    locale_.groupSeparator = std::string(decimal) == "," ? "." : ",";
    Store("LastPath", first_.string());
    Form1& f = Load();
    dialogs_.boxes.clear();
    f.Image3_Click();
    EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
    ASSERT_TRUE(NavShown());
    EXPECT_EQ(Nav()->Label6.Text(), "End of data feed... ");
    EXPECT_TRUE(Nav()->Image3.Visible());
    EXPECT_FALSE(Nav()->Image4.Visible());
    // The idle look of a Pause.
    EXPECT_TRUE(f.Text3.Visible() && f.Text3.Enabled());
    EXPECT_EQ(f.Text3.Text(), first_.string());
    EXPECT_TRUE(f.Command5.Visible() && f.Command5.Enabled());
    EXPECT_TRUE(f.Combo1.Enabled());
    EXPECT_FALSE(f.Label6.Visible());
    EXPECT_EQ(f.Option1[0].Value(), 1);
    EXPECT_TRUE(program_.forms.Get<Form3>().Combo2.Enabled());

    ::SendMessageW(Nav()->Image5.hwnd(), BM_CLICK, 0, 0);
    ASSERT_TRUE(f.Visible());
    f.Text3.SetText(second.string());
    ::SendMessageW(f.Text3.hwnd(), WM_CHAR, 13, 0); // Enter lists the folder's securities
    EXPECT_EQ(f.Combo1.Text(), "PTT");
    MetaStockRunning();
    f.Image3_Click();
    EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
    EXPECT_EQ(program_.Replay.Symbol, "PTT");
    ASSERT_TRUE(NavShown());
    EXPECT_EQ(Nav()->Label6.Text(), "End of data feed... ");
    EXPECT_TRUE(f.Text3.Visible() && f.Combo1.Enabled());
    program_.forms.Unload<Form1>();
    program_.forms.Unload<Form2>();
    program_.forms.Unload<Form3>();
    program_.forms.CollectGarbage();
  }
}

// Start clicked a second time while its slides run (a double click) starts no replay inside the
// first: MetaStock's Open dialog is asked for once and the replay feeds once.
TEST_F(StartTest, StartClickedAgainDuringTheSlidesStartsOnce) {
  Form1& f = Load();
  ::PostMessageW(f.Image3.hwnd(), BM_CLICK, 0, 0);
  f.Image3_Click();
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.boxes.front().text;
  const std::vector<std::string> keys = chartApp_.Lines("keys ");
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "%FO"), 1);
  ASSERT_TRUE(NavShown());
  EXPECT_EQ(Nav()->Label6.Text(), "End of data feed... ");
  EXPECT_TRUE(WorkingCopyBuilt(first_));
}

// Close Program clicked while Start's slides run ends the program there: the start types, writes
// and shows nothing more, and the setup window's place is stored as it was before the slide.
TEST_F(StartTest, CloseProgramDuringTheSlidesEndsTheStartWhereItStands) {
  Form1& f = Load();
  bool ended = false;
  f.EndProgram = [&] { ended = true; };
  const std::string top = std::to_string(f.Top());
  ::PostMessageW(f.Image5.hwnd(), BM_CLICK, 0, 0);
  f.Image3_Click();
  EXPECT_TRUE(ended);
  EXPECT_EQ(program_.forms.IfLoaded<Form1>(), nullptr);
  EXPECT_TRUE(chartApp_.Lines("keys ").empty());
  EXPECT_FALSE(NavShown());
  const Form3* panel = program_.forms.IfLoaded<Form3>();
  EXPECT_TRUE(panel == nullptr || !panel->Visible());
  EXPECT_FALSE(fs::exists(first_ / "Simulate" / "MASTER"));
  EXPECT_EQ(Setting("Top"), top);
  EXPECT_FALSE(program_.Replay.Preparing);
}

// The start date's calendar left open does not stay on the screen, whatever becomes of the start.
TEST_F(StartTest, StartClosesTheDateCalendar) {
  Form1& f = Load();
  HWND picker = f.DTPicker1.hwnd();
  RECT r{};
  ::GetClientRect(picker, &r);
  const LPARAM button = MAKELPARAM(r.right - 6, r.bottom / 2);
  ::SendMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, button);
  ::SendMessageW(picker, WM_LBUTTONUP, 0, button);
  HWND calendar = reinterpret_cast<HWND>(::SendMessageW(picker, DTM_GETMONTHCAL, 0, 0));
  ASSERT_TRUE(calendar != nullptr && ::IsWindowVisible(calendar)) << "the calendar did not open";
  f.txtVAT.SetText("x");
  f.Image3_Click();
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_FALSE(::IsWindow(calendar) && ::IsWindowVisible(calendar));
}

} // namespace
} // namespace ml
