/*
 * Runs the print preview window. It shows a grey page area containing a white page pane, which in
 * turn holds the chart picture, along with pan bars, a zoom bar, two chart-size bars and
 * owner-drawn Print and Cancel buttons. The picture is a DIB read from the clipboard. Each bar
 * move, drag or menu choice goes to model_, and ApplyLayout then moves the page and picture panes
 * to the model's twips. ChartAccess lets the model resize the results window's chart and copy it
 * again. Printing builds a PrintJob from the model and the clipboard and hands it to the printer
 * callback.
 */
#include "ui/print_preview_window.h"

#include <cderr.h>
#include <commdlg.h>

#include <cmath>
#include <utility>

#include "common/conversions.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/dialog_keys.h"
#include "desktop/fonts.h"
#include "desktop/screen.h"
#include "desktop/window_looks.h"
#include "results/bmp_file.h"
#include "ui/clipboard.h"
#include "ui/picture_button.h"
#include "ui/program.h"
#include "ui/results_window.h"
#include "ui/skin_ids.h"
#include "ui/tooltips.h"

namespace ml {

namespace ids = print_preview_window_ids;

namespace {

using Place = win::ControlPlace;

// Rounds to the nearest pixel: for example, 1000 twips at 15 twips per pixel is 66.67, which
// becomes 67.
int Px(double twips, int twipsPerPixel) {
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

// A RuntimeError's own Description is preferred over what() for the message shown to the user.
std::string Description(const std::exception& e) {
  if (const auto* rt = dynamic_cast<const RuntimeError*>(&e)) return rt->Description();
  return e.what();
}

// The window's client area in pixels: the page area with the vertical pan bar at its right and
// the horizontal one under it, then the bottom panel.
constexpr int kAreaW = 583, kAreaH = 430, kBar = 17;
// The panel starts under the horizontal pan bar: 430 + 17 + 6 = 453. That makes the client area
// 600 wide and 453 + 92 + 6 = 551 high.
constexpr int kPanelTop = kAreaH + kBar + 6;
constexpr int kPanelH = 92;
constexpr int kClientW = kAreaW + kBar;
constexpr int kClientH = kPanelTop + kPanelH + 6;

// Line and page steps of one scroll bar, looked up by control id in Scroll. A bar not listed steps
// by 1.
struct BarSteps {
  int id;
  win::ScrollSteps steps;
};
// The zoom and chart-size bars move 5 per arrow and 25 per page. The pan bars move 1 for both.
constexpr BarSteps kSteps[] = {{ids::kHScroll2, {5, 25}},
                               {ids::kChtscroll0, {5, 25}},
                               {ids::kChtscroll1, {5, 25}},
                               {ids::kHScroll1, {1, 1}},
                               {ids::kVScroll1, {1, 1}}};

} // namespace

// A plain child window of the preview: the page area, the page and the chart picture. It paints
// its ground colour, and what its owner adds, and passes the mouse on while it holds it.
class graph2::Pane : public win::Window {
 public:
  // The pane owns a brush of its ground colour for its whole life, and WM_ERASEBKGND paints with
  // it.
  Pane(Dialogs& dialogs, COLORREF ground) : Window(dialogs), ground_(::CreateSolidBrush(ground)) {}
  // Empty callbacks make the pane return false, so the base Window handles that message.
  std::function<void(HDC)> paint;
  std::function<void(int button, int x, int y)> down, move, up;

 protected:
  const wchar_t* ClassName() const override { return L"MarketloomPreviewPane"; }
  HBRUSH ClassBackground() const override { return nullptr; }
  // The class has no background brush, so the pane erases itself. Returning 1 tells Windows the
  // background is done.
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_ERASEBKGND) {
      RECT rc{};
      ::GetClientRect(hwnd(), &rc);
      ::FillRect(reinterpret_cast<HDC>(wp), &rc, ground_.get());
      return 1;
    }
    return Window::HandleMessage(msg, wp, lp);
  }
  void OnPaint(HDC dc, const RECT&) override {
    if (paint) paint(dc);
  }
  static int ButtonCode(win::MouseButton b) {
    // Left gives 1, right 2 and any other button 4: the codes handed to the down and up callbacks.
    return b == win::MouseButton::kLeft ? 1 : b == win::MouseButton::kRight ? 2 : 4;
  }
  bool OnMouseDown(win::MouseButton b, int x, int y) override {
    if (!down) return false;
    ::SetCapture(hwnd());
    down(ButtonCode(b), x, y);
    return true;
  }
  bool OnMouseMove(int x, int y) override {
    if (!move) return false;
    // A move carries no button, so 0 is passed.
    move(0, x, y);
    return true;
  }
  bool OnMouseUp(win::MouseButton b, int x, int y) override {
    if (!up) return false;
    // Capture is released only when this pane holds it.
    if (::GetCapture() == hwnd()) ::ReleaseCapture();
    up(ButtonCode(b), x, y);
    return true;
  }

