#include "ui/trading_panel.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "common/conversions.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/fonts.h"
#include "desktop/screen.h"
#include "desktop/slides.h"
#include "desktop/window_looks.h"
#include "replay/replay_control.h"
#include "setup/startup.h"
#include "trading/order_rules.h"
#include "ui/big_number_windows.h"
#include "ui/navigation_panel.h"
#include "ui/program.h"
#include "ui/results_window.h"
#include "ui/setup_window.h"
#include "ui/tooltips.h"

namespace ml {
namespace {

namespace ids = trading_panel_ids;

constexpr int16_t kDefaultOpacity = 250;

// The panel's fixed size, in twips, in which every control is placed.
constexpr int kWidthTwips = kForm3WidthTwips;
constexpr int kHeightTwips = kForm3HeightTwips;

// Colours of the panel beyond the skin's.
using Looks = win::SkinnedPanel;
constexpr COLORREF kLineText = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Subclass IDs of the child controls whose messages the panel watches.
constexpr UINT_PTR kComboEditSubclass = 1;
constexpr UINT_PTR kVolumeSubclass = 2;
constexpr UINT_PTR kLineSubclass = 4;
constexpr UINT_PTR kImageButtonSubclass = 3;

using Layout = win::ControlPlace;
// Positions in pixels on the 284 by 142 skin.
constexpr Layout kLabel6{8, 6, 268, 16};
constexpr Layout kLblinfo{8, 24, 268, 16};
constexpr Layout kLabel1{8, 48, 38, 22};
constexpr Layout kImgLong{48, 48, 50, 22};
constexpr Layout kImgOffsetLong{100, 48, 52, 22};
constexpr Layout kLabel2{8, 76, 38, 22};
constexpr Layout kImgShort{48, 76, 50, 22};
constexpr Layout kImgOffsetShort{100, 76, 52, 22};
constexpr Layout kLabel4{159, 51, 71, 16};
constexpr Layout kTxtContractVol{231, 48, 43, 20};
constexpr Layout kLabel3{159, 74, 71, 16};
constexpr Layout kCombo2{231, 71, 43, 120};
constexpr Layout kChkShowBigform{162, 94, 14, 18};
constexpr Layout kLabel5{180, 95, 90, 16};
constexpr Layout kHScrollx{8, 101, 146, 14};
constexpr Layout kImgGraph{8, 121, 26, 18};
constexpr Layout kImage5{180, 121, 96, 18};

bool IsImageButton(int id) {
  switch (id) {
    case ids::kImgLong:
    case ids::kImgOffsetLong:
    case ids::kImgShort:
    case ids::kImgOffsetShort:
    case ids::kImgGraph:
    case ids::kImage5:
      return true;
    default:
      return false;
  }
}

// The order views that reach the setup window and the navigation panel only when an order reads
// or writes them, as the orders touch those windows (a touch loads a window that is not loaded).
class LazySetupRates : public SetupRatesView {
 public:
  explicit LazySetupRates(Program& program) : program_(program) {}
  std::string CommissionRateText() override {
    return program_.forms.Get<Form1>().CommissionRateText();
  }
  std::string VatRateText() override { return program_.forms.Get<Form1>().VatRateText(); }

 private:
  Program& program_;
};

class LazyStatusLine : public StatusLine {
 public:
  explicit LazyStatusLine(Program& program) : program_(program) {}
  void ShowStatus(const std::string& text) override {
    program_.forms.Get<Form2>().ShowStatus(text);
  }

