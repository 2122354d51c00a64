#include "ui/print_preview_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "desktop/screen.h"
#include "desktop/win_ports.h"
#include "results/bmp_file.h"
#include "ui/clipboard.h"
#include "ui/results_window_test_support.h"
#include "ui/skin_ids.h"

namespace ml {
namespace {

namespace ids = print_preview_window_ids;

class PreviewTest : public test::ResultsTest {
 protected:
  graph2& Open() {
    InsertReplay();
    Results().PreviewChart();
    graph2& g = program.forms.Get<graph2>();
    g.printer = [this](const PrintJob& job) { jobs.push_back(job); };
    return g;
  }
  static SIZE PixelSize(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  static POINT PlaceInParent(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    POINT p{r.left, r.top};
    ::ScreenToClient(::GetParent(w), &p);
    return p;
  }
  void TearDown() override {
    if (program.forms.IfLoaded<graph2>()) program.forms.Unload<graph2>();
    ResultsTest::TearDown();
  }
  std::vector<PrintJob> jobs;
};

TEST_F(PreviewTest, FreshPreviewShowsHalfSizeOnAPortraitA4Page) {
  graph2& g = Open();
  EXPECT_EQ(g.Label1.Text(), "50%");
  EXPECT_EQ(g.HScroll2.Value(), 50);
  EXPECT_EQ(g.chtscroll[0].Value(), 25);
  EXPECT_EQ(g.chtscroll[1].Value(), 25);
  EXPECT_EQ(g.Model().PageWidth(), 6000);
  EXPECT_EQ(g.Model().PageHeight(), 8500);
  const SIZE page = PixelSize(g.Picture1.hwnd());
  EXPECT_EQ(page.cx, 400);
  EXPECT_EQ(page.cy, 567);
  const SIZE chart = PixelSize(g.Picture2.hwnd()); // half the results chart's 705 x 553
  EXPECT_EQ(chart.cx, 353);
  EXPECT_EQ(chart.cy, 277);
  EXPECT_EQ(PlaceInParent(g.Picture2.hwnd()).x, 0);
  EXPECT_EQ(PlaceInParent(g.Picture2.hwnd()).y, 0);
  const auto clip = ReadDib(ClipboardDib(g.hwnd()));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->width, 353);
  for (int id : {ids::kA4, ids::kOr1, ids::kPq1First + 1, ids::kNoc1First}) {
    EXPECT_TRUE(g.MenuChecked(id)) << id;
  }
  EXPECT_FALSE(g.MenuChecked(ids::kPq1First));
  EXPECT_EQ(::GetWindowLongW(g.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  EXPECT_TRUE(tp.dialogs.boxes.empty());
}

TEST_F(PreviewTest, PrintAndCancelShowTheirPictures) {
  graph2& g = Open();
  struct Case {
    const win::Control& button;
    int picture;
    SIZE size;
    POINT distinct; // a pixel of the picture's own colour
  };
  for (const Case& c : {Case{g.cmdPrint, IDB_PREVIEW_PRINT, {16, 15}, {8, 7}},
                        Case{g.cmdcancel, IDB_PREVIEW_CANCEL, {16, 16}, {3, 7}}}) {
    const test::ResourcePixel p = test::BitmapResourcePixel(c.picture, c.distinct.x, c.distinct.y);
    EXPECT_EQ(p.size.cx, c.size.cx);
    EXPECT_EQ(p.size.cy, c.size.cy);
    EXPECT_GT(test::PixelsOfColour(c.button.hwnd(), p.colour), 4) << c.button.Text();
  }
  EXPECT_EQ(g.cmdPrint.Text(), "P&rint");
  EXPECT_EQ(g.cmdcancel.Text(), "&Cancel");
  ::SendMessageW(g.cmdcancel.hwnd(), BM_CLICK, 0, 0); // the pictured button still closes
  EXPECT_EQ(program.forms.IfLoaded<graph2>(), nullptr);
}

TEST_F(PreviewTest, DragZoomAndChartSizeMoveTheRealChart) {
  graph2& g = Open();
  FrmResult& r = program.forms.Get<FrmResult>();
  g.Picture2_MouseDown(1, 0, 150, 150);
  g.Picture2_MouseMove(1, 0, 600, 1150);
  g.Picture2_MouseUp(1, 0, 600, 1150); // moved by (450, 1000) twice: (900, 2000)
  EXPECT_EQ(g.Model().DropLeft(), 900);
  EXPECT_EQ(g.Model().DropTop(), 2000);
  EXPECT_EQ(PlaceInParent(g.Picture2.hwnd()).x, 60);
  EXPECT_EQ(PlaceInParent(g.Picture2.hwnd()).y, 133);

  g.HScroll2.SetValue(100);
  EXPECT_EQ(g.Label1.Text(), "100%");
  EXPECT_EQ(g.Model().PictureLeft(), 1800);
  EXPECT_EQ(g.Model().PictureTop(), 4000);
  EXPECT_DOUBLE_EQ(r.MSChart1.Width(), 10575);
  EXPECT_EQ(PixelSize(g.Picture2.hwnd()).cx, 705);

  g.chtscroll[0].SetValue(50); // twice the height
  EXPECT_DOUBLE_EQ(r.MSChart1.Height(), 16590);
  EXPECT_EQ(r.chht, 16590);
  EXPECT_EQ(PixelSize(g.Picture2.hwnd()).cy, 1106);

  g.HScroll1.SetValue(14);
  g.VScroll1.SetValue(3);
  EXPECT_EQ(PlaceInParent(g.Picture1.hwnd()).x, -5600 / 15);
  EXPECT_EQ(PlaceInParent(g.Picture1.hwnd()).y, -2700 / 15);

  // The user's clicks on the bars: small and large steps, kept in range.
  auto scroll = [&](win::Control& bar, int code) {
    ::SendMessageW(g.hwnd(), bar.hwnd() == g.VScroll1.hwnd() ? WM_VSCROLL : WM_HSCROLL,
                   MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar.hwnd()));
  };
  scroll(g.HScroll2, SB_LINELEFT);
  EXPECT_EQ(g.Label1.Text(), "95%");
  scroll(g.HScroll2, SB_PAGELEFT);
  EXPECT_EQ(g.Label1.Text(), "70%");
  scroll(g.VScroll1, SB_LINERIGHT);
  EXPECT_EQ(g.Model().PageTop(), -3600);
  scroll(g.HScroll1, SB_PAGERIGHT); // already at 14
  EXPECT_EQ(g.HScroll1.Value(), 14);

  g.HScroll2.SetValue(0); // no size at all, and no failure
  EXPECT_EQ(PixelSize(g.Picture1.hwnd()).cx, 0);
  EXPECT_EQ(g.Model().PictureLeft(), 0);
  g.chtscroll[1].SetValue(100); // ignored at zoom 0
  EXPECT_EQ(r.chwd, 10575);
  EXPECT_TRUE(tp.dialogs.boxes.empty());
}

TEST_F(PreviewTest, MenuChoicesReachThePrintJob) {
  graph2& g = Open();
  auto menu = [&](int id) { ::SendMessageW(g.hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); };
  menu(ids::kPq1First);     // Low
  menu(ids::kPq1First + 2); // then High
  EXPECT_FALSE(g.MenuChecked(ids::kPq1First));
  EXPECT_FALSE(g.MenuChecked(ids::kPq1First + 1));
  EXPECT_TRUE(g.MenuChecked(ids::kPq1First + 2));
  menu(ids::kNoc1First + 9); // 10 copies
  EXPECT_FALSE(g.MenuChecked(ids::kNoc1First));
  menu(ids::kA4); // does nothing
  EXPECT_TRUE(g.MenuChecked(ids::kA4));
  menu(ids::kOr1);
  EXPECT_FALSE(g.MenuChecked(ids::kOr1));
  EXPECT_EQ(g.Model().PageWidth(), 8500); // landscape at the current zoom
  EXPECT_EQ(g.Model().PageHeight(), 6000);

  ::SendMessageW(g.cmdPrint.hwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(jobs.size(), 1u);
  const PrintJob& job = jobs[0];
  EXPECT_EQ(job.paperSize, 9);
  EXPECT_EQ(job.orientation, 2);
  EXPECT_EQ(job.quality, -4);
  EXPECT_EQ(job.copies, 10);
  EXPECT_EQ(job.leftTwips, 0);
  EXPECT_EQ(job.topTwips, 0);
  const auto facts = ReadDib(job.dib);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->width, 705); // printed at 100 %
  EXPECT_EQ(g.Label1.Text(), "100%");
  EXPECT_EQ(g.Model().PageWidth(), 17000);
  EXPECT_EQ(g.Model().PageHeight(), 12000);

  menu(ids::kOr1); // back to portrait
  ::SendMessageW(g.cmdPrint.hwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].orientation, 1);
  EXPECT_TRUE(tp.dialogs.boxes.empty());
}

TEST_F(PreviewTest, NoPrinterIsAClearMessage) {
  graph2& g = Open();
  g.printer = PrintOnDefaultPrinter; // the test machine has no printer
  g.cmdPrint_Click();
  ASSERT_EQ(tp.dialogs.boxes.size(), 1u);
  EXPECT_NE(tp.dialogs.boxes[0].text.find("printer"), std::string::npos)
      << tp.dialogs.boxes[0].text;
  EXPECT_EQ(tp.dialogs.boxes[0].style, mb::kOkOnly | mb::kExclamation);
  EXPECT_TRUE(g.Visible()); // the window stays, at 100 %
  EXPECT_EQ(g.Model().Zoom(), 100);
}

TEST_F(PreviewTest, ClosedResultsWindowIsLoadedAgainHiddenByTheNextZoom) {
  graph2& g = Open();
  program.forms.Unload<FrmResult>();
  g.HScroll2.SetValue(40);
  FrmResult* r = program.forms.IfLoaded<FrmResult>();
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->Visible());
  EXPECT_EQ(r->chwd, 10575); // the preview's 100 % carries on
  EXPECT_DOUBLE_EQ(r->MSChart1.Width(), 4230);
  EXPECT_EQ(r->lblSymbol.Text(), "PTT"); // its load step ran