 private:
  win::Brush ground_;
};

// The results window's chart. Each use touches the results window, which loads it (hidden, with
// its load step) when it was closed meanwhile; its chht and chwd then continue from their last
// values, as they would have on a window that was only unloaded.
class graph2::ChartAccess : public PreviewChart {
 public:
  // When the results window is loaded, its chht/chwd and its chart size are recorded at the
  // preview's opening. Otherwise openWidth_ and openHeight_ stay 0, and GiveBack skips the
  // fallback size.
  explicit ChartAccess(graph2& owner) : owner_(owner) {
    Remember();
    if (FrmResult* r = owner_.program_.forms.IfLoaded<FrmResult>()) {
      openWidth_ = static_cast<float>(r->MSChart1.Width());
      openHeight_ = static_cast<float>(r->MSChart1.Height());
    }
  }

  // The results window's chart back at its size at 100 % (what the size bars made of it), or,
  // where that leaves no room for its plot, at the size it had when the preview opened. A
  // results window that is not loaded stays so.
  void GiveBack() {
    FrmResult* r = owner_.program_.forms.IfLoaded<FrmResult>();
    if (r == nullptr) return;
    ChartWindow& chart = r->MSChart1;
    // Only positive stored sizes are applied.
    if (r->chwd > 0 && r->chht > 0) {
      chart.SetWidth(StoreFloat(r->chwd));
      chart.SetHeight(StoreFloat(r->chht));
    }
    if (!chart.HoldsPlot() && openWidth_ > 0 && openHeight_ > 0) {
      chart.SetWidth(openWidth_);
      chart.SetHeight(openHeight_);
    }
  }

  void SetWidth(float twips) override { Results().MSChart1.SetWidth(twips); }
  void SetHeight(float twips) override { Results().MSChart1.SetHeight(twips); }
  double Width() override { return Results().MSChart1.Width(); }
  double Height() override { return Results().MSChart1.Height(); }
  // These return references into the results window, so whatever the model writes lands there
  // directly.
  int32_t& Chwd() override { return Results().chwd; }
  int32_t& Chht() override { return Results().chht; }
  // The chart is copied to an emptied clipboard and read back as the preview's picture. The
  // window's chwd/chht are then remembered for a possible reload.
  void Recopy() override {
    FrmResult& r = Results();
    ClearClipboard(owner_.hwnd());
    r.MSChart1.EditCopy();
    owner_.TakeClipboardPicture();
    Remember();
  }

 private:
  // Get loads the results window when it is not loaded. A freshly loaded window then takes the
  // last remembered chwd/chht instead of starting over.
  FrmResult& Results() {
    const bool fresh = owner_.program_.forms.IfLoaded<FrmResult>() == nullptr;
    FrmResult& r = owner_.program_.forms.Get<FrmResult>();
    if (fresh) {
      r.chwd = chwd_;
      r.chht = chht_;
    }
    return r;
  }
  // Nothing changes while the results window is not loaded, so the last known values survive its
  // closing.
  void Remember() {
    if (FrmResult* r = owner_.program_.forms.IfLoaded<FrmResult>()) {
      chwd_ = r->chwd;
      chht_ = r->chht;
    }
  }

  graph2& owner_;
  int32_t chwd_ = 0, chht_ = 0;
  float openWidth_ = 0, openHeight_ = 0;
};

graph2::graph2(Program& program) : Form(program.platform.dialogs), program_(program) {}

graph2::~graph2() = default;