 private:
  Program& program_;
};

} // namespace

Form3::Form3(Program& program) : Form(program.platform.dialogs), program_(program) {}

Form3::~Form3() = default;

void Form3::CreateHidden() {
  CreateSkinnedWindow();
  CreatePanelControls();
  PrepareDelayAndOpacity();
  SubclassControls();
  AddTooltips();
}

void Form3::CreateSkinnedWindow() {
  if (!Create(WS_EX_TOOLWINDOW, L"Trading", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
              TwipsToPixels(kWidthTwips, win::TwipsPerPixelX()),
              TwipsToPixels(kHeightTwips, win::TwipsPerPixelY()))) {
    throw RuntimeError(err::kOutOfMemory, "The trading panel could not be created");
  }
  looks_.LoadSkin(kForm3SkinBitmap);
  labelFont_ = win::MakeFont({.face = L"Tahoma", .height = -11, .pitch = VARIABLE_PITCH});
  buttonFont_ =
      win::MakeFont({.face = L"Tahoma", .height = -11, .weight = FW_BOLD, .pitch = VARIABLE_PITCH});
}

void Form3::CreatePanelControls() {
  const DWORD shown = WS_VISIBLE | WS_CLIPSIBLINGS;
  const DWORD label = shown | SS_LEFT | SS_CENTERIMAGE;
  const DWORD image = shown | BS_OWNERDRAW | WS_TABSTOP;
  const HFONT font = labelFont_.get();
  const Layout whole{0, 0, TwipsToPixels(kWidthTwips, win::TwipsPerPixelX()),
                     TwipsToPixels(kHeightTwips, win::TwipsPerPixelY())};
  const win::ControlSpec controls[] = {
      {L"STATIC", L"", shown | SS_OWNERDRAW, 0, whole, ids::kImage1, &Image1, font},
      {L"STATIC", L"", label | SS_NOPREFIX, 0, kLabel6, ids::kLabel6, &Label6, font},
      {L"STATIC", L"", label | SS_NOPREFIX, 0, kLblinfo, ids::kLblinfo, &lblinfo, font},
      {L"STATIC", L" Long", label, 0, kLabel1, ids::kLabel1, &Label1, font},
      {L"STATIC", L" Short", label, 0, kLabel2, ids::kLabel2, &Label2, font},
      {L"BUTTON", L"Long", image, 0, kImgLong, ids::kImgLong, &imgLong, font},
      {L"BUTTON", L"Offset", image, 0, kImgOffsetLong, ids::kImgOffsetLong, &imgOffsetLong, font},
      {L"BUTTON", L"Short", image, 0, kImgShort, ids::kImgShort, &ImgShort, font},
      {L"BUTTON", L"Offset", image, 0, kImgOffsetShort, ids::kImgOffsetShort, &ImgOffsetShort,
       font},
      {L"STATIC", L"Vol/Contract", label, 0, kLabel4, ids::kLabel4, &Label4, font},
      {L"EDIT", L"1", shown | ES_AUTOHSCROLL | ES_RIGHT | WS_TABSTOP, WS_EX_CLIENTEDGE,
       kTxtContractVol, ids::kTxtContractVol, &txtContractVol, font},
      {L"STATIC", L"Refresh", label, 0, kLabel3, ids::kLabel3, &Label3, font},
      {L"COMBOBOX", L"", shown | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0,
       kCombo2, ids::kCombo2, &Combo2, font},
      {L"SCROLLBAR", L"", shown | SBS_HORZ | WS_TABSTOP, 0, kHScrollx, ids::kHScrollx, &HScrollx,
       font},
      {L"BUTTON", L"", shown | BS_AUTOCHECKBOX | WS_TABSTOP, 0, kChkShowBigform,
       ids::kChkShowBigform, &chkShowBigform, font},
      {L"STATIC", L"Big Number", label, 0, kLabel5, ids::kLabel5, &Label5, font},
      {L"BUTTON", L"Results", image, 0, kImgGraph, ids::kImgGraph, &imgGraph, font},
      {L"BUTTON", L"Close & Return", image | BS_TEXT, 0, kImage5, ids::kImage5, &Image5, font},
  };
  win::CreateControls(hwnd(), controls, [] {
    throw RuntimeError(err::kOutOfMemory, "A control of the trading panel could not be created");
  });
  // The skin lies under every other control.
  ::SetWindowPos(Image1.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form3::PrepareDelayAndOpacity() {
  for (const char* entry : {"0", "3", "5", "10"}) Combo2.AddItem(entry);
  looks_.AttachOpacitySlider(
      HScrollx, Looks::kOpacityMin, [this] { HScrollx_Scroll(); }, [this] { HScrollx_Change(); });
}

void Form3::SubclassControls() {
  // Key releases and double clicks land in the combo box's edit field, and the volume box must
  // know where the focus goes when it leaves; both are watched through subclasses.
  auto watch = [this](HWND control, UINT_PTR id) {
    ::SetWindowSubclass(control, &Form3::ChildProc, id, reinterpret_cast<DWORD_PTR>(this));
  };
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (::GetComboBoxInfo(Combo2.hwnd(), &info) && info.hwndItem != nullptr) {
    comboEdit_ = info.hwndItem;
    watch(comboEdit_, kComboEditSubclass);
  }
  watch(txtContractVol.hwnd(), kVolumeSubclass);
  for (win::Control* line : {&Label6, &lblinfo}) watch(line->hwnd(), kLineSubclass);
  for (win::Control* button :
       {&imgLong, &imgOffsetLong, &ImgShort, &ImgOffsetShort, &imgGraph, &Image5}) {
    watch(button->hwnd(), kImageButtonSubclass);
  }
}

void Form3::AddTooltips() {
  AddTooltip(tips_, hwnd(), imgLong.hwnd(), "Long");
  AddTooltip(tips_, hwnd(), imgOffsetLong.hwnd(), "Offset Long");
  AddTooltip(tips_, hwnd(), ImgShort.hwnd(), "Short");
  AddTooltip(tips_, hwnd(), ImgOffsetShort.hwnd(), "Offset Short");
  // The mouse over the delay list's text rests on its edit field, not on the combo box.
  const char* delayTip = "Select Delay Interval time during running simulate";
  AddTooltip(tips_, hwnd(), Combo2.hwnd(), delayTip);
  if (comboEdit_ != nullptr) AddTooltip(tips_, hwnd(), comboEdit_, delayTip);
  AddTooltip(tips_, hwnd(), Image5.hwnd(), "Close & Return");
}

std::string Form3::ToolTipText(const win::Control& control) const {
  return ShownTooltipText(tips_, hwnd(), control.hwnd());
}

std::string Form3::ToolTipTextAt(HWND window, POINT point) const {
  return ShownTooltipTextAt(tips_, window, point);
}

void Form3::TakeMoneyFields() {
  const NumberSeparators seps = UserSeparators(program_.platform.locale);
  Form1& setup = program_.forms.Get<Form1>();
  PositionBook& book = program_.Book;
  book.ContractValue = StoreFloat(ParseNumber(setup.txtContractValue.Text(), seps));
  book.PointValue = StoreFloat(ParseNumber(setup.txtProfitperContract.Text(), seps));
  book.UsedMoney = 0;
  book.Portfolio = StoreFloat(ParseNumber(setup.txtInitPorfolio.Text(), seps));
  book.Equity = book.Portfolio;
  // Rounded as a whole number of money; Start lets through any commission a float holds.
  book.Commission = StoreFloat(std::nearbyint(ParseNumber(setup.txtcomm.Text(), seps)));
  book.LAvgPrice = 0;
  book.SAvgPrice = 0;
  book.LAccum = 0;
  book.SAccum = 0;
}

void Form3::Form_Load() {
  Locale& locale = program_.platform.locale;
  const NumberSeparators seps = UserSeparators(locale);

  // 1. The money side of the book from the setup window's boxes.
  TakeMoneyFields();

  // 2. Looks.
  Looks::Shape(hwnd());

  // 3. Opacity, kept between runs.
  iTransparent = ToInt16(program_.platform.settings.GetSetting(kSettingsApp, kSettingsSection,
                                                               kPortfolioTransparentKey,
                                                               std::to_string(kDefaultOpacity)),
                         seps);
  win::SetOpacity(hwnd(), iTransparent);
  if (iTransparent < Looks::kOpacityMin || iTransparent > Looks::kOpacityMax) {
    err::ThrowInvalidPropertyValue();
  }
  HScrollx.SetValue(iTransparent);

  // 4. The skin covers the whole window.
  Looks::SpreadSkin(hwnd(), Image1.hwnd());

  // 5. Docked under the navigation panel's saved position, in 16-bit arithmetic as the positions
  // are kept (texts of the one rule of positions, whatever the locale).
  const int16_t navHeight = ToInt16(static_cast<double>(program_.forms.Get<Form2>().Height()));
  const int16_t navTop = PositionTwips(program_.Positions.NavTop);
  const int32_t top = int32_t{navHeight} + navTop + kForm3DockGapTwips;
  if (top < INT16_MIN || top > INT16_MAX) err::ThrowOverflow();
  const int16_t left = PositionTwips(program_.Positions.NavLeft);
  Move(left, top);

  // 6. First texts.
  ShowPosition(" ");
}

void Form3::Form_Unload() {
  program_.platform.settings.SaveSetting(kSettingsApp, kSettingsSection, kPortfolioTransparentKey,
                                         std::to_string(iTransparent));
}

void Form3::Form_MouseDown() { win::DragWindow(hwnd()); }

void Form3::Image1_MouseDown() { win::DragWindow(hwnd()); }

void Form3::Combo2_DblClick() { StoreDelay(); }

void Form3::Combo2_KeyUp() { StoreDelay(); }

void Form3::StoreDelay() {
  const std::string text = Combo2.Text();
  // A box being retyped is often empty for a moment: nothing to take or to tell yet.
  if (text.empty()) return;
  if (const auto delay = DelayFromText(text, UserSeparators(program_.platform.locale))) {
    program_.Replay.BarDelay = *delay;
    toldDelayText_.clear();
    return;
  }
  // Told once per text: Enter closes the message on its key down, and its key release then
  // lands in the box again.
  if (text == toldDelayText_) return;
  toldDelayText_ = text;
  program_.platform.dialogs.ShowMessage(kBadDelayMessage, mb::kOkOnly | mb::kExclamation);
}

void Form3::HScrollx_Change() { iTransparent = looks_.TakeSliderOpacity(hwnd()); }

void Form3::HScrollx_Scroll() { HScrollx_Change(); }

void Form3::chkShowBigform_Click() {
  Forms& forms = program_.forms;
  if (chkShowBigform.Value() == 1) {
    forms.Get<frmBigDateTime>().Show();
    forms.Get<frmBigScore>().Show();
    forms.Get<frmBigPrice>().Show();
  } else {
    forms.Unload<frmBigDateTime>();
    forms.Unload<frmBigScore>();
    forms.Unload<frmBigPrice>();
  }
}

void Form3::imgGraph_Click() {
  FrmResult& results = program_.forms.Get<FrmResult>();
  results.Show();
  ::SetForegroundWindow(results.hwnd());
}

void Form3::Image5_Click() {
  // A second click or close during the slide would slide and close once more.
  if (closing_) return;
  closing_ = true;
  Program& program = program_; // this form is unloaded on the way
  win::SlideOut(hwnd(), std::to_string(Top()), std::to_string(Left()));
  program.forms.Unload<Form3>();
  program.forms.Unload<frmBigScore>();
}

bool Form3::OnClose() {
  // Alt+F4 or another program's close: the panel's own Close & Return, not a bare unload.
  Image5_Click();
  return false;
}

void Form3::txtContractVol_Validate() {
  const NumberSeparators seps = UserSeparators(program_.platform.locale);
  const std::string text = txtContractVol.Text();
  if (!IsNumber(text, seps)) return;
  txtContractVol.SetText(FormatNumber(ParseNumber(text, seps), MoneyFormat, seps));
}

void Form3::Order(void (OrderRules::*operation)()) {
  LazySetupRates setup(program_);
  LazyStatusLine status(program_);
  // A trade row whose interval text is a period code of the security list gets the interval of
  // the security whose bars are being traded.
  std::function<int32_t()> loadedInterval = [&replay = program_.Replay] {
    return replay.LoadedInterval;
  };
  OrderRules rules(OrderDesk{program_.Book, program_.Bars, program_.Replay, program_.Db,
                             program_.platform.locale, program_.platform.dialogs, *this, setup,
                             status, loadedInterval});
  (rules.*operation)();
}

void Form3::imgLong_Click() { Order(&OrderRules::imgLong_Click); }
void Form3::imgOffsetLong_Click() { Order(&OrderRules::imgOffsetLong_Click); }
void Form3::ImgShort_Click() { Order(&OrderRules::ImgShort_Click); }
void Form3::ImgOffsetShort_Click() { Order(&OrderRules::ImgOffsetShort_Click); }

std::string Form3::VolumeText() { return txtContractVol.Text(); }

void Form3::SetInfoText(const std::string& text) { lblinfo.SetText(text); }

void Form3::ShowPosition(const std::string& action) { ml::ShowPosition(program_, action); }

bool Form3::OnCommand(int id, int code, HWND) {
  if (code == BN_CLICKED) {
    switch (id) {
      case ids::kImgLong:
        imgLong_Click();
        return true;
      case ids::kImgOffsetLong:
        imgOffsetLong_Click();
        return true;
      case ids::kImgShort:
        ImgShort_Click();
        return true;
      case ids::kImgOffsetShort:
        ImgOffsetShort_Click();
        return true;
      case ids::kImgGraph:
        imgGraph_Click();
        return true;
      case ids::kImage5:
        Image5_Click();
        return true;
      case ids::kChkShowBigform:
        chkShowBigform_Click();
        return true;
      default:
        break;
    }
  }
  return false;
}

LRESULT Form3::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_HSCROLL:
      if (looks_.AnswerSliderScroll(wp, lp)) return 0;
      break;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      HWND control = reinterpret_cast<HWND>(lp);
      if (control == Label6.hwnd() || control == lblinfo.hwnd()) {
        return looks_.ColourAnswer(dc, kLineText, kWhite);
      }
      const bool inBox = control == Label3.hwnd() || control == Label4.hwnd() ||
                         control == Label5.hwnd() || control == chkShowBigform.hwnd();
      return looks_.ColourAnswer(dc, Looks::kTextColour,
                                 inBox ? Looks::kStripColour : Looks::kPanelColour);
    }
    default:
      break;
  }
  return Form::HandleMessage(msg, wp, lp);
}

