#include "ui/results_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "desktop/dialog_keys.h"
#include "results/bmp_file.h"
#include "ui/clipboard.h"
#include "ui/print_preview_window.h"
#include "ui/results_window_test_support.h"
#include "ui/skin_ids.h"

namespace ml {
namespace {

using test::ResultsTest;

std::vector<std::string> ProfileRows(PortfolioDb& db) {
  std::vector<std::string> rows;
  auto q =
      OpenRecordset(db.Recordset, db.Connection,
                    "select [Profile Name], [Start Period], [End Period] from Portfolio_Profile");
  for (; !db.Recordset.Eof(); db.Recordset.MoveNext()) {
    rows.push_back(db.Recordset.FieldText(0) + "|" + db.Recordset.FieldText(1) + "|" +
                   db.Recordset.FieldText(2));
  }
  return rows;
}

TEST_F(ResultsTest, EmptyTableShowsEmptyFiguresAndTheInitialChartAndOpensAgain) {
  FrmResult& f = Results();
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(f.Combo1.ListIndex(), 2);
  EXPECT_EQ(f.Combo1.Text(), "2D Line");
  EXPECT_EQ(f.MSChart1.Model().chartType, chart_type::k2dLine);
  EXPECT_FALSE(f.MSChart1.Model().hasData);
  for (win::Control* c : {&f.lblSymbol, &f.lblInterval, &f.lblStartDate, &f.lblStartDateTime,
                          &f.lblEndDate, &f.lblEndDateTime, &f.lblPortfolio}) {
    EXPECT_EQ(c->Text(), "");
  }
  for (win::Control* c : {&f.lblLong, &f.lblLongProfitLoss, &f.lblLongComm, &f.lblShort,
                          &f.lblShortProfitLoss, &f.lblShortComm, &f.lblTotalComm}) {
    EXPECT_EQ(c->Text(), "0");
  }
  EXPECT_EQ(f.SwatchColor(), 0x00C000);
  EXPECT_EQ(f.red, 0);
  EXPECT_EQ(f.green, 192);
  EXPECT_EQ(f.blue, 0);
  EXPECT_EQ(f.MSChart1.Model().seriesColor, (Rgb{0, 192, 0}));
  EXPECT_EQ(::GetWindowLongW(f.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  EXPECT_DOUBLE_EQ(f.MSChart1.Width(), 10575);
  EXPECT_DOUBLE_EQ(f.MSChart1.Height(), 8295);

  f.Toolbar1_ButtonClick(13); // Close
  EXPECT_EQ(program.forms.IfLoaded<FrmResult>(), nullptr);
  InsertReplay();
  FrmResult& again = Results(); // queries afresh
  EXPECT_EQ(again.lblSymbol.Text(), "PTT");
  EXPECT_TRUE(again.MSChart1.Model().hasData);
  EXPECT_TRUE(tp.dialogs.boxes.empty());
}

TEST_F(ResultsTest, ADatabaseLockedAtStartUpIsOpenedAgainByTheWindow) {
  InsertReplay();
  const std::string path = program.Db.Connection.Path();
  program.Db.Release();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The start-up's opening fails and is passed over.
  EXPECT_THROW(OpenConnection(program.Db.Connection, path, false, "", test::MonthFirst),
               RuntimeError);

  // Still locked: the window says which file and why, and shows no figures.
  FrmResult& f = Results();
  ASSERT_EQ(tp.dialogs.boxes.size(), 1u);
  EXPECT_EQ(tp.dialogs.boxes[0].text,
            "The portfolio database " + path + " cannot be opened: database is locked");
  EXPECT_EQ(f.lblSymbol.Text(), "");
  EXPECT_FALSE(f.MSChart1.Model().hasData);
  EXPECT_FALSE(program.Db.Recordset.IsOpen());
  f.Toolbar1_ButtonClick(13); // Close
  EXPECT_EQ(program.forms.IfLoaded<FrmResult>(), nullptr);

  // Released: the next opening of the window reads the trades.
  sqlite3_close(other);
  FrmResult& again = Results();
  EXPECT_EQ(again.lblSymbol.Text(), "PTT");
  EXPECT_EQ(again.lblPortfolio.Text(), "1,003,687");
  EXPECT_TRUE(again.MSChart1.Model().hasData);
  EXPECT_EQ(tp.dialogs.boxes.size(), 1u);
}

TEST_F(ResultsTest, SkinCoversTheWindowWithoutACaptionBar) {
  FrmResult& f = Results();
  EXPECT_EQ(::GetWindowLongW(f.hwnd(), GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_EQ(::GetWindowTextLengthW(f.hwnd()), 0);
  RECT client{};
  ::GetClientRect(f.hwnd(), &client);
  RECT frame{};
  ::GetWindowRect(f.Frame3.hwnd(), &frame);
  ::MapWindowPoints(nullptr, f.hwnd(), reinterpret_cast<POINT*>(&frame), 2);
  EXPECT_EQ(frame.left, 8); // the chart frame keeps its place and size
  EXPECT_EQ(frame.top, 36);
  EXPECT_EQ(frame.right - frame.left, 705);
  EXPECT_EQ(frame.bottom - frame.top, 553);

  // The skin is stretched over the client area: points of the toolbar band, the two summary
  // panels and the chart frame show the picture's colours there.
  const test::ResourcePixel skin = test::BitmapResourcePixel(IDB_RESULT_SKIN, 0, 0);
  ASSERT_EQ(skin.size.cx, 666);
  ASSERT_EQ(skin.size.cy, 605);
  for (const POINT at : {POINT{300, 15}, POINT{150, 650}, POINT{500, 650}, POINT{360, 300}}) {
    const int sx = at.x * 666 / client.right, sy = at.y * 605 / client.bottom;
    EXPECT_EQ(test::GroundPixel(f.hwnd(), at.x, at.y),
              test::BitmapResourcePixel(IDB_RESULT_SKIN, sx, sy).colour)
        << "at " << at.x << "," << at.y;
  }
}

TEST_F(ResultsTest, SummaryLabelsAndChartRowsInTimeOrder) {
  InsertReplay();
  FrmResult& f = Results();
  EXPECT_EQ(f.lblSymbol.Text(), "PTT");
  EXPECT_EQ(f.lblInterval.Text(), "-1");
  EXPECT_EQ(f.lblStartDate.Text(), "11/7/2005");
  EXPECT_EQ(f.lblStartDateTime.Text(), "10:00:00");
  EXPECT_EQ(f.lblEndDate.Text(), "1/10/2006");
  EXPECT_EQ(f.lblEndDateTime.Text(), "14:30:00");
  EXPECT_EQ(f.lblLong.Text(), "2");
  EXPECT_EQ(f.lblLongProfitLoss.Text(), "50");
  EXPECT_EQ(f.lblLongComm.Text(), "30");
  EXPECT_EQ(f.lblShort.Text(), "1");
  EXPECT_EQ(f.lblShortProfitLoss.Text(), "-12.25");
  EXPECT_EQ(f.lblShortComm.Text(), "15.5");
  EXPECT_EQ(f.lblTotalComm.Text(), "45.5");
  EXPECT_EQ(f.lblPortfolio.Text(), "1,003,687"); // grouped, rounded half away from zero

  const ChartModel& m = f.MSChart1.Model();
  EXPECT_EQ(m.title, "Portfolio Graph.");
  EXPECT_EQ(m.xAxisTitle, "Action Date");
  EXPECT_EQ(m.yAxisTitle, "Portfolio");
  EXPECT_EQ(m.chartType, chart_type::k2dLine);
  // Only the rows with a balance point, by date: "12/1/2005" sorts before "7/11/2005" as text.
  ASSERT_EQ(m.rowLabels.size(), 2u);
  EXPECT_EQ(m.rowLabels[0], "01-Dec-05 11:30");
  EXPECT_EQ(m.rowLabels[1], "10-Jan-06 14:30");
  EXPECT_EQ(m.values[0], 1004940.0);
  EXPECT_EQ(m.values[1], 1003686.5);
}

TEST_F(ResultsTest, ChartTypeListToolbarLookButtons) {
  InsertReplay();
  FrmResult& f = Results();
  const std::pair<int, int> items[] = {{0, 1}, {1, 0}, {2, 3}, {3, 5}, {4, 2}, {5, 6}};
  for (const auto& [index, code] : items) {
    f.Combo1.SetListIndex(index); // the list's click applies it
    EXPECT_EQ(f.MSChart1.Model().chartType, code) << index;
  }
  // The user types into the list's box: each key's release applies the (missing) selection.
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(::GetComboBoxInfo(f.Combo1.hwnd(), &info));
  ::SendMessageW(info.hwndItem, EM_SETSEL, 0, -1);
  for (wchar_t c : std::wstring(L"Pie")) {
    ::SendMessageW(info.hwndItem, WM_CHAR, c, 0);
    ::SendMessageW(info.hwndItem, WM_KEYUP, ::VkKeyScanW(c) & 0xFF, 0);
  }
  EXPECT_EQ(f.Combo1.Text(), "Pie");
  EXPECT_EQ(f.MSChart1.Model().chartType, chart_type::k3dStep); // typed text changes nothing

  // The toolbar's buttons, through the window as a click would come.
  auto click = [&](int index) {
    ::SendMessageW(f.hwnd(), WM_COMMAND,
                   MAKEWPARAM(results_window_ids::kFirstButton + index - 1, 0),
                   reinterpret_cast<LPARAM>(f.Toolbar1.hwnd()));
  };
  click(5);
  EXPECT_EQ(f.MSChart1.Model().shadowStyle, 1);
  click(7);
  EXPECT_EQ(f.MSChart1.Model().shadowStyle, 0);
  click(5);
  click(9);
  EXPECT_EQ(f.MSChart1.Model().wallBrushStyle, 1);
  EXPECT_EQ(f.MSChart1.Model().wallColor, (Rgb{255, 255, 255}));
  for (int separator = 2; separator <= 14; separator += 2) click(separator);
  f.SetChartShadow(7); // any other mode does nothing
  EXPECT_EQ(f.MSChart1.Model().shadowStyle, 1);
  click(11); // Default
  EXPECT_EQ(f.MSChart1.Model().shadowStyle, 0);
  EXPECT_EQ(f.MSChart1.Model().wallBrushStyle, 0);
  EXPECT_EQ(f.MSChart1.Model().chartType, ChartModel::kDefaultType);
  EXPECT_EQ(f.Combo1.Text(), "Pie"); // the list keeps what it shows
  EXPECT_EQ(f.MSChart1.Model().rowLabels.size(), 2u);
  EXPECT_EQ(f.SwatchColor(), 0x00C000);
  f.Combo1.SetListIndex(3); // a selection after typing applies again
  EXPECT_EQ(f.MSChart1.Model().chartType, chart_type::k2dArea);
  EXPECT_TRUE(tp.dialogs.boxes.empty());
}

TEST_F(ResultsTest, ColourChoiceCancelAndFailure) {
  FrmResult& f = Results();
  chosenColor = 0x123456;
  f.picCommonDialog_Click();
  EXPECT_EQ(f.SwatchColor(), 0x123456);
  EXPECT_EQ(f.red, 0x56);
  EXPECT_EQ(f.green, 0x34);
  EXPECT_EQ(f.blue, 0x12);
  EXPECT_EQ(f.MSChart1.Model().seriesColor, (Rgb{0x56, 0x34, 0x12}));

  colorError = RuntimeError(err::kCancelError, "Cancel was selected.");
  f.picCommonDialog_Click();
  EXPECT_TRUE(tp.dialogs.boxes.empty());
  EXPECT_EQ(f.SwatchColor(), 0x123456);

  colorError = RuntimeError(4, "The colour dialog could not be shown.");
  f.picCommonDialog_Click();
  ASSERT_EQ(tp.dialogs.boxes.size(), 1u);
  EXPECT_EQ(tp.dialogs.boxes[0].text,
            "Error 4 selecting color.\r\nThe colour dialog could not be shown.");
  EXPECT_EQ(tp.dialogs.boxes[0].style, mb::kOkOnly | mb::kExclamation);
  EXPECT_EQ(tp.dialogs.boxes[0].title, "Error");
  EXPECT_EQ(f.SwatchColor(), 0x123456);

  f.Toolbar1_ButtonClick(13);
  EXPECT_EQ(Results().SwatchColor(), 0x00C000); // a new opening brings back green

  struct Case {
    int32_t color;
    int16_t r, g, b;
  };
  for (const Case& c : {Case{0, 0, 0, 0}, Case{0xFFFFFF, 255, 255, 255}, Case{0x00C000, 0, 192, 0},
                        Case{-1, -1, 0, 0}, Case{INT32_MAX, 255, 255, 32767}}) {
    int16_t r = 9, g = 9, b = 9;
    FrmResult::ColorToRGB(c.color, r, g, b);
    EXPECT_EQ(r, c.r) << c.color;
    EXPECT_EQ(g, c.g) << c.color;
    EXPECT_EQ(b, c.b) << c.color;
  }
}

TEST_F(ResultsTest, SaveAsWritesABitmapAndOnePictureRow) {
  InsertReplay();
  FrmResult& f = Results();
  savePath = (dir.Path() / "Nick's chart.bmp").string(); // an apostrophe is only a character
  f.Toolbar1_ButtonClick(1);
  EXPECT_TRUE(tp.dialogs.boxes.empty());
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0], "Pictures (*.bmp)|*.bmp/bmp");

  std::ifstream in(dir.Path() / "Nick's chart.bmp", std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(file.size(), 54u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  const auto facts = ReadDib(std::vector<uint8_t>(file.begin() + 14, file.end()));
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->width, 705);
  EXPECT_EQ(facts->height, 553);
  EXPECT_EQ(file.size(), 14u + facts->pixelOffset + facts->imageSize);
  // The file is the chart's picture that Save As left on the clipboard.
  EXPECT_EQ(ClipboardDib(f.hwnd()), std::vector<uint8_t>(file.begin() + 14, file.end()));

  EXPECT_EQ(ProfileRows(program.Db), std::vector<std::string>{savePath + "|01/01/06|01/01/07"});

  savePath.clear(); // Cancel: nothing written, no message
  f.SaveChartAs();
  EXPECT_TRUE(tp.dialogs.boxes.empty());
  EXPECT_EQ(ProfileRows(program.Db).size(), 1u);

  savePath = (dir.Path() / "missing" / "x.bmp").string();
  f.SaveChartAs();
  ASSERT_EQ(tp.dialogs.boxes.size(), 1u);
  EXPECT_EQ(tp.dialogs.boxes[0].text, "Path/File access error");
  EXPECT_EQ(tp.dialogs.boxes[0].style, mb::kOkOnly);
  EXPECT_EQ(tp.dialogs.boxes[0].title, "Marketloom");
  EXPECT_EQ(ProfileRows(program.Db).size(), 1u);

  // The file held by another program: the picture stays when the row fails.
  const std::string dbPath = program.Db.Connection.Path();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  savePath = (dir.Path() / "kept.bmp").string();
  f.SaveChartAs();
  ASSERT_EQ(tp.dialogs.boxes.size(), 2u);
  EXPECT_EQ(tp.dialogs.boxes[1].text, "database is locked");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "kept.bmp"));

  // Closed (as a start-up that found the file held leaves it) and still held: the file is named
  // before anything is written.
  program.Db.Connection.Close();
  savePath = (dir.Path() / "not written.bmp").string();
  f.SaveChartAs();
  ASSERT_EQ(tp.dialogs.boxes.size(), 3u);
  EXPECT_EQ(tp.dialogs.boxes[2].text,
            "The portfolio database " + dbPath + " cannot be opened: database is locked");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "not written.bmp"));

