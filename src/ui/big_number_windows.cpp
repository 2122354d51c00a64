#include "ui/big_number_windows.h"

#include <algorithm>
#include <optional>

#include "common/conversions.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/fonts.h"
#include "desktop/screen.h"
#include "desktop/window_looks.h"
#include "trading/order_rules.h"
#include "trading/position_texts.h"
#include "ui/program.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace ml {
namespace {

constexpr int16_t kBigOpacity = 200;

// The label: from the left edge, 120 twips below the top, 900 twips high, all but the last 45
// twips of the window's width.
constexpr int kLabelTopTwips = 120;
constexpr int kLabelHeightTwips = 900;
constexpr int kLabelRightGapTwips = 45;
constexpr int kFontPoints = 36;

uint32_t ColourOf(TextColour colour) {
  return colour == TextColour::Red ? kColourRed : kColourBlue;
}

// Impact where it is installed; else the first bold sans font of the same size that is, narrow
// ones first since Impact is narrow; at last whatever sans font the system gives for the family.
win::Font LabelFont(std::wstring& face) {
  win::DeviceContext screen = win::DeviceContext::ForWindow(nullptr);
  const int height = -::MulDiv(kFontPoints, ::GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
  const wchar_t* found = win::FirstInstalledFace(
      {L"Impact", L"Arial Narrow", L"Liberation Sans Narrow", L"DejaVu Sans Condensed", L"Arial",
       L"Liberation Sans", L"DejaVu Sans", L"Tahoma"});
  face = found != nullptr ? found : L"";
  return win::MakeFont({.face = face.c_str(),
                        .height = height,
                        .weight = FW_BOLD,
                        .italic = true,
                        .quality = ANTIALIASED_QUALITY,
                        .pitch = VARIABLE_PITCH});
}

int ScreenWidthTwips() { return ::GetSystemMetrics(SM_CXSCREEN) * win::TwipsPerPixelX(); }

// Left of a window that stands a quarter of its width from the screen's right edge.
int RightAlignedLeft(int widthTwips) {
  return ToInt32(static_cast<double>(ScreenWidthTwips()) - 1.25 * widthTwips);
}

// The design texts' figures are written as the user's locale writes numbers, as every figure
// that the windows show.
std::string DesignEquityText(Locale& locale) {
  return FormatNumber(100000000, MoneyFormat, UserSeparators(locale));
}

std::string DesignPriceText(Locale& locale) {
  const NumberSeparators seps = UserSeparators(locale);
  return "O: " + FormatNumber(111, OhlcFormat, seps) + " H:" + FormatNumber(222, OhlcFormat, seps) +
         " L:" + FormatNumber(333, OhlcFormat, seps) + " C:" + FormatNumber(444, OhlcFormat, seps);
}

} // namespace

BigNumberForm::BigNumberForm(Program& program, int widthTwips, int heightTwips,
                             std::string designText, uint32_t designColour, bool centred)
    : Form(program.platform.dialogs),
      program_(program),
      widthTwips_(widthTwips),
      heightTwips_(heightTwips),
      designText_(std::move(designText)),
      colour_(designColour),
      centred_(centred) {}

BigNumberForm::~BigNumberForm() = default;

HBRUSH BigNumberForm::ClassBackground() const {
  return reinterpret_cast<HBRUSH>(COLOR_ACTIVEBORDER + 1);
}

void BigNumberForm::CreateHidden() {
  const int tppX = win::TwipsPerPixelX();
  const int tppY = win::TwipsPerPixelY();
  if (!Create(WS_EX_TOOLWINDOW, Widen(Name()), WS_POPUP, 0, 0, TwipsToPixels(widthTwips_, tppX),
              TwipsToPixels(heightTwips_, tppY))) {
    throw RuntimeError(err::kOutOfMemory, "The window " + Name() + " could not be created");
  }
  const std::wstring designText = Widen(designText_);
  font_ = LabelFont(fontFace_);
  const win::ControlSpec label[] = {
      {L"STATIC", designText.c_str(), WS_VISIBLE | SS_OWNERDRAW, 0,
       win::ControlPlace{0, TwipsToPixels(kLabelTopTwips, tppY),
                         TwipsToPixels(widthTwips_ - kLabelRightGapTwips, tppX),
                         TwipsToPixels(kLabelHeightTwips, tppY)},
       big_number_windows_ids::kLblScore, &lblScore, font_.get()}};
  win::CreateControls(hwnd(), label, [this] {
    throw RuntimeError(err::kOutOfMemory, "The label of " + Name() + " could not be created");
  });
}

void BigNumberForm::SetLblScoreForeColor(uint32_t colour) {
  colour_ = colour;
  ::InvalidateRect(lblScore.hwnd(), nullptr, TRUE);
}

void BigNumberForm::LoadLooks() {
  win::AlwaysOnTop(hwnd());
  win::RoundWindow(hwnd(), 15, 12);
  iTransparent = kBigOpacity;
  win::SetOpacity(hwnd(), iTransparent);
}

void BigNumberForm::Form_MouseDown() { win::DragWindow(hwnd()); }

bool BigNumberForm::OnMouseDown(win::MouseButton, int, int) {
  // The label lets the mouse through, so a press anywhere on the window lands here.
  Form_MouseDown();
  return true;
}

bool BigNumberForm::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.hwndItem != lblScore.hwnd()) return false;
  // One line, on the window's own background: a text wider than the label is cut at its edge
  // rather than wrapped below the label's bottom.
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_ACTIVEBORDER));
  const std::wstring text = Widen(lblScore.Text());
  const int length = static_cast<int>(text.size());
  win::SelectedObject font(dc, font_.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, static_cast<COLORREF>(colour_));
  UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP | (centred_ ? DT_CENTER : DT_LEFT);

  // A text wider than the label (long prices, or a fallback face wider than Impact) is drawn in
  // a smaller size of the same face, centred on the line the full size would take, so that the
  // whole number stays readable instead of being cut.
  SIZE full{};
  ::GetTextExtentPoint32W(dc, text.c_str(), length, &full);
  const int room = r.right - r.left;
  win::Font smaller;
  std::optional<win::SelectedObject> smallerSelected;
  if (full.cx > room && room > 0) {
    LOGFONTW lf{};
    ::GetObjectW(font_.get(), sizeof(lf), &lf);
    lf.lfHeight = ::MulDiv(lf.lfHeight, room, full.cx);
    lf.lfWidth = 0;
    smaller.reset(::CreateFontIndirectW(&lf));
    if (smaller) {
      smallerSelected.emplace(dc, smaller.get());
      r.bottom = std::min(r.bottom, r.top + static_cast<LONG>(full.cy));
      format = (format & ~DT_TOP) | DT_VCENTER;
    }
  }
  ::DrawTextW(dc, text.c_str(), length, &r, format);
  return true;
}