  g.cmdcancel_Click();
  EXPECT_EQ(program.forms.IfLoaded<graph2>(), nullptr);
  EXPECT_TRUE(ClipboardDib(r->hwnd()).empty());
}

TEST_F(PreviewTest, GrowingTheChartRoundAfterRoundStopsAtThePagesLongSide) {
  graph2& g = Open();
  FrmResult& r = program.forms.Get<FrmResult>();
  auto click = [&](win::Control& bar, int code) {
    ::SendMessageW(g.hwnd(), WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar.hwnd()));
  };
  // Neither the results window's chart, nor its picture, nor its size at 100 % ever passes the
  // bound (the chart keeps whole pixels).
  const int tpp = win::TwipsPerPixelX();
  const double most = kMaxChartTwips + tpp;
  const int mostPixels = static_cast<int>(most) / tpp;
  auto bounded = [&] {
    EXPECT_LE(r.chht, kMaxChartTwips);
    EXPECT_LE(r.chwd, kMaxChartTwips);
    EXPECT_LE(r.MSChart1.Height(), most);
    EXPECT_LE(r.MSChart1.Width(), most);
    const SIZE picture = PixelSize(g.Picture2.hwnd());
    EXPECT_LE(picture.cx, mostPixels);
    EXPECT_LE(picture.cy, mostPixels);
    const auto clip = ReadDib(ClipboardDib(g.hwnd()));
    EXPECT_TRUE(clip && clip->width <= mostPixels && std::abs(clip->height) <= mostPixels);
    return !::testing::Test::HasFailure();
  };
  for (int round = 1; round <= 25; ++round) {
    SCOPED_TRACE(round);
    click(g.chtscroll[0], SB_LINERIGHT); // bigger
    click(g.chtscroll[1], SB_LINERIGHT);
    ASSERT_TRUE(bounded());
    click(g.HScroll2, SB_LINELEFT); // zoom out
    ASSERT_TRUE(bounded());
    click(g.HScroll2, SB_LINERIGHT); // zoom in
    ASSERT_TRUE(bounded());
  }
  // Each step past the bound was told as the run-time error, and the size bar stayed where the
  // chart is.
  ASSERT_FALSE(tp.dialogs.boxes.empty());
  for (const auto& box : tp.dialogs.boxes) {
    EXPECT_TRUE(box.text == OverflowText(0) || box.text == OverflowText(1)) << box.text;
  }
  EXPECT_LT(g.chtscroll[0].Value(), 100);
  EXPECT_LT(g.chtscroll[1].Value(), 100);
  EXPECT_EQ(g.Label1.Text(), "50%");