bool Form3::OnMouseDown(win::MouseButton, int, int) {
  // The skin lets the mouse through to the window, so a press on either lands here.
  Form_MouseDown();
  return true;
}

bool Form3::OnDrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  if (item.CtlType == ODT_STATIC && item.CtlID == static_cast<UINT>(ids::kImage1)) {
    looks_.DrawSkin(dc, item.rcItem);
    return true;
  }
  if (item.CtlType != ODT_BUTTON || !IsImageButton(static_cast<int>(item.CtlID))) return false;

  // Small rounded glyph buttons: green for the long side, red for the short side, grey-blue for
  // the others; pressed ones sink by one pixel.
  COLORREF face = Looks::kButtonColour;
  switch (item.CtlID) {
    case ids::kImgLong:
      face = RGB(0x1f, 0x8a, 0x4c);
      break;
    case ids::kImgOffsetLong:
      face = RGB(0x2d, 0x6a, 0x4f);
      break;
    case ids::kImgShort:
      face = RGB(0xb0, 0x2e, 0x2e);
      break;
    case ids::kImgOffsetShort:
      face = RGB(0x80, 0x3a, 0x3a);
      break;
    default:
      break;
  }
  RECT box = looks_.DrawButtonFace(item, face);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kWhite);
  win::SelectedObject f(dc, buttonFont_.get());
  if (item.CtlID == static_cast<UINT>(ids::kImgGraph)) {
    // A small bar-chart glyph.
    win::Brush bars(::CreateSolidBrush(kWhite));
    const int baseY = box.bottom - 4;
    const int heights[] = {4, 8, 6, 10};
    for (int i = 0; i < 4; ++i) {
      RECT bar{box.left + 5 + i * 4, baseY - heights[i], box.left + 8 + i * 4, baseY};
      ::FillRect(dc, &bar, bars.get());
    }
    return true;
  }
  wchar_t caption[64] = {};
  ::GetWindowTextW(item.hwndItem, caption, 64);
  ::DrawTextW(dc, caption, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  return true;
}