// The order matters. chart_ reads the results window first, and Create needs menu_. The panes and
// controls need hwnd(), the controls need font_, and the bar ranges need the bars.
void graph2::CreateHidden() {
  chart_ = std::make_unique<ChartAccess>(*this);
  CreateMenuBar();
  CreateSizedToClient();
  font_ = win::MakeFont({.face = L"Tahoma", .height = -12});
  CreatePanes();
  CreatePanelControls();
  printPicture_ = LoadButtonPicture(IDB_PREVIEW_PRINT);
  cancelPicture_ = LoadButtonPicture(IDB_PREVIEW_CANCEL);
  AddTooltips();
  SetBarRanges();
  CheckLoadMarks();
}

// Quality items use ids kPq1First to kPq1First + 2, and copy items use kNoc1First to kNoc1First +
// 9. OnCommand maps these back to indices 0 to 2 and 0 to 9.
void graph2::CreateMenuBar() {
  menu_ = ::CreateMenu();
  HMENU options = ::CreatePopupMenu();
  HMENU paper = ::CreatePopupMenu();
  HMENU orient = ::CreatePopupMenu();
  HMENU quality = ::CreatePopupMenu();
  HMENU copies = ::CreatePopupMenu();
  ::AppendMenuW(paper, MF_STRING, ids::kA4, L"A4");
  ::AppendMenuW(orient, MF_STRING, ids::kOr1, L"Portrait/Landscape");
  const wchar_t* qualities[] = {L"Low", L"Medium", L"High"};
  for (int i = 0; i < 3; ++i) ::AppendMenuW(quality, MF_STRING, ids::kPq1First + i, qualities[i]);
  for (int i = 0; i < 10; ++i) {
    ::AppendMenuW(copies, MF_STRING, ids::kNoc1First + i, std::to_wstring(i + 1).c_str());
  }
  ::AppendMenuW(options, MF_POPUP, reinterpret_cast<UINT_PTR>(paper), L"Paper Size");
  ::AppendMenuW(options, MF_POPUP, reinterpret_cast<UINT_PTR>(orient), L"Orientation");
  ::AppendMenuW(options, MF_POPUP, reinterpret_cast<UINT_PTR>(quality), L"Print Quality");
  ::AppendMenuW(options, MF_POPUP, reinterpret_cast<UINT_PTR>(copies), L"No Of Copies");
  ::AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(options), L"Options");
}

void graph2::CreateSizedToClient() {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD exStyle = WS_EX_TOOLWINDOW;
  // AdjustWindowRectEx, with the menu flag set, turns the 600 x 551 client size into the outer
  // window size.
  RECT outer{0, 0, kClientW, kClientH};
  ::AdjustWindowRectEx(&outer, style, TRUE, exStyle);
  Create(exStyle, L"PRINT PREVIEW", style, 60, 40, outer.right - outer.left,
         outer.bottom - outer.top, nullptr, menu_);
  // A tool window's menu bar may take more than one line: size the client area again.
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  // For example, a client area of 531 instead of 551 makes the window 20 pixels taller.
  if (client.bottom != kClientH) {
    RECT w{};
    ::GetWindowRect(hwnd(), &w);
    ::SetWindowPos(hwnd(), nullptr, 0, 0, w.right - w.left,
                   w.bottom - w.top + kClientH - client.bottom,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The panes nest: page area in the window, page in the area, picture in the page. The page and
// picture start at 1 x 1 until ApplyLayout and TakeClipboardPicture size them. WS_CLIPCHILDREN
// keeps a parent's painting off its child.
void graph2::CreatePanes() {
  Dialogs& d = dialogs();
  pageArea_ = std::make_unique<Pane>(d, RGB(128, 128, 128));
  pageArea_->Create(0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kAreaW, kAreaH, hwnd(),
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kPageArea)));
  page_ = std::make_unique<Pane>(d, ::GetSysColor(COLOR_WINDOW));
  page_->Create(0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1, 1, pageArea_->hwnd(),
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kPicture1)));
  picture_ = std::make_unique<Pane>(d, RGB(255, 255, 255));
  picture_->Create(0, L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, page_->hwnd(),
                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kPicture2)));
  Picture1.Attach(page_->hwnd());
  Picture2.Attach(picture_->hwnd());
  // Only the chart picture paints content; the other panes show just their ground.
  picture_->paint = [this](HDC dc) { PaintPicture(dc); };
  // The mouse on the chart picture, in twips.
  const int tx = win::TwipsPerPixelX(), ty = win::TwipsPerPixelY();
  picture_->down = [this, tx, ty](int b, int x, int y) {
    Picture2_MouseDown(b, 0, static_cast<float>(x * tx), static_cast<float>(y * ty));
  };
  picture_->move = [this, tx, ty](int b, int x, int y) {
    Picture2_MouseMove(b, 0, static_cast<float>(x * tx), static_cast<float>(y * ty));
  };
  picture_->up = [this, tx, ty](int b, int x, int y) {
    Picture2_MouseUp(b, 0, static_cast<float>(x * tx), static_cast<float>(y * ty));
  };
}