  // Released: the file is opened again and takes the row.
  sqlite3_close(other);
  savePath = (dir.Path() / "again.bmp").string();
  f.SaveChartAs();
  EXPECT_EQ(tp.dialogs.boxes.size(), 3u);
  EXPECT_EQ(ProfileRows(program.Db).size(), 2u);
}

TEST_F(ResultsTest, ChartPictureGoesToTheClipboardAsADib) {
  InsertReplay();
  FrmResult& f = Results();
  ClearClipboard(f.hwnd());
  EXPECT_TRUE(ClipboardDib(f.hwnd()).empty());
  f.MSChart1.EditCopy();
  const std::vector<uint8_t> dib = ClipboardDib(f.hwnd());
  EXPECT_EQ(dib, f.MSChart1.PictureDib());
  const auto facts = ReadDib(dib);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->bitCount, 24);
  EXPECT_EQ(facts->width, 705);
  // The clipboard offers it as a bitmap too, with the same size.
  ASSERT_TRUE(::OpenClipboard(f.hwnd()));
  HBITMAP bmp = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
  BITMAP info{};
  if (bmp != nullptr) ::GetObjectW(bmp, sizeof(info), &info);
  ::CloseClipboard();
  EXPECT_EQ(info.bmWidth, 705);
  EXPECT_EQ(info.bmHeight, 553);
}