  // The window goes on working: a smaller chart, a zoom, a print.
  tp.dialogs.boxes.clear();
  click(g.chtscroll[1], SB_LINELEFT);
  const int32_t chwd = r.chwd;
  EXPECT_LT(chwd, kMaxChartTwips);
  ::SendMessageW(g.cmdPrint.hwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(jobs.size(), 1u);
  const auto printed = ReadDib(jobs[0].dib);
  ASSERT_TRUE(printed);
  EXPECT_NEAR(printed->width * tpp, chwd, tpp);
  EXPECT_TRUE(tp.dialogs.boxes.empty());
}

// The message boxes of this thread that are open.
int OpenBoxes() {
  int n = 0;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM count) -> BOOL {
        wchar_t cls[16] = {};
        ::GetClassNameW(w, cls, 16);
        if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(w))
          ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

// Each box that dialogs records is also shown as a real modal box, with its own message loop,
// and answered after 300 ms. The deepest nesting of boxes is kept in deepest.
class ModalBoxes {
 public:
  ModalBoxes(FakeDialogs& dialogs, int& deepest) : dialogs_(dialogs) {
    deepest = 0;
    dialogs_.onShow = [this, &deepest] {
      deepest = std::max(deepest, ++depth_);
      const UINT_PTR answer = ::SetTimer(nullptr, 0, 300, &AnswerAll);
      real_.ShowMessage(dialogs_.boxes.back().text, dialogs_.boxes.back().style);
      ::KillTimer(nullptr, answer);
      --depth_;
    };
  }
  ~ModalBoxes() { dialogs_.onShow = nullptr; }
  ModalBoxes(const ModalBoxes&) = delete;
  ModalBoxes& operator=(const ModalBoxes&) = delete;