// The DIB is drawn at its own pixel size from the pane's corner. A negative height means a
// top-down DIB, so its absolute value gives the row count. An unreadable DIB paints nothing.
void graph2::PaintPicture(HDC dc) {
  const auto facts = ReadDib(pictureDib_);
  if (!facts) return;
  ::SetDIBitsToDevice(
      dc, 0, 0, static_cast<DWORD>(facts->width), static_cast<DWORD>(std::abs(facts->height)), 0, 0,
      0, static_cast<UINT>(std::abs(facts->height)), pictureDib_.data() + facts->pixelOffset,
      reinterpret_cast<const BITMAPINFO*>(pictureDib_.data()), DIB_RGB_COLORS);
}

void graph2::CreatePanelControls() {
  const HFONT font = font_.get();
  const DWORD shown = WS_VISIBLE;
  const DWORD stop = WS_VISIBLE | WS_TABSTOP; // the bars too take the arrow keys
  // The two pan bars line the right side and bottom of the page area. Print and Cancel are
  // owner-drawn, so OnDrawItem paints them.
  const win::ControlSpec controls[] = {
      {L"SCROLLBAR", L"", stop | SBS_VERT, 0, Place{kAreaW, 0, kBar, kAreaH}, ids::kVScroll1,
       &VScroll1, font},
      {L"SCROLLBAR", L"", stop | SBS_HORZ, 0, Place{0, kAreaH, kAreaW, kBar}, ids::kHScroll1,
       &HScroll1, font},
      {L"BUTTON", L"", shown | BS_GROUPBOX, 0, Place{4, kPanelTop, kClientW - 8, kPanelH},
       ids::kFrame1, &Frame1, font},
      {L"BUTTON", L"ZOOM", shown | BS_GROUPBOX, 0, Place{12, kPanelTop + 10, 200, kPanelH - 18},
       ids::kFrame2, &Frame2, font},
      {L"SCROLLBAR", L"", stop | SBS_HORZ, 0, Place{22, kPanelTop + 40, 130, kBar}, ids::kHScroll2,
       &HScroll2, font},
      {L"STATIC", L"", shown | SS_LEFT, 0, Place{160, kPanelTop + 41, 46, 16}, ids::kLabel1,
       &Label1, font},
      {L"BUTTON", L"Chart Dim", shown | BS_GROUPBOX, 0,
       Place{220, kPanelTop + 10, 220, kPanelH - 18}, ids::kFrame3, &Frame3, font},
      {L"STATIC", L"Height", shown | SS_LEFT, 0, Place{230, kPanelTop + 30, 50, 16}, ids::kLabel2,
       &Label2, font},
      {L"SCROLLBAR", L"", stop | SBS_HORZ, 0, Place{282, kPanelTop + 29, 148, kBar},
       ids::kChtscroll0, &chtscroll[0], font},
      {L"STATIC", L"Width", shown | SS_LEFT, 0, Place{230, kPanelTop + 54, 50, 16}, ids::kLabel3,
       &Label3, font},
      {L"SCROLLBAR", L"", stop | SBS_HORZ, 0, Place{282, kPanelTop + 53, 148, kBar},
       ids::kChtscroll1, &chtscroll[1], font},
      {L"BUTTON", L"P&rint", stop | BS_OWNERDRAW, 0, Place{446, kPanelTop + 28, 68, 30},
       ids::kCmdPrint, &cmdPrint, font},
      {L"BUTTON", L"&Cancel", stop | BS_OWNERDRAW, 0, Place{520, kPanelTop + 28, 68, 30},
       ids::kCmdcancel, &cmdcancel, font},
  };
  win::CreateControls(hwnd(), controls);
  win::SetCancelButton(hwnd(), cmdcancel.hwnd());
}