TEST_F(ResultsTest, PreviewMeasuresTheChartAndOpensThePreviewOnce) {
  InsertReplay();
  FrmResult& f = Results();
  f.Toolbar1_ButtonClick(3);
  EXPECT_TRUE(tp.dialogs.boxes.empty());
  EXPECT_EQ(f.chht, 8295);
  EXPECT_EQ(f.chwd, 10575);
  graph2* preview = program.forms.IfLoaded<graph2>();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->Visible());
  EXPECT_EQ(preview->Model().Zoom(), 50);
  preview->HScroll2.SetValue(80);
  f.PreviewChart(); // brings it forward; its load does not run again
  EXPECT_EQ(program.forms.IfLoaded<graph2>(), preview);
  EXPECT_EQ(preview->Model().Zoom(), 80);
  EXPECT_EQ(f.chwd, 10575); // the preview's zoom is not taken for the chart's own size
  EXPECT_EQ(f.chht, 8295);
  program.forms.Unload<graph2>();
  EXPECT_DOUBLE_EQ(f.MSChart1.Width(), 10575); // given back when the preview closes
  EXPECT_DOUBLE_EQ(f.MSChart1.Height(), 8295);
}

// A click of the user on the toolbar's button of 1-based index.
void ClickToolbarButton(const FrmResult& f, int index) {
  RECT rc{};
  ASSERT_TRUE(
      ::SendMessageW(f.Toolbar1.hwnd(), TB_GETITEMRECT, index - 1, reinterpret_cast<LPARAM>(&rc)));
  const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::SendMessageW(f.Toolbar1.hwnd(), WM_MOUSEMOVE, 0, at);
  ::SendMessageW(f.Toolbar1.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(f.Toolbar1.hwnd(), WM_LBUTTONUP, 0, at);
}

// The picture of a saved bitmap file: the bytes after its file header; none when it is no bitmap.
std::vector<uint8_t> SavedDib(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') return {};
  return std::vector<uint8_t>(bytes.begin() + 14, bytes.end());
}

std::optional<DibFacts> SavedPicture(const std::filesystem::path& file) {
  return ReadDib(SavedDib(file));
}

TEST_F(ResultsTest, RoundsOfPreviewLeaveTheChartItsSizeAndSaveAsItsPicture) {
  InsertReplay();
  for (const char* decimal : {".", ","}) {
    SCOPED_TRACE(decimal);
    tp.locale.decimalSeparator = decimal;
    tp.locale.groupSeparator = decimal[0] == ',' ? "." : ",";
    if (program.forms.IfLoaded<FrmResult>()) program.forms.Unload<FrmResult>();
    FrmResult& f = Results();
    f.Show();
    for (int round = 1; round <= 30; ++round) {
      SCOPED_TRACE(round);
      ClickToolbarButton(f, 3); // Preview
      graph2* g = program.forms.IfLoaded<graph2>();
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(f.chwd, 10575);
      EXPECT_EQ(f.chht, 8295);
      EXPECT_DOUBLE_EQ(f.MSChart1.Width(), 353 * 15); // at the preview's 50 %
      // Closed by Cancel, or by its caption's close box.
      if (round % 2 == 1) {
        ::SendMessageW(g->cmdcancel.hwnd(), BM_CLICK, 0, 0);
      } else {
        ::SendMessageW(g->hwnd(), WM_CLOSE, 0, 0);
      }
      program.forms.CollectGarbage();
      ASSERT_EQ(program.forms.IfLoaded<graph2>(), nullptr);
      ASSERT_DOUBLE_EQ(f.MSChart1.Width(), 10575);
      ASSERT_DOUBLE_EQ(f.MSChart1.Height(), 8295);
    }
    savePath = (dir.Path() / (std::string("after previews") + decimal + "bmp")).string();
    ClickToolbarButton(f, 1); // Save As
    EXPECT_TRUE(tp.dialogs.boxes.empty());
    const auto saved = SavedPicture(savePath);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 705);
    EXPECT_EQ(saved->height, 553);
  }
  EXPECT_EQ(ProfileRows(program.Db).size(), 2u);
}