 private:
  static void CALLBACK AnswerAll(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
          wchar_t cls[16] = {};
          ::GetClassNameW(w, cls, 16);
          if (std::wstring(cls) == L"#32770") ::PostMessageW(w, WM_COMMAND, IDOK, 0);
          return TRUE;
        },
        0);
  }
  FakeDialogs& dialogs_;
  win::Win32Dialogs real_;
  int depth_ = 0;
};

// The left button held down for a second on the arrow at the right end of bar, the mouse pointer
// on it: the bar's own press runs, repeating its step, until the button comes up.
void HoldRightArrow(HWND bar) {
  RECT rc{};
  ::GetClientRect(bar, &rc);
  POINT arrow{rc.right - rc.bottom / 2, rc.bottom / 2};
  static HWND held = nullptr;
  static bool released = false;
  held = bar;
  released = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR, DWORD) {
    released = true;
    ::PostMessageW(held, WM_LBUTTONUP, 0, 0);
  });
  POINT screen = arrow;
  ::ClientToScreen(bar, &screen);
  ::SetCursorPos(screen.x, screen.y);
  ::PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(arrow.x, arrow.y));
  MSG msg;
  const ULONGLONG limit = ::GetTickCount64() + 20000;
  while (!released && ::GetTickCount64() < limit) {
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      win::DispatchInput(msg);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }
  ::KillTimer(nullptr, timer);
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) win::DispatchInput(msg);
}

// Holds the mouse pointer on the bar: on a desktop of its own.
class PreviewInFrontTest : public PreviewTest {};

TEST_F(PreviewInFrontTest, HoldingASizeArrowPastTheLimitTellsItOnce) {
  graph2* g = &Open();
  FrmResult& r = program.forms.Get<FrmResult>();
  const auto fullHeight = static_cast<float>(r.chht);
  for (const char* decimal : {".", ","}) {
    SCOPED_TRACE(decimal);
    tp.locale.decimalSeparator = decimal;
    tp.locale.groupSeparator = decimal[0] == ',' ? "." : ",";
    if (program.forms.IfLoaded<graph2>() == nullptr) { // afresh, from the chart's first size
      r.MSChart1.SetHeight(fullHeight);
      r.PreviewChart();
      g = &program.forms.Get<graph2>();
    }
    tp.dialogs.boxes.clear();
    g->chtscroll[0].SetValue(50); // twice the height: the next step passes the limit
    const int32_t chht = r.chht;
    ASSERT_TRUE(tp.dialogs.boxes.empty());
    int deepest = 0;
    {
      ModalBoxes modal(tp.dialogs, deepest);
      HoldRightArrow(g->chtscroll[0].hwnd());
    }
    EXPECT_EQ(deepest, 1);
    ASSERT_EQ(tp.dialogs.boxes.size(), 1u);
    EXPECT_EQ(tp.dialogs.boxes[0].text,
              "Overflow: the chart cannot grow any taller, or it would not fit on the page "
              "whichever way round the page is turned.");
    EXPECT_EQ(OpenBoxes(), 0);
    EXPECT_EQ(g->chtscroll[0].Value(), 50); // no step past the limit
    EXPECT_EQ(r.chht, chht);

    // The window goes on: the bar takes the user's step back, with no box.
    ::SendMessageW(g->hwnd(), WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0),
                   reinterpret_cast<LPARAM>(g->chtscroll[0].hwnd()));
    EXPECT_EQ(g->chtscroll[0].Value(), 45);
    EXPECT_LT(r.chht, chht);
    EXPECT_EQ(tp.dialogs.boxes.size(), 1u);
    g->cmdcancel_Click();
  }
}