frmBigScore::frmBigScore(Program& program)
    : BigNumberForm(program, 4125, 990, DesignEquityText(program.platform.locale), kColourDarkGreen,
                    true) {}

void frmBigScore::Form_Load() {
  LoadLooks();
  lblScore.SetText(program().forms.Get<Form1>().txtInitPorfolio.Text());
  SetTop(250);
  SetLeft(RightAlignedLeft(Width()));
  SetLblScoreForeColor(program().Book.Equity < 0 ? kColourRed : kColourGreen);
}

frmBigPrice::frmBigPrice(Program& program)
    : BigNumberForm(program, 11955, 1035, DesignPriceText(program.platform.locale),
                    kColourDarkGreen, false) {}

void frmBigPrice::Form_Load() {
  LoadLooks();
  SetTop(program().forms.Get<frmBigScore>().Height() + 250 + 50);
  SetLeft(RightAlignedLeft(Width()));
}

frmBigDateTime::frmBigDateTime(Program& program)
    : BigNumberForm(program, 6195, 990, "01/25/2007  - 16:00", kColourBlue, true) {}

void frmBigDateTime::Form_Load() {
  LoadLooks();
  SetTop(250);
  SetLeft(150);
}

void ShowPosition(Program& program, const std::string& /*action*/) {
  Forms& forms = program.forms;
  const NumberSeparators seps = UserSeparators(program.platform.locale);
  const MarketKind kind = MarketKindOf(forms.Get<Form1>().Text3.Text());
  const PositionBook& book = program.Book;

  Form3& panel = forms.Get<Form3>();
  panel.Label6.SetText(PositionLine(book, kind, seps));
  panel.lblinfo.SetText(InfoLine(book, kind, seps) + PortfolioText(book, seps));

  frmBigScore& score = forms.Get<frmBigScore>();
  score.SetLblScoreForeColor(ColourOf(EquityColour(book)));
  score.lblScore.SetText(EquityText(book, seps));

  const BarTexts bar = CurrentBarTexts(program.Bars, program.Replay, program.platform.locale, seps);
  if (bar.priceColour) forms.Get<frmBigPrice>().SetLblScoreForeColor(ColourOf(*bar.priceColour));
  if (bar.dateTime) forms.Get<frmBigDateTime>().lblScore.SetText(*bar.dateTime);
  forms.Get<frmBigPrice>().lblScore.SetText(bar.price);
}

} // namespace ml