TEST_F(ResultsTest, SizeBarsStayAndAChartWithoutRoomIsNeitherSavedNorKept) {
  InsertReplay();
  FrmResult& f = Results();
  f.Show();
  // A taller chart from the size bar stays after the preview, as its next 100 %: twice the
  // 277 pixels shown at 50 %, at 100 %.
  f.PreviewChart();
  graph2* g = &program.forms.Get<graph2>();
  g->chtscroll[0].SetValue(50);
  g->cmdcancel_Click();
  EXPECT_DOUBLE_EQ(f.MSChart1.Height(), 16620);
  EXPECT_DOUBLE_EQ(f.MSChart1.Width(), 10575);

  // At zoom 0 the chart has no area: Save As says so and writes nothing, no file and no row.
  f.PreviewChart();
  g = &program.forms.Get<graph2>();
  EXPECT_EQ(f.chht, 16620);
  g->HScroll2.SetValue(0);
  savePath = (dir.Path() / "nothing.bmp").string();
  f.SaveChartAs();
  ASSERT_EQ(tp.dialogs.boxes.size(), 1u);
  EXPECT_EQ(tp.dialogs.boxes[0].text,
            "The chart is too small to be saved as a picture (0 x 0 pixels): the print preview "
            "shows it at its zoom. Set the preview's zoom higher or close the preview, then save "
            "again.");
  EXPECT_EQ(tp.dialogs.boxes[0].style, mb::kOkOnly | mb::kExclamation);
  EXPECT_TRUE(filters.empty()); // not even asked for a file
  EXPECT_FALSE(std::filesystem::exists(savePath));
  EXPECT_TRUE(ProfileRows(program.Db).empty());

  // At a zoom that draws it, the chart is saved as it stands.
  g->HScroll2.SetValue(50);
  f.SaveChartAs();
  const auto half = SavedPicture(savePath);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width, 353);
  EXPECT_EQ(half->height, 554);
  EXPECT_EQ(ProfileRows(program.Db).size(), 1u);

  // Size bars at 0 leave no chart to give back: it takes its size at the preview's opening.
  g->chtscroll[0].SetValue(0);
  g->chtscroll[1].SetValue(0);
  g->cmdcancel_Click();
  EXPECT_DOUBLE_EQ(f.MSChart1.Height(), 16620);
  EXPECT_DOUBLE_EQ(f.MSChart1.Width(), 10575);
  EXPECT_EQ(tp.dialogs.boxes.size(), 1u);
}