TEST_F(PreviewTest, AFailingZoomEndsThePrintWithNothingPrinted) {
  graph2& g = Open();
  FrmResult& r = program.forms.Get<FrmResult>();
  const auto before = ClipboardDib(g.hwnd());
  const int32_t chwd = r.chwd;
  r.chwd = -1; // a width the chart refuses: the zoom to 100 % fails
  ::SendMessageW(g.cmdPrint.hwnd(), BM_CLICK, 0, 0);
  EXPECT_TRUE(jobs.empty());
  ASSERT_EQ(tp.dialogs.boxes.size(), 1u);
  EXPECT_EQ(tp.dialogs.boxes[0].text, "Invalid property value");
  // The window stands as before the click, at 50 %, and the next Print zooms again.
  EXPECT_TRUE(g.Visible());
  EXPECT_EQ(g.HScroll2.Value(), 50);
  EXPECT_EQ(g.Label1.Text(), "50%");
  EXPECT_EQ(g.Model().Zoom(), 50);
  EXPECT_EQ(g.Model().PageWidth(), 6000);
  EXPECT_EQ(ClipboardDib(g.hwnd()), before);

  r.chwd = chwd;
  tp.dialogs.boxes.clear();
  ::SendMessageW(g.cmdPrint.hwnd(), BM_CLICK, 0, 0);
  ASSERT_EQ(jobs.size(), 1u);
  const auto printed = ReadDib(jobs[0].dib);
  ASSERT_TRUE(printed);
  EXPECT_EQ(printed->width, 705); // at 100 %
  EXPECT_EQ(g.Label1.Text(), "100%");
  EXPECT_TRUE(tp.dialogs.boxes.empty());
}

// The printed page, drawn on an enhanced metafile in place of a printer.
int CALLBACK FindStretch(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM found) {
  if (rec->iType == EMR_STRETCHDIBITS) {
    *reinterpret_cast<EMRSTRETCHDIBITS*>(found) = *reinterpret_cast<const EMRSTRETCHDIBITS*>(rec);
  }
  return 1;
}

TEST(PrintPageTest, PictureStandsAtItsPlaceAndOwnSize) {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  HDC emf = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, L"page\0\0");
  ASSERT_NE(emf, nullptr);
  PrintJob job;
  job.leftTwips = 1440;
  job.topTwips = 2880;
  job.dib = Dib24FromRgb(30, 20, std::vector<uint8_t>(30 * 20 * 3, 200));
  DrawPrintPage(emf, job);
  HENHMETAFILE meta = ::CloseEnhMetaFile(emf);
  ASSERT_NE(meta, nullptr);
  EMRSTRETCHDIBITS found{};
  ::EnumEnhMetaFile(nullptr, meta, FindStretch, &found, nullptr);
  ::DeleteEnhMetaFile(meta);
  EXPECT_EQ(found.emr.iType, static_cast<DWORD>(EMR_STRETCHDIBITS));
  EXPECT_EQ(found.xDest, dpi);     // one inch
  EXPECT_EQ(found.yDest, 2 * dpi); // two inches
  EXPECT_EQ(found.cxDest, 30 * 15 * dpi / 1440);
  EXPECT_EQ(found.cyDest, 20 * 15 * dpi / 1440);
  EXPECT_EQ(found.cxSrc, 30);

  job.dib.resize(10);
  EXPECT_THROW(DrawPrintPage(::GetDC(nullptr), job), RuntimeError);
}

} // namespace
} // namespace ml