void graph2::AddTooltips() {
  HWND tips = nullptr;
  AddTooltip(tips, hwnd(), Picture2.hwnd(), "Drag and drop anywhere on the page");
  AddTooltip(tips, hwnd(), cmdPrint.hwnd(), "Print");
  AddTooltip(tips, hwnd(), cmdcancel.hwnd(), "Cancel");
}

// The zoom and size bars run from 0 to 100, and the pan bars from 0 to 14. Both size bars start at
// 25. The zoom bar's start is set in Form_Load.
void graph2::SetBarRanges() {
  for (HWND sb : {HScroll2.hwnd(), chtscroll[0].hwnd(), chtscroll[1].hwnd()}) {
    ::SetScrollRange(sb, SB_CTL, 0, 100, FALSE);
  }
  ::SetScrollRange(HScroll1.hwnd(), SB_CTL, 0, 14, FALSE);
  ::SetScrollRange(VScroll1.hwnd(), SB_CTL, 0, 14, FALSE);
  ::SetScrollPos(chtscroll[0].hwnd(), SB_CTL, 25, TRUE);
  ::SetScrollPos(chtscroll[1].hwnd(), SB_CTL, 25, TRUE);
}

// The opening marks are A4, the orientation item, quality index 1 (Medium) and copies index 0 (one
// copy).
void graph2::CheckLoadMarks() {
  SetMenuCheck(ids::kA4, true);
  SetMenuCheck(ids::kOr1, true);
  SetMenuCheck(ids::kPq1First + 1, true);
  SetMenuCheck(ids::kNoc1First, true);
}