// The heights, in pixels, of colour in each column of a saved 24-bit picture that holds any.
std::vector<int> ColumnHeightsOf(const std::filesystem::path& file, Rgb colour) {
  const std::vector<uint8_t> dib = SavedDib(file);
  const auto facts = ReadDib(dib);
  if (!facts || facts->bitCount != 24) return {};
  const int rows = std::abs(facts->height);
  const size_t stride = (static_cast<size_t>(facts->width) * 3 + 3) / 4 * 4;
  std::vector<int> heights;
  for (int x = 0; x < facts->width; ++x) {
    int n = 0;
    for (int y = 0; y < rows; ++y) {
      const uint8_t* p = dib.data() + facts->pixelOffset + stride * y + x * 3;
      n += p[0] == colour.b && p[1] == colour.g && p[2] == colour.r ? 1 : 0;
    }
    if (n > 0) heights.push_back(n);
  }
  return heights;
}

TEST_F(ResultsTest, TheLowestPointsOfABarChartGetBarsInTheSavedPicture) {
  // Two trades at one value, then two a round 500 lower.
  for (float portfolio : {1998750.0f, 1998750.0f, 1998250.0f, 1998250.0f}) {
    test::Trade t;
    t.position = "Offset Long";
    t.balancePoint = 10;
    t.portfolio = portfolio;
    Insert(t);
  }
  for (const char* decimal : {".", ","}) {
    tp.locale.decimalSeparator = decimal;
    tp.locale.groupSeparator = decimal[0] == ',' ? "." : ",";
    if (program.forms.IfLoaded<FrmResult>()) program.forms.Unload<FrmResult>();
    FrmResult& f = Results();
    for (int index : {0, 1, 5}) { // 2D Bar, 3D Bar, 3D Step
      const std::string where = std::string(decimal) + " item " + std::to_string(index);
      f.Combo1.SetListIndex(index);
      savePath = (dir.Path() / ("bars " + std::to_string(index) + ".bmp")).string();
      f.SaveChartAs();
      ASSERT_TRUE(tp.dialogs.boxes.empty()) << where;
      // The series' green: every column of a bar shows it, the lower bars less high than the
      // higher ones but several pixels high.
      const std::vector<int> heights = ColumnHeightsOf(savePath, Rgb{0, 192, 0});
      ASSERT_FALSE(heights.empty()) << where;
      const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
      EXPECT_GE(*lowest, 8) << where;
      EXPECT_LT(*lowest, *highest) << where;
    }
  }
}

