#include "ui/results_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/conversions.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/fonts.h"
#include "desktop/screen.h"
#include "desktop/window_looks.h"
#include "portfoliodb/report_queries.h"
#include "results/bmp_file.h"
#include "ui/clipboard.h"
#include "ui/print_preview_window.h"
#include "ui/program.h"
#include "ui/skin_ids.h"

namespace ml {

namespace ids = results_window_ids;

namespace {

using Place = win::ControlPlace;

constexpr COLORREF kBackground = RGB(214, 224, 238);
constexpr COLORREF kCaptionBlue = RGB(0, 0, 192);
constexpr COLORREF kValueYellow = RGB(255, 255, 128);

// The toolbar's captions by 1-based index; the even indexes are separators.
constexpr const wchar_t* kButtonCaptions[] = {L"&Save As", L"&Preview", L"&Shadow", L"&No Shadow",
                                              L"&Effect",  L"&Default", L"&Close"};
constexpr int kButtonCount = 14;

constexpr const char* kChartTypeItems[] = {"2D Bar",  "3D Bar",  "2D Line",
                                           "2D Area", "3D Line", "3D Step"};

// The description of a failure as the user sees it in a message box.
std::string Description(const std::exception& e) {
  if (const auto* rt = dynamic_cast<const RuntimeError*>(&e)) return rt->Description();
  return e.what();
}

// Any key released in the chart type list's edit box reaches the form as Combo1_KeyUp.
LRESULT CALLBACK ComboEditProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  if (msg == WM_KEYUP) {
    auto* form = reinterpret_cast<FrmResult*>(data);
    const int shift = (::GetKeyState(VK_SHIFT) < 0 ? 1 : 0) |
                      (::GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                      (::GetKeyState(VK_MENU) < 0 ? 4 : 0);
    try {
      form->Combo1_KeyUp(static_cast<int>(wp), shift);
    } catch (const std::exception& e) {
      form->dialogs().ShowMessage(Description(e), mb::kOkOnly);
    }
  }
  return ::DefSubclassProc(wnd, msg, wp, lp);
}

// The toolbar's next command button from item (-1: from outside) forward or back, or -1 past its
// end.
int NextCommandButton(HWND toolbar, int item, bool back) {
  const int count = static_cast<int>(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
  if (item < 0) item = back ? count : -1;
  for (int i = item + (back ? -1 : 1); i >= 0 && i < count; i += back ? -1 : 1) {
    TBBUTTON button{};
    ::SendMessageW(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
    if (!(button.fsStyle & BTNS_SEP) && (button.fsState & TBSTATE_ENABLED)) return i;
  }
  return -1;
}

// The toolbar is one tab stop of the window whose highlighted button holds the keyboard: Tab and
// Shift+Tab walk its command buttons before the focus leaves it, the arrow keys move along them,
// and Enter or the space bar presses the highlighted one.
LRESULT CALLBACK ToolbarKeysProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  const bool back = ::GetKeyState(VK_SHIFT) < 0;
  const int hot = static_cast<int>(::SendMessageW(wnd, TB_GETHOTITEM, 0, 0));
  switch (msg) {
    case WM_GETDLGCODE: {
      const auto* key = reinterpret_cast<const MSG*>(lp);
      const bool tabInside = key != nullptr && key->message == WM_KEYDOWN &&
                             key->wParam == VK_TAB && hot >= 0 &&
                             NextCommandButton(wnd, hot, back) >= 0;
      return ::DefSubclassProc(wnd, msg, wp, lp) | DLGC_WANTARROWS | (tabInside ? DLGC_WANTTAB : 0);
    }
    case WM_KEYDOWN: {
      int to = -1;
      if (wp == VK_TAB) to = NextCommandButton(wnd, hot, back);
      if (wp == VK_LEFT || wp == VK_RIGHT) to = NextCommandButton(wnd, hot, wp == VK_LEFT);
      if (to >= 0) ::SendMessageW(wnd, TB_SETHOTITEM, to, 0);
      if ((wp == VK_RETURN || wp == VK_SPACE) && hot >= 0) {
        TBBUTTON button{};
        ::SendMessageW(wnd, TB_GETBUTTON, hot, reinterpret_cast<LPARAM>(&button));
        ::SendMessageW(::GetParent(wnd), WM_COMMAND, MAKEWPARAM(button.idCommand, BN_CLICKED),
                       reinterpret_cast<LPARAM>(wnd));
        return 0;
      }
      if (wp == VK_TAB || wp == VK_LEFT || wp == VK_RIGHT) return 0;
      break;
    }
    case WM_CHAR:
      if (wp == VK_RETURN || wp == L' ' || wp == VK_TAB) return 0;
      break;
    case WM_SETFOCUS: {
      // While the toolbar has the keyboard its highlighted button stays, also when the mouse
      // leaves it; without the keyboard the highlight follows the mouse alone.
      const LRESULT result = ::DefSubclassProc(wnd, msg, wp, lp);
      ::SendMessageW(wnd, TB_SETANCHORHIGHLIGHT, TRUE, 0);
      ::SendMessageW(wnd, TB_SETHOTITEM, NextCommandButton(wnd, -1, back), 0);
      return result;
    }
    case WM_KILLFOCUS:
      ::SendMessageW(wnd, TB_SETANCHORHIGHLIGHT, FALSE, 0);
      ::SendMessageW(wnd, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(wnd, msg, wp, lp);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = ::_wfopen(Widen(path).c_str(), L"wb");
  if (f == nullptr) err::ThrowPathFileAccess();
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  const bool closed = std::fclose(f) == 0;
  if (written != bytes.size() || !closed) err::ThrowDiskFull();
}

} // namespace

ResultDialogs Win32ResultDialogs() {
  ResultDialogs d;
  d.ShowSave = [](HWND owner, const std::string& filter, const std::string& defaultExt) {
    // "Pictures (*.bmp)|*.bmp" becomes the dialog's pairs of NUL-terminated texts.
    std::wstring pairs = Widen(filter);
    for (auto& c : pairs) {
      if (c == L'|') c = L'\0';
    }
    pairs.push_back(L'\0');
    pairs.push_back(L'\0');
    const std::wstring ext = Widen(defaultExt);
    std::vector<wchar_t> file(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = pairs.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrDefExt = ext.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!::GetSaveFileNameW(&ofn)) {
      const DWORD code = ::CommDlgExtendedError();
      if (code == 0) err::ThrowCancelError();
      throw RuntimeError(static_cast<int>(code), "The Save As dialog could not be shown.");
    }
    return Narrow(file.data());
  };
  d.ShowColor = [](HWND owner) -> int32_t {
    static COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = owner;
    cc.lpCustColors = custom;
    cc.Flags = CC_ANYCOLOR;
    if (!::ChooseColorW(&cc)) {
      const DWORD code = ::CommDlgExtendedError();
      if (code == 0) err::ThrowCancelError();
      throw RuntimeError(static_cast<int>(code), "The colour dialog could not be shown.");
    }
    return static_cast<int32_t>(cc.rgbResult & 0xFFFFFF);
  };
  return d;
}

FrmResult::FrmResult(Program& program)
    : Form(program.platform.dialogs),
      MSChart1(program.platform.dialogs),
      dialogsPort(Win32ResultDialogs()),
      program_(program) {}

FrmResult::~FrmResult() = default;

// The window's client area in pixels: the toolbar row, the chart's frame (its size in twips is the
// chart's first size) and the summary under it.
struct FrmResult::Layout {
  static constexpr int kMargin = 8;
  static constexpr int kToolbarH = 30;
  static constexpr int kRowH = 24;
  int frameW = 10575 / win::TwipsPerPixelX();
  int frameH = 8295 / win::TwipsPerPixelY();
  int summaryTop = kToolbarH + 6 + frameH + 8;
  int summaryH = 3 * kRowH + 30;
  int clientW = frameW + 2 * kMargin;
  int clientH = summaryTop + summaryH + kMargin;
};

void FrmResult::CreateHidden() {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  const Layout layout;
  CreateCentred(layout);
  LoadSkin(layout.clientW, layout.clientH);
  MakePaints();
  CreateTopRow(layout);
  FillToolbar();
  FillChartTypeList();
  SetSwatchColor(0x00C000);
  MSChart1.CreateChild(Frame3.hwnd(), ids::kMSChart1, 0, 0, layout.frameW, layout.frameH);
  CreateSummary(layout);
}

void FrmResult::CreateCentred(const Layout& layout) {
  // No caption bar: the skin is the whole face of the window, which the user drags by its body.
  // It opens in the middle of the work area. No WS_CLIPCHILDREN: the group boxes are transparent
  // and show the skin painted under them.
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int windowLeft = static_cast<int>(work.left) +
                         std::max(0, static_cast<int>(work.right - work.left) - layout.clientW) / 2;
  const int windowTop = static_cast<int>(work.top) +
                        std::max(0, static_cast<int>(work.bottom - work.top) - layout.clientH) / 2;
  Create(0, L"", WS_POPUP | WS_MINIMIZEBOX, windowLeft, windowTop, layout.clientW, layout.clientH);
}

void FrmResult::MakePaints() {
  yellowBrush_.reset(::CreateSolidBrush(kValueYellow));
  whiteBrush_.reset(::CreateSolidBrush(RGB(255, 255, 255)));
  backgroundBrush_.reset(::CreateSolidBrush(kBackground));
  font_ = win::MakeFont({.face = L"Tahoma", .height = -12});
  boldFont_ = win::MakeFont({.face = L"Tahoma", .height = -12, .weight = FW_BOLD});
}

// The toolbar (captions only, no pictures), the chart type list, the colour swatch and the frame
// of the chart.
void FrmResult::CreateTopRow(const Layout& layout) {
  const HFONT font = font_.get();
  const int margin = Layout::kMargin, toolbarH = Layout::kToolbarH;
  const int clientW = layout.clientW, frameW = layout.frameW, frameH = layout.frameH;
  const int comboW = 110;
  const int swatch = 22;
  const int comboX = clientW - margin - swatch - 6 - comboW;
  const win::ControlSpec top[] = {
      {TOOLBARCLASSNAMEW, L"",
       WS_VISIBLE | WS_TABSTOP | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_NORESIZE |
           CCS_NODIVIDER | CCS_NOPARENTALIGN,
       0, Place{0, 2, clientW - comboW - swatch - 3 * margin, toolbarH - 2}, ids::kToolbar1,
       &Toolbar1, font},
      {L"COMBOBOX", L"", WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0,
       Place{comboX, 4, comboW, 200}, ids::kCombo1, &Combo1, font},
      {L"STATIC", L"", WS_VISIBLE | SS_NOTIFY | WS_BORDER, 0,
       Place{clientW - margin - swatch, 5, swatch, swatch - 2}, ids::kPicCommonDialog,
       &picCommonDialog, font},
      {L"STATIC", L"", WS_VISIBLE | WS_CLIPCHILDREN, 0, Place{margin, toolbarH + 6, frameW, frameH},
       ids::kFrame3, &Frame3, font},
  };
  win::CreateControls(hwnd(), top);
}

void FrmResult::FillToolbar() {
  ::SendMessageW(Toolbar1.hwnd(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(Toolbar1.hwnd(), TB_SETIMAGELIST, 0, 0);
  ::SendMessageW(Toolbar1.hwnd(), TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
  std::vector<TBBUTTON> buttons(kButtonCount);
  for (int index = 1; index <= kButtonCount; ++index) {
    TBBUTTON& b = buttons[static_cast<size_t>(index - 1)];
    b.idCommand = ids::kFirstButton + index - 1;
    if (index % 2 == 0) {
      b.iBitmap = 4;
      b.fsStyle = BTNS_SEP;
    } else {
      b.iBitmap = I_IMAGENONE;
      b.fsState = TBSTATE_ENABLED;
      b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
      b.iString = reinterpret_cast<INT_PTR>(kButtonCaptions[(index - 1) / 2]);
    }
  }
  ::SendMessageW(Toolbar1.hwnd(), TB_ADDBUTTONSW, buttons.size(),
                 reinterpret_cast<LPARAM>(buttons.data()));
  ::SendMessageW(Toolbar1.hwnd(), TB_AUTOSIZE, 0, 0);
  ::SetWindowSubclass(Toolbar1.hwnd(), ToolbarKeysProc, 1, 0);
}

void FrmResult::FillChartTypeList() {
  for (const char* item : kChartTypeItems) Combo1.AddItem(item);
  ::SetWindowTextW(Combo1.hwnd(), L"2D Line");
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (::GetComboBoxInfo(Combo1.hwnd(), &info) && info.hwndItem != nullptr) {
    ::SetWindowSubclass(info.hwndItem, ComboEditProc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
}

void FrmResult::CreateSummary(const Layout& layout) {
  const HFONT font = font_.get();
  const int margin = Layout::kMargin, rowH = Layout::kRowH;
  const int clientW = layout.clientW, summaryTop = layout.summaryTop, summaryH = layout.summaryH;
  const int gap = 10;
  const int frame1W = (clientW - 2 * margin - gap) * 40 / 100;
  const int frame2W = clientW - 2 * margin - gap - frame1W;
  const int frame2X = margin + frame1W + gap;
  std::vector<win::ControlSpec> summary = {
      {L"BUTTON", L" Summary ", WS_VISIBLE | BS_GROUPBOX, 0,
       Place{margin, summaryTop, frame1W, summaryH}, ids::kFrame1, &Frame1, boldFont_.get()},
      {L"BUTTON", L" Trading Profit/Loss ", WS_VISIBLE | BS_GROUPBOX, 0,
       Place{frame2X, summaryTop, frame2W, summaryH}, ids::kFrame2, &Frame2, boldFont_.get()},
  };

  struct Cell {
    win::Control* label;
    const wchar_t* caption;
    int x, row, captionW, valueW;
  };
  const int rowTop = summaryTop + 22;
  const int x1 = margin + 8;
  // The left column takes a little more than half of the frame, so that a whole date
  // ("12/31/2023") fits beside its caption; the times and the interval need less.
  const int left1 = frame1W / 2 + 12;
  const int x1b = x1 + left1;
  const int right1 = frame1W - 16 - left1 - 52;
  const int x2 = frame2X + 8;
  const Cell cells[] = {
      {&lblSymbol, L"Symbol:", x1, 0, 66, left1 - 70},
      {&lblInterval, L"Interval:", x1b, 0, 52, right1},
      {&lblStartDate, L"Start Date:", x1, 1, 66, left1 - 70},
      {&lblStartDateTime, L" Time:", x1b, 1, 52, right1},
      {&lblEndDate, L"End Date:", x1, 2, 66, left1 - 70},
      {&lblEndDateTime, L"Time:", x1b, 2, 52, right1},
      {&lblLong, L"Long", x2, 0, 38, 78},
      {&lblLongProfitLoss, L"Profit/Loss", x2 + 122, 0, 68, 70},
      {&lblLongComm, L"Comm.", x2 + 266, 0, 44, frame2W - 16 - 266 - 44},
      {&lblShort, L"Short", x2, 1, 38, 78},
      {&lblShortProfitLoss, L"Profit/Loss", x2 + 122, 1, 68, 70},
      {&lblShortComm, L"Comm.", x2 + 266, 1, 44, frame2W - 16 - 266 - 44},
      {&lblTotalComm, L"Total Comm.:", x2, 2, 82, 78},
      {&lblPortfolio, L"Portfolio:", x2 + 172, 2, 60, frame2W - 16 - 172 - 60},
  };
  int n = 0;
  for (const Cell& c : cells) {
    const int y = rowTop + c.row * rowH;
    summary.push_back({L"STATIC",
                       c.caption,
                       WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE,
                       0,
                       {c.x, y, c.captionW, rowH - 4},
                       ids::kFirstCaption + n,
                       nullptr,
                       font});
    summary.push_back({L"STATIC",
                       L"",
                       WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX,
                       0,
                       {c.x + c.captionW + 3, y, c.valueW - 3, rowH - 4},
                       ids::kLblSymbol + n,
                       c.label,
                       font});
    ++n;
  }
  win::CreateControls(hwnd(), summary);
}

void FrmResult::LoadSkin(int width, int height) {
  // The picture is smaller than the window (the chart frame alone is wider): it is stretched
  // once to the client area, and that copy paints the ground and the labels' backs.
  win::Bitmap picture(static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                        MAKEINTRESOURCEW(IDB_RESULT_SKIN),
                                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!picture) return; // the plain ground instead
  BITMAP info{};
  ::GetObjectW(picture.get(), sizeof(info), &info);
  win::DeviceContext screen = win::DeviceContext::ForWindow(hwnd());
  skin_.reset(::CreateCompatibleBitmap(screen.get(), width, height));
  win::DeviceContext from = win::DeviceContext::CompatibleWith(screen.get());
  win::DeviceContext to = win::DeviceContext::CompatibleWith(screen.get());
  win::SelectedObject keepFrom(from.get(), picture.get());
  win::SelectedObject keepTo(to.get(), skin_.get());
  ::SetStretchBltMode(to.get(), HALFTONE);
  ::SetBrushOrgEx(to.get(), 0, 0, nullptr);
  ::StretchBlt(to.get(), 0, 0, width, height, from.get(), 0, 0, info.bmWidth, info.bmHeight,
               SRCCOPY);
  skinBrush_.reset(::CreatePatternBrush(skin_.get()));
}

void FrmResult::SetSwatchColor(int32_t color) {
  swatchColor_ = color;
  swatchBrush_.reset(::CreateSolidBrush(static_cast<COLORREF>(color) & 0xFFFFFF));
  if (picCommonDialog.hwnd() != nullptr) ::InvalidateRect(picCommonDialog.hwnd(), nullptr, TRUE);
}

void FrmResult::Form_Load() {
  win::AlwaysOnTop(hwnd());
  RECT frame{};
  ::GetClientRect(Frame3.hwnd(), &frame);
  MSChart1.Move(0, 0, static_cast<double>(frame.right) * win::TwipsPerPixelX(),
                static_cast<double>(frame.bottom) * win::TwipsPerPixelY());
  MSChart1.Model().separators = UserSeparators(program_.platform.locale);
  ShowSummary();
  ApplySeriesColor();
}

void FrmResult::ShowSummary() {
  Combo1.SetListIndex(2); // its click applies the chart type at once
  // A database that could not be opened at start-up (locked by another program for a moment) is
  // tried again; when it still cannot be opened the user learns which file and why, and the
  // window shows the figures it has.
  if (!OpenDatabase()) return;
  LoadSummary(program_.Db, program_.Summary);
  const ReportSummary& s = program_.Summary;
  const NumberSeparators seps = UserSeparators(program_.platform.locale);
  lblSymbol.SetText(s.Symbol);
  lblInterval.SetText(s.SymbolInterval);
  lblStartDate.SetText(s.StartDate);
  lblStartDateTime.SetText(s.StartTime);
  lblEndDate.SetText(s.EndDate);
  lblEndDateTime.SetText(s.EndTime);
  lblLong.SetText(FloatText(s.TotalLAmount, seps));
  lblLongProfitLoss.SetText(FloatText(s.TotalLRealised, seps));
  lblLongComm.SetText(FloatText(s.LongComm, seps));
  lblShort.SetText(FloatText(s.TotalSAmount, seps));
  lblShortProfitLoss.SetText(FloatText(s.TotalSRealised, seps));
  lblShortComm.SetText(FloatText(s.ShortComm, seps));
  lblTotalComm.SetText(FloatText(s.TotalComm, seps));
  lblPortfolio.SetText(FormatNumber(s.FinalPortfolio, GroupedFormat, seps));
  LoadPortfolioChart();
}

bool FrmResult::OpenDatabase() {
  try {
    Reconnect(program_.Db.Connection);
    return true;
  } catch (const RuntimeError& e) {
    dialogs().ShowMessage(NotOpenedMessage(program_.Db.Connection, e),
                          mb::kOkOnly | mb::kExclamation);
    return false;
  }
}

void FrmResult::LoadPortfolioChart() {
  std::vector<ChartRow> rows = LoadPortfolioChartRows(program_.Db);
  if (rows.empty()) return; // the chart keeps what it showed
  ChartModel& m = MSChart1.Model();
  m.title = "Portfolio Graph.";
  m.chartType = chart_type::k2dLine;
  std::vector<std::string> labels;
  std::vector<std::optional<double>> values;
  labels.reserve(rows.size());
  values.reserve(rows.size());
  for (ChartRow& r : rows) {
    labels.push_back(std::move(r.ActionDate));
    values.push_back(r.Portfolio);
  }
  m.SetData(std::move(labels), std::move(values));
  m.xAxisTitle = "Action Date";
  m.yAxisTitle = "Portfolio";
  MSChart1.Refresh();
}

void FrmResult::ApplyChartType() {
  // Text typed into the box selects no entry, whatever the list last showed.
  const int index = comboTyped_ ? -1 : Combo1.ListIndex();
  const std::optional<int> code = ChartTypeOfListIndex(index);
  if (!code) return;
  MSChart1.Model().chartType = *code;
  MSChart1.Refresh();
}

void FrmResult::ColorToRGB(int32_t color, int16_t& r, int16_t& g, int16_t& b) {
  r = static_cast<int16_t>(color % 256);
  g = static_cast<int16_t>((color / 256) % 256);
  b = static_cast<int16_t>((color / 256) / 256);
}

void FrmResult::ApplySeriesColor() {
  ColorToRGB(swatchColor_, red, green, blue);
  auto part = [](int16_t v) { return static_cast<uint8_t>(std::clamp<int>(v, 0, 255)); };
  MSChart1.Model().seriesColor = Rgb{part(red), part(green), part(blue)};
  MSChart1.Refresh();
}

void FrmResult::SetChartShadow(int16_t mode) {
  if (mode == 0) MSChart1.Model().shadowStyle = 1;
  if (mode == 1) MSChart1.Model().shadowStyle = 0;
  MSChart1.Refresh();
}

void FrmResult::SetWallEffect() {
  MSChart1.Model().wallBrushStyle = 1;
  MSChart1.Model().wallColor = Rgb{255, 255, 255};
  MSChart1.Refresh();
}

void FrmResult::RestoreChartDefaults() { MSChart1.ToDefaults(); }

void FrmResult::Combo1_Click() { ApplyChartType(); }
void FrmResult::Combo1_KeyUp(int, int) { ApplyChartType(); }

void FrmResult::picCommonDialog_Click() {
  int32_t color = 0;
  try {
    color = dialogsPort.ShowColor(hwnd());
  } catch (const RuntimeError& e) {
    if (e.Number() == err::kCancelError) return;
    dialogs().ShowMessage(
        "Error " + std::to_string(e.Number()) + " selecting color.\r\n" + e.Description(),
        mb::kOkOnly | mb::kExclamation, "Error");
    return;
  }
  SetSwatchColor(color);
  try {
    ApplySeriesColor();
  } catch (const std::exception&) {
    // A failure while recolouring the chart is passed over; the swatch shows the choice.
  }
}

void FrmResult::ShowFailure(const std::exception& e) {
  dialogs().ShowMessage(Description(e), mb::kOkOnly);
}

void FrmResult::SaveChartAs() {
  // A chart the open preview has zoomed down to nothing would be saved as a blank picture of a
  // pixel or a few, and reported with a row as if it held the chart.
  if (!MSChart1.HoldsPlot()) {
    RECT size{};
    ::GetClientRect(MSChart1.hwnd(), &size);
    dialogs().ShowMessage("The chart is too small to be saved as a picture (" +
                              std::to_string(size.right) + " x " + std::to_string(size.bottom) +
                              " pixels): the print preview shows it at its zoom. Set the "
                              "preview's zoom higher or close the preview, then save again.",
                          mb::kOkOnly | mb::kExclamation);
    return;
  }
  // The picture and its row go together: no picture is written for a database that cannot take
  // the row.
  if (!OpenDatabase()) return;
  try {
    std::string path;
    try {
      path = dialogsPort.ShowSave(hwnd(), "Pictures (*.bmp)|*.bmp", "bmp");
    } catch (const RuntimeError& e) {
      if (e.Number() == err::kCancelError) return;
      throw;
    }
    if (path.empty()) return;
    MSChart1.EditCopy();
    WriteFile(path, BmpFileFromDib(ClipboardDib(hwnd())));
    InsertRecord(program_.Db.Connection, kProfileTable,
                 {{"[Profile Name]", DbValue::Text(path)},
                  {"[Start Period]", DbValue::Text("01/01/06")},
                  {"[End Period]", DbValue::Text("01/01/07")}});
  } catch (const std::exception& e) {
    ShowFailure(e);
  }
}

void FrmResult::PreviewChart() {
  try {
    // An open preview has the chart at its zoom: measured now, that size would become the
    // preview's 100 % and each Preview would shrink the chart further.
    // (A results window loaded afresh while the preview stayed open has no size to keep yet.)
    if (program_.forms.IfLoaded<graph2>() == nullptr || chht <= 0 || chwd <= 0) {
      chht = ToInt32(MSChart1.Height());
      chwd = ToInt32(MSChart1.Width());
    }
    ClearClipboard(hwnd());
    MSChart1.EditCopy();
    graph2& preview = program_.forms.Get<graph2>();
    preview.Show();
    ::SetForegroundWindow(preview.hwnd());
  } catch (const std::exception& e) {
    ShowFailure(e);
  }
}

void FrmResult::Toolbar1_ButtonClick(int index) {
  switch (index) {
    case 1:
      SaveChartAs();
      break;
    case 3:
      PreviewChart();
      break;
    case 5:
      SetChartShadow(0);
      break;
    case 7:
      SetChartShadow(1);
      break;
    case 9:
      SetWallEffect();
      break;
    case 11:
      RestoreChartDefaults();
      break;
    case 13:
      if (requestUnload) requestUnload();
      break;
    default:
      break;
  }
}

bool FrmResult::OnCommand(int id, int code, HWND) {
  if (id >= ids::kFirstButton && id < ids::kFirstButton + kButtonCount) {
    Toolbar1_ButtonClick(id - ids::kFirstButton + 1);
    return true;
  }
  if (id == ids::kCombo1 && code == CBN_SELCHANGE) {
    comboTyped_ = false;
    Combo1_Click();
    return true;
  }
  if (id == ids::kCombo1 && code == CBN_EDITCHANGE) {
    comboTyped_ = true;
    return true;
  }
  if (id == ids::kPicCommonDialog && code == STN_CLICKED) {
    picCommonDialog_Click();
    return true;
  }
  return false;
}

bool FrmResult::OnNotify(const NMHDR& header, LRESULT&) {
  // The command buttons' tooltips, in the order of the buttons.
  static constexpr const wchar_t* kTips[] = {
      L"Save As", L"Preview", L"Shadow", L"No Shadow", L"Effect", L"Restore Default", L"Close"};
  if (header.code != TBN_GETINFOTIPW) return false;
  auto& tip = const_cast<NMTBGETINFOTIPW&>(reinterpret_cast<const NMTBGETINFOTIPW&>(header));
  const int index = tip.iItem - ids::kFirstButton + 1;
  if (index >= 1 && index <= kButtonCount && index % 2 == 1 && tip.pszText != nullptr) {
    ::lstrcpynW(tip.pszText, kTips[(index - 1) / 2], tip.cchTextMax);
  }
  return true;
}

LRESULT FrmResult::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
    HDC dc = reinterpret_cast<HDC>(wp);
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lp));
    if (id == ids::kPicCommonDialog) return reinterpret_cast<LRESULT>(swatchBrush_.get());
    if (id == ids::kFrame3) return reinterpret_cast<LRESULT>(whiteBrush_.get());
    if (id >= ids::kLblSymbol && id <= ids::kLblPortfolio) {
      ::SetBkColor(dc, kValueYellow);
      ::SetTextColor(dc, RGB(0, 0, 0));
      return reinterpret_cast<LRESULT>(yellowBrush_.get());
    }
    ::SetTextColor(
        dc, id >= ids::kFirstCaption && id < ids::kFirstButton ? kCaptionBlue : RGB(0, 0, 96));
    if (!skinBrush_) {
      ::SetBkColor(dc, kBackground);
      return reinterpret_cast<LRESULT>(backgroundBrush_.get());
    }
    return win::SkinBehind(dc, hwnd(), reinterpret_cast<HWND>(lp), skinBrush_.get());
  }
  if (msg == WM_ERASEBKGND) {
    // Also asked by the toolbar for its own ground, with the origin moved to its place: the skin
    // is copied in logical coordinates so that it lines up.
    HDC dc = reinterpret_cast<HDC>(wp);
    RECT rc{};
    ::GetClientRect(hwnd(), &rc);
    if (!skin_) {
      ::FillRect(dc, &rc, backgroundBrush_.get());
      return 1;
    }
    win::DeviceContext mem = win::DeviceContext::CompatibleWith(dc);
    win::SelectedObject keep(mem.get(), skin_.get());
    ::BitBlt(dc, 0, 0, rc.right, rc.bottom, mem.get(), 0, 0, SRCCOPY);
    return 1;
  }
  return Form::HandleMessage(msg, wp, lp);
}

void FrmResult::OnPaint(HDC, const RECT&) {}

bool FrmResult::OnMouseDown(win::MouseButton, int, int) {
  win::DragWindow(hwnd());
  return true;
}

} // namespace ml