// A text line keeps the panel's label face while its text fits; a longer one (large volumes and
// prices, or a system whose Tahoma is wider, as under Wine) gets a condensed face, so that the
// end of the line (the short side, the equity) is not cut off.
void Form3::FitLineFont(HWND line) {
  const int length = ::GetWindowTextLengthW(line);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(line, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  looks_.FitLineFont(line, text, labelFont_.get());
}

LRESULT CALLBACK Form3::ChildProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                  DWORD_PTR data) {
  auto* self = reinterpret_cast<Form3*>(data);
  if (msg == WM_NCDESTROY) {
    ::RemoveWindowSubclass(wnd, &Form3::ChildProc, id);
    return ::DefSubclassProc(wnd, msg, wp, lp);
  }
  try {
    switch (id) {
      case kComboEditSubclass:
        if (msg == WM_KEYUP) {
          LRESULT result = ::DefSubclassProc(wnd, msg, wp, lp);
          self->Combo2_KeyUp();
          return result;
        }
        if (msg == WM_LBUTTONDBLCLK) {
          LRESULT result = ::DefSubclassProc(wnd, msg, wp, lp);
          self->Combo2_DblClick();
          return result;
        }
        break;
      case kLineSubclass:
        if (msg == WM_SETTEXT) {
          LRESULT result = ::DefSubclassProc(wnd, msg, wp, lp);
          self->FitLineFont(wnd);
          return result;
        }
        break;
      case kVolumeSubclass:
        // Leaving the box for another control of the panel validates it; the image buttons do
        // not count, as they only borrow the focus for a click (below).
        if (msg == WM_KILLFOCUS) {
          HWND next = reinterpret_cast<HWND>(wp);
          LRESULT result = ::DefSubclassProc(wnd, msg, wp, lp);
          if (next != nullptr && ::IsChild(self->hwnd(), next) &&
              !IsImageButton(::GetDlgCtrlID(next))) {
            self->txtContractVol_Validate();
          }
          return result;
        }
        break;
      case kImageButtonSubclass:
        // An image button gives the focus back to the control that had it once the click is
        // done, so a press on an order button leaves the volume box as it was typed.
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
          HWND had = ::GetFocus();
          self->focusBeforeClick_ = had != wnd && ::IsChild(self->hwnd(), had) ? had : nullptr;
          return ::DefSubclassProc(wnd, msg, wp, lp);
        }
        if (msg == WM_LBUTTONUP) {
          HWND had = std::exchange(self->focusBeforeClick_, nullptr);
          LRESULT result = ::DefSubclassProc(wnd, msg, wp, lp);
          if (had != nullptr && ::IsWindow(had) && ::IsWindow(wnd) && ::GetFocus() == wnd) {
            ::SetFocus(had);
          }
          return result;
        }
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    self->ReportException(&e);
    return 0;
  } catch (...) {
    self->ReportException(nullptr);
    return 0;
  }
  return ::DefSubclassProc(wnd, msg, wp, lp);
}

} // namespace ml