// Keys typed on the real keyboard (SendInput): each of keys down in turn, then up in the reverse
// order; then the thread's messages handled as the program's message loops handle them, for a
// while after the last one came.
void Type(std::initializer_list<WORD> keys) {
  std::vector<INPUT> in;
  for (WORD k : keys) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    in.push_back(i);
  }
  for (auto k = keys.end(); k != keys.begin();) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = *--k;
    i.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  ULONGLONG quiet = ::GetTickCount64() + 300;
  MSG msg;
  while (::GetTickCount64() < quiet) {
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      win::DispatchInput(msg);
      quiet = std::max(quiet, ::GetTickCount64() + 100);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }
}

// Where the keyboard is: "button n" for the toolbar's highlighted button n (0-based, separators
// counted), "list" for the chart type list, else the focused control's id.
std::string KeyboardAt(const FrmResult& f) {
  HWND focus = ::GetFocus();
  if (focus == f.Toolbar1.hwnd()) {
    return "button " + std::to_string(::SendMessageW(focus, TB_GETHOTITEM, 0, 0));
  }
  if (focus == f.Combo1.hwnd() || ::GetParent(focus) == f.Combo1.hwnd()) return "list";
  return "id " + std::to_string(::GetDlgCtrlID(focus));
}

// The real keyboard: on a desktop of its own.
class ResultsInFrontTest : public ResultsTest {};