void graph2::SetMenuCheck(int id, bool on) {
  ::CheckMenuItem(menu_, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

bool graph2::MenuChecked(int id) const {
  return (::GetMenuState(menu_, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// A clipboard without a readable DIB gives a 0 x 0 picture. The pane is resized and repainted only
// once it exists.
void graph2::TakeClipboardPicture() {
  pictureDib_ = ClipboardDib(hwnd());
  const auto facts = ReadDib(pictureDib_);
  pictureWidth_ = facts ? facts->width : 0;
  pictureHeight_ = facts ? std::abs(facts->height) : 0;
  if (picture_) {
    ::SetWindowPos(picture_->hwnd(), nullptr, 0, 0, pictureWidth_, pictureHeight_,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(picture_->hwnd(), nullptr, TRUE);
  }
}

// The page gets the model's twips in pixels, while the picture keeps the DIB's own pixel size and
// only moves.
void graph2::ApplyLayout() {
  const int tx = win::TwipsPerPixelX(), ty = win::TwipsPerPixelY();
  ::SetWindowPos(page_->hwnd(), nullptr, Px(model_.PageLeft(), tx), Px(model_.PageTop(), ty),
                 Px(model_.PageWidth(), tx), Px(model_.PageHeight(), ty),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(picture_->hwnd(), nullptr, Px(model_.PictureLeft(), tx),
                 Px(model_.PictureTop(), ty), pictureWidth_, pictureHeight_,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  Label1.SetText(model_.ZoomText());
}

void graph2::Form_Load() {
  // The picture is read before model_.Load and the layout. SetScrollPos sends no scroll message,
  // so placing the zoom thumb at 50 does not run HScroll2_Change.
  win::AlwaysOnTop(hwnd());
  TakeClipboardPicture();
  ::SetScrollPos(HScroll2.hwnd(), SB_CTL, 50, TRUE);
  model_.Load(*chart_);
  ApplyLayout();
}

void graph2::Form_Unload() {
  // The preview sizes the results window's chart to its zoom while it shows it; left at that
  // size, the chart would be the next Preview's 100 %, and each round would halve it.
  if (chart_) chart_->GiveBack();
}

void graph2::HScroll2_Change() {
  // The model can resize or copy the chart through chart_, and the layout then follows the new
  // zoom.
  model_.ZoomChanged(HScroll2.Value(), *chart_);
  ApplyLayout();
}

// Index 0 is the height bar and index 1 the width bar, going by their labels. Other indices are
// ignored.
void graph2::chtscroll_Change(int Index) {
  if (Index < 0 || Index > 1) return;
  model_.SizeChanged(Index, chtscroll[static_cast<size_t>(Index)].Value(), *chart_);
  ApplyLayout();
}

void graph2::Picture2_MouseDown(int, int, float X, float Y) { model_.MouseDown(X, Y); }

void graph2::Picture2_MouseMove(int, int, float X, float Y) {
  // A move without a drag in progress changes nothing and skips the relayout.
  if (!model_.Dragging()) return;
  model_.MouseMove(X, Y);
  ApplyLayout();
}

void graph2::Picture2_MouseUp(int, int, float X, float Y) {
  model_.MouseUp(X, Y);
  ApplyLayout();
}

void graph2::HScroll1_Change() {
  model_.PanH(HScroll1.Value());
  ApplyLayout();
}

void graph2::VScroll1_Change() {
  model_.PanV(VScroll1.Value());
  ApplyLayout();
}

void graph2::or1_Click(int Index) {
  // The orientation menu has a single item, index 0. Its check mark follows the model after the
  // toggle.
  if (Index != 0) return;
  model_.ToggleOrientation();
  SetMenuCheck(ids::kOr1, model_.PortraitChecked());
  ApplyLayout();
}

void graph2::pq1_Click(int Index) {
  if (Index < 0 || Index > 2) return;
  // All three quality marks are cleared before the chosen one is set, so exactly one stays
  // checked.
  for (int i = 0; i < 3; ++i) SetMenuCheck(ids::kPq1First + i, false);
  SetMenuCheck(ids::kPq1First + Index, true);
  model_.SetQuality(Index);
}

void graph2::noc1_Click(int Index) {
  // Index 0 is the item labelled 1, so the index is one less than the copy count.
  if (Index < 0 || Index > 9) return;
  model_.SetCopies(Index);
  for (int i = 0; i < 10; ++i) SetMenuCheck(ids::kNoc1First + i, false);
  SetMenuCheck(ids::kNoc1First + Index, true);
}

void graph2::cmdPrint_Click() {
  try {
    // The zoom to 100 % belongs to the print: when it fails, nothing is printed. (Run from the
    // bar's own notification, its failure would be told there and the print would go on.)
    if (HScroll2.Value() != 100) Scroll(HScroll2.hwnd(), MAKEWPARAM(SB_THUMBPOSITION, 100));
    // Scroll rethrows a failed zoom change, so control jumps to the catch and PrintChart is not
    // reached.
    PrintChart();
  } catch (const std::exception& e) {
    Tell(Description(e));
  }
}

void graph2::PrintChart() {
  // The picture's place comes from the model in twips. The DIB is read again from the clipboard at
  // print time, not from the shown pictureDib_.
  PrintJob job;
  job.paperSize = kPaperA4;
  job.orientation = model_.PrintOrientation();
  job.quality = model_.PrintQualityCode();
  job.copies = model_.CopyCount();
  job.leftTwips = ToInt32(model_.PictureLeft());
  job.topTwips = ToInt32(model_.PictureTop());
  job.dib = ClipboardDib(hwnd());
  if (!ReadDib(job.dib)) {
    throw RuntimeError(err::kInvalidPicture,
                       "The clipboard holds no chart picture to print. Preview the chart again.");
  }
  printer(job);
}

void graph2::cmdcancel_Click() {
  // The clipboard is emptied before the window asks to be unloaded, when a requestUnload callback
  // is set.
  ClearClipboard(hwnd());
  if (requestUnload) requestUnload();
}

// Applies one scroll notification to a bar, then runs that bar's change handler. If the handler
// throws, the thumb goes back to where it was and the exception passes on.
void graph2::Scroll(HWND bar, WPARAM wp) {
  const int id = ::GetDlgCtrlID(bar);
  win::ScrollSteps steps{.line = 1, .page = 1};
  for (const BarSteps& s : kSteps) {
    if (s.id == id) steps = s.steps;
  }
  int lo = 0, hi = 0;
  ::GetScrollRange(bar, SB_CTL, &lo, &hi);
  const int old = ::GetScrollPos(bar, SB_CTL);
  if (!win::ApplyScroll(bar, wp, lo, hi, steps)) return;
  // A drag only moves the thumb; its end, or a value set by code, is a change even where the
  // thumb already stands.
  const int code = LOWORD(wp);
  if (code == SB_THUMBTRACK) return;
  // For example, clicking an arrow with the thumb already at the end of the range leaves the
  // position unchanged, so no handler runs. SB_THUMBPOSITION always runs its handler.
  if (code != SB_THUMBPOSITION && ::GetScrollPos(bar, SB_CTL) == old) return;
  try {
    switch (id) {
      case ids::kHScroll2:
        HScroll2_Change();
        break;
      case ids::kChtscroll0:
        chtscroll_Change(0);
        break;
      case ids::kChtscroll1:
        chtscroll_Change(1);
        break;
      case ids::kHScroll1:
        HScroll1_Change();
        break;
      case ids::kVScroll1:
        VScroll1_Change();
        break;
      default:
        break;
    }
  } catch (...) {
    // The change was not made: the bar shows again what the page and the chart show.
    ::SetScrollPos(bar, SB_CTL, old, TRUE);
    throw;
  }
}

void graph2::BarScrolled(HWND bar, WPARAM wp) {
  // A bar held down repeats its step until the button comes up, also inside the message loop of
  // a box: a box shown at a failed step would get another over it at each repeat. So no step is
  // taken while a box is up, and a failure during a press is told once, when the press ends; the
  // press takes no step after it.
  if (telling_) return;
  // A bar holds the capture while its button is held down on it.
  const bool pressed = ::GetCapture() == bar;
  // A stored failure is told once: at SB_ENDSCROLL, or at the first notification after the press
  // has ended.
  if (!pressFailure_.empty() && (LOWORD(wp) == SB_ENDSCROLL || !pressed)) {
    Tell(std::exchange(pressFailure_, std::string()));
  }
  // While the press goes on with a stored failure, its repeats are dropped.
  if (!pressFailure_.empty()) return;
  try {
    Scroll(bar, wp);
  } catch (const std::exception& e) {
    // During a press, the message is kept for later instead of being shown at each repeat.
    if (pressed) {
      pressFailure_ = Description(e);
    } else {
      Tell(Description(e));
    }
  }
}

void graph2::Tell(const std::string& failure) {
  // telling_ stays set while the modal box runs, so BarScrolled ignores the bar notifications that
  // reach it through the box's message loop.
  telling_ = true;
  dialogs().ShowMessage(failure, mb::kOkOnly | mb::kExclamation);
  telling_ = false;
}

LRESULT graph2::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // A nonzero lParam identifies a scroll bar control. The window's own scroll bars, with lParam 0,
  // go to Form.
  if ((msg == WM_HSCROLL || msg == WM_VSCROLL) && lp != 0) {
    BarScrolled(reinterpret_cast<HWND>(lp), wp);
    return 0;
  }
  return Form::HandleMessage(msg, wp, lp);
}

bool graph2::OnDrawItem(const DRAWITEMSTRUCT& item) {
  // Returns false for any control other than the two picture buttons.
  if (item.CtlID == ids::kCmdPrint)
    DrawPictureButton(item, printPicture_.get());
  else if (item.CtlID == ids::kCmdcancel)
    DrawPictureButton(item, cancelPicture_.get());
  else
    return false;
  return true;
}

bool graph2::OnCommand(int id, int code, HWND control) {
  // Menu commands come with no control handle.
  if (control == nullptr) { // a menu item
    if (id == ids::kOr1) or1_Click(0);
    if (id >= ids::kPq1First && id < ids::kPq1First + 3) pq1_Click(id - ids::kPq1First);
    if (id >= ids::kNoc1First && id < ids::kNoc1First + 10) noc1_Click(id - ids::kNoc1First);
    return true; // "A4" does nothing: the paper is always A4
  }
  if (code != BN_CLICKED) return false;
  if (id == ids::kCmdPrint) {
    cmdPrint_Click();
    return true;
  }
  if (id == ids::kCmdcancel) {
    cmdcancel_Click();
    return true;
  }
  return false;
}

// Scales the DIB from screen size to printer pixels. Twips convert with MulDiv(t, dpi, 1440), for
// example 1440 twips at 600 dpi is 600 pixels. The physical offset is subtracted because the
// printer's origin is the corner of the printable area. A 400-pixel-wide picture at 15 twips per
// pixel is 6000 twips, which is 2500 printer pixels at 600 dpi.
void DrawPrintPage(HDC dc, const PrintJob& job) {
  const auto facts = ReadDib(job.dib);
  if (!facts) err::ThrowInvalidPicture();
  const int dpiX = ::GetDeviceCaps(dc, LOGPIXELSX);
  const int dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
  const int offX = ::GetDeviceCaps(dc, PHYSICALOFFSETX);
  const int offY = ::GetDeviceCaps(dc, PHYSICALOFFSETY);
  const int rows = std::abs(facts->height);
  const int widthTwips = facts->width * win::TwipsPerPixelX();
  const int heightTwips = rows * win::TwipsPerPixelY();
  ::SetStretchBltMode(dc, HALFTONE);
  ::StretchDIBits(dc, ::MulDiv(job.leftTwips, dpiX, 1440) - offX,
                  ::MulDiv(job.topTwips, dpiY, 1440) - offY, ::MulDiv(widthTwips, dpiX, 1440),
                  ::MulDiv(heightTwips, dpiY, 1440), 0, 0, facts->width, rows,
                  job.dib.data() + facts->pixelOffset,
                  reinterpret_cast<const BITMAPINFO*>(job.dib.data()), DIB_RGB_COLORS, SRCCOPY);
}

void PrintOnDefaultPrinter(const PrintJob& job) {
  PRINTDLGW pd{};
  pd.lStructSize = sizeof(pd);
  pd.Flags = PD_RETURNDEFAULT;
  // PD_RETURNDEFAULT gets the default printer's DEVNAMES and DEVMODE without showing a dialog.
  if (!::PrintDlgW(&pd)) {
    const DWORD code = ::CommDlgExtendedError();
    if (code == PDERR_NODEFAULTPRN || code == PDERR_NODEVICES) {
      throw RuntimeError(err::kPrinterError,
                         "No printer is installed. Install a printer and make it the "
                         "default printer, then print again.");
    }
    throw RuntimeError(err::kPrinterError, "The default printer cannot be reached (error " +
                                               std::to_string(code) + ").");
  }
  win::DeviceContext printer;
  {
    auto* names = static_cast<DEVNAMES*>(::GlobalLock(pd.hDevNames));
    auto* mode = static_cast<DEVMODEW*>(::GlobalLock(pd.hDevMode));
    // The job's paper, orientation and quality go into the DEVMODE. Their dmFields bits tell the
    // driver to use them.
    if (names != nullptr && mode != nullptr) {
      mode->dmPaperSize = static_cast<short>(job.paperSize);
      mode->dmOrientation = static_cast<short>(job.orientation);
      mode->dmPrintQuality = static_cast<short>(job.quality);
      mode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
      // DEVNAMES offsets count wide characters from the start of the structure.
      const auto* base = reinterpret_cast<const wchar_t*>(names);
      printer = win::DeviceContext::ForDevice(base + names->wDriverOffset,
                                              base + names->wDeviceOffset, mode);
    }
    // The device context is already made from the locked data, so both blocks can be unlocked and
    // freed here, whether or not it succeeded.
    if (names != nullptr) ::GlobalUnlock(pd.hDevNames);
    if (mode != nullptr) ::GlobalUnlock(pd.hDevMode);
    if (pd.hDevNames != nullptr) ::GlobalFree(pd.hDevNames);
    if (pd.hDevMode != nullptr) ::GlobalFree(pd.hDevMode);
  }
  if (!printer) throw RuntimeError(err::kPrinterError, "The default printer cannot be opened.");
  HDC dc = printer.get();
  DOCINFOW doc{};
  doc.cbSize = sizeof(doc);
  doc.lpszDocName = L"Portfolio Graph.";
  bool ok = ::StartDocW(dc, &doc) > 0;
  // Each copy is printed as a separate page of one document. A failed StartPage or EndPage stops
  // the loop.
  for (int copy = 0; ok && copy < job.copies; ++copy) {
    ok = ::StartPage(dc) > 0;
    if (!ok) break;
    try {
      DrawPrintPage(dc, job);
    } catch (...) {
      ::AbortDoc(dc);
      throw;
    }
    ok = ::EndPage(dc) > 0;
  }
  // EndDoc runs only when every page succeeded. Otherwise the document is aborted and the same
  // error is raised.
  if (ok) {
    ok = ::EndDoc(dc) > 0;
  } else {
    ::AbortDoc(dc);
  }
  if (!ok) throw RuntimeError(err::kPrinterError, "Printing failed.");
}

} // namespace ml