TEST_F(ResultsInFrontTest, TabWalksAndAltPressesTheButtonsOfBothWindowsAndEscapeCancels) {
  InsertReplay();
  FrmResult& f = Results();
  f.Show();
  ASSERT_TRUE(::SetForegroundWindow(f.hwnd()));
  ::SetFocus(f.hwnd());

  // Tab from the window: the seven command buttons, the chart type list, and round again.
  const std::vector<std::string> order = {"button 0", "button 2",  "button 4",  "button 6",
                                          "button 8", "button 10", "button 12", "list"};
  for (size_t i = 0; i <= order.size(); ++i) {
    Type({VK_TAB});
    EXPECT_EQ(KeyboardAt(f), order[i % order.size()]) << "Tab " << i;
  }
  for (size_t i = order.size(); i-- > 0;) { // from the first button back
    Type({VK_SHIFT, VK_TAB});
    EXPECT_EQ(KeyboardAt(f), order[i]) << "Shift+Tab " << i;
  }
  EXPECT_TRUE(filters.empty()); // walking presses nothing
  EXPECT_EQ(f.MSChart1.Model().shadowStyle, 0);

  // "&Save As" and "&Shadow" share S: Alt+S goes to one, then the other; Enter presses it.
  Type({VK_SHIFT, VK_TAB});
  ASSERT_EQ(KeyboardAt(f), "list");
  Type({VK_MENU, 'S'});
  EXPECT_EQ(KeyboardAt(f), "button 0");
  Type({VK_MENU, 'S'});
  EXPECT_EQ(KeyboardAt(f), "button 4");
  EXPECT_TRUE(filters.empty());
  Type({VK_RETURN});
  EXPECT_EQ(f.MSChart1.Model().shadowStyle, 1);
  // A letter of one button presses it.
  Type({VK_MENU, 'N'});
  EXPECT_EQ(f.MSChart1.Model().shadowStyle, 0);
  Type({VK_MENU, 'E'});
  EXPECT_EQ(f.MSChart1.Model().wallBrushStyle, 1);

  // Alt+P opens the preview.
  Type({VK_MENU, 'P'});
  graph2* g = program.forms.IfLoaded<graph2>();
  ASSERT_NE(g, nullptr);
  std::vector<PrintJob> jobs;
  g->printer = [&jobs](const PrintJob& job) { jobs.push_back(job); };
  ASSERT_EQ(::GetForegroundWindow(), g->hwnd());
  const std::vector<HWND> stops = {
      g->VScroll1.hwnd(),     g->HScroll1.hwnd(), g->HScroll2.hwnd(), g->chtscroll[0].hwnd(),
      g->chtscroll[1].hwnd(), g->cmdPrint.hwnd(), g->cmdcancel.hwnd()};
  ::SetFocus(g->hwnd());
  for (size_t i = 0; i <= stops.size(); ++i) {
    Type({VK_TAB});
    EXPECT_EQ(::GetFocus(), stops[i % stops.size()]) << "preview Tab " << i;
  }
  for (size_t i = stops.size(); i-- > 0;) {
    Type({VK_SHIFT, VK_TAB});
    EXPECT_EQ(::GetFocus(), stops[i]) << "preview Shift+Tab " << i;
  }
  // The zoom bar reached by Tab takes the arrow keys.
  ::SetFocus(g->HScroll2.hwnd());
  Type({VK_RIGHT});
  EXPECT_EQ(g->Model().Zoom(), 55);
  // Alt+R prints, from wherever the focus is.
  Type({VK_MENU, 'R'});
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_EQ(g->Model().Zoom(), 100);
  // Escape is Cancel: the preview closes, the clipboard is cleared, the chart has its size.
  ::SetFocus(g->chtscroll[0].hwnd());
  Type({VK_ESCAPE});
  program.forms.CollectGarbage();
  EXPECT_EQ(program.forms.IfLoaded<graph2>(), nullptr);
  EXPECT_TRUE(ClipboardDib(f.hwnd()).empty());
  EXPECT_DOUBLE_EQ(f.MSChart1.Width(), 10575);

  // Alt+C in the preview is its Cancel; in the results window, Close.
  ASSERT_TRUE(::SetForegroundWindow(f.hwnd()));
  Type({VK_MENU, 'P'});
  ASSERT_NE(program.forms.IfLoaded<graph2>(), nullptr);
  Type({VK_MENU, 'C'});
  program.forms.CollectGarbage();
  EXPECT_EQ(program.forms.IfLoaded<graph2>(), nullptr);
  ASSERT_NE(program.forms.IfLoaded<FrmResult>(), nullptr);
  ASSERT_TRUE(::SetForegroundWindow(f.hwnd()));
  Type({VK_MENU, 'C'});
  EXPECT_EQ(program.forms.IfLoaded<FrmResult>(), nullptr);
  EXPECT_TRUE(tp.dialogs.boxes.empty());
}

} // namespace
} // namespace ml
