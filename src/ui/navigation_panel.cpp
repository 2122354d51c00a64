#include "ui/navigation_panel.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <optional>

#include "common/conversions.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/fonts.h"
#include "desktop/handles.h"
#include "desktop/screen.h"
#include "desktop/skinned_panel.h"
#include "desktop/slides.h"
#include "desktop/window_looks.h"
#include "replay/chart_automation.h"
#include "replay/replay_control.h"
#include "setup/startup.h"
#include "ui/big_number_windows.h"
#include "ui/program.h"
#include "ui/replay_windows.h"
#include "ui/setup_window.h"
#include "ui/skin_ids.h"
#include "ui/tooltips.h"
#include "ui/trading_panel.h"

namespace ml {
namespace {

namespace ids = navigation_panel_ids;

constexpr UINT_PTR kRaiseAgainTimer = 1;
constexpr UINT kRaiseAgainMs = 700;

constexpr const char* kNavTopKey = "NavTop";
constexpr const char* kNavLeftKey = "NavLeft";

// The panel's fixed client area, in twips, in which every control is placed.
constexpr int kWidthTwips = 4215;
constexpr int kHeightTwips = 1155;

using Looks = win::SkinnedPanel;
constexpr COLORREF kPlayColour = RGB(0x1f, 0x8a, 0x4c);
constexpr COLORREF kPauseColour = RGB(0xb0, 0x6a, 0x1e);

using Place = win::ControlPlace;

// Positions in twips (left, top) within that client area; sizes in pixels.
Place At(int leftTwips, int topTwips, int w, int h) {
  return {TwipsToPixels(leftTwips, win::TwipsPerPixelX()),
          TwipsToPixels(topTwips, win::TwipsPerPixelY()), w, h};
}

bool IsImageButton(int id) { return id >= ids::kImage5 && id <= ids::kImage7; }

int16_t ReadOpacity(SettingsStore& settings, Locale& locale) {
  const std::string text = settings.GetSetting(kSettingsApp, kSettingsSection, kNavOpacityKey,
                                               std::to_string(kDefaultNavOpacity));
  try {
    return ToInt16(text, UserSeparators(locale));
  } catch (const RuntimeError&) {
    return kDefaultNavOpacity; // a setting edited by hand into no number
  }
}

} // namespace

struct Form2::Impl {
  // The status line's condensed faces, for a text too wide for statusFont.
  Looks looks{L"Arial Narrow", L"Liberation Sans Narrow", L"DejaVu Sans Condensed", L"Tahoma"};
  win::Font statusFont;
  win::Font buttonFont;
  HWND tips = nullptr;
  std::map<HWND, std::string> tipTexts;
};

Form2::Form2(Program& program)
    : Form(program.platform.dialogs), program_(program), impl_(std::make_unique<Impl>()) {}

Form2::~Form2() = default;

void Form2::CreateHidden() {
  const int tppX = win::TwipsPerPixelX();
  const int tppY = win::TwipsPerPixelY();
  const int width = TwipsToPixels(kWidthTwips, tppX);
  const int height = TwipsToPixels(kHeightTwips, tppY);
  if (!Create(WS_EX_TOOLWINDOW, L"Marketloom", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height)) {
    throw RuntimeError(err::kOutOfMemory, "The navigation panel could not be created");
  }
  impl_->looks.LoadSkin(IDB_FORM2_SKIN);
  impl_->statusFont = win::MakeFont({.face = L"MS Sans Serif",
                                     .height = -11,
                                     .quality = DEFAULT_QUALITY,
                                     .pitch = VARIABLE_PITCH});
  impl_->buttonFont = win::MakeFont({.face = L"Tahoma", .height = -9, .pitch = VARIABLE_PITCH});

  const DWORD shown = WS_VISIBLE | WS_CLIPSIBLINGS;
  const DWORD image = shown | BS_OWNERDRAW;
  const HFONT font = impl_->statusFont.get();
  const win::ControlSpec controls[] = {
      {L"STATIC", L"", shown | SS_OWNERDRAW, 0, Place{0, 0, width, height}, ids::kImage8, &Image8,
       font},
      {L"SCROLLBAR", L"", shown | SBS_HORZ | WS_TABSTOP, 0, At(120, 120, 161, 13), ids::kHScrollx,
       &HScrollx, font},
      {L"EDIT", L"1", shown | ES_CENTER | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
       At(2640, 120, 20, 17), ids::kTxtRefresh, &txtRefresh, font},
      {L"STATIC", L"", shown | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | SS_ENDELLIPSIS, 0,
       At(200, 320, 257, 16), ids::kLabel6, &Label6, font},
      {L"BUTTON", L"Close & Return", image, 0, At(3000, 80, 76, 13), ids::kImage5, &Image5, font},
      {L"BUTTON", L"First", image, 0, At(240, 645, 26, 25), ids::kImage6, &Image6, font},
      {L"BUTTON", L"Previous", image, 0, At(960, 645, 26, 25), ids::kImage2, &Image2, font},
      {L"BUTTON", L"Play", image, 0, At(1680, 645, 26, 25), ids::kImage3, &Image3, font},
      {L"BUTTON", L"Pause", image, 0, At(2280, 645, 26, 25), ids::kImage4, &Image4, font},
      {L"BUTTON", L"Next", image, 0, At(2880, 645, 26, 25), ids::kImage1, &Image1, font},
      {L"BUTTON", L"Last", image, 0, At(3600, 645, 26, 25), ids::kImage7, &Image7, font},
  };
  win::CreateControls(hwnd(), controls, [] {
    throw RuntimeError(err::kOutOfMemory, "A control of the navigation panel could not be created");
  });
  ::SetWindowSubclass(Label6.hwnd(), &Form2::StatusLineProc, 1, reinterpret_cast<DWORD_PTR>(this));
  // The skin lies under every other control.
  ::SetWindowPos(Image8.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  impl_->looks.AttachOpacitySlider(
      HScrollx, Looks::kOpacityMax, [this] { HScrollx_Scroll(); }, [this] { HScrollx_Change(); });

  for (const auto& [control, text] :
       {std::pair<win::Control*, const char*>{&Image5, "Close & Return"},
        {&Image6, "First"},
        {&Image2, "Previous"},
        {&Image3, "Play"},
        {&Image4, "Pause"},
        {&Image1, "Next"},
        {&Image7, "Last"}}) {
    impl_->tipTexts[control->hwnd()] = text;
  }
}

// The tooltip window is created once the panel is topmost, and has no owner: under Wine a
// topmost tooltip owned by the panel keeps the panel itself from becoming topmost, and each
// showing of it puts the panel back under the charting application's window. Being unowned, it
// is destroyed with the panel (WM_DESTROY).
void Form2::CreateToolTips() {
  impl_->tips = NewTooltipWindow(nullptr);
  if (impl_->tips == nullptr) return;
  for (const auto& [control, text] : impl_->tipTexts) {
    AddTooltip(impl_->tips, hwnd(), control, text);
  }
}

std::string Form2::ToolTipText(const win::Control& control) const {
  return ShownTooltipText(impl_->tips, hwnd(), control.hwnd());
}

void Form2::Form_Load() {
  SettingsStore& settings = program_.platform.settings;
  Locale& locale = program_.platform.locale;

  // 1-3. Topmost, rounded, skinned all over.
  Looks::Shape(hwnd());
  Looks::SpreadSkin(hwnd(), Image8.hwnd());

  // 4. Opacity, kept between runs. The slider takes 5 to 250; a saved value beyond that (only
  // by editing the settings) is taken as the nearest end of the range.
  iTransparent = ReadOpacity(settings, locale);
  win::SetOpacity(hwnd(), iTransparent);
  HScrollx.SetValue(std::clamp<int>(iTransparent, Looks::kOpacityMin, Looks::kOpacityMax));

  // 5. First and Last name their step.
  const std::string step = std::to_string(kFastStep);
  impl_->tipTexts[Image6.hwnd()] = "Previous " + step + " Bars";
  impl_->tipTexts[Image7.hwnd()] = "Next " + step + " Bars";
  CreateToolTips();

  // 6-8. Placed where it was left, or the first time near the bottom left of the screen.
  WindowPositions& pos = program_.Positions;
  pos.NavTop = settings.GetSetting(kSettingsApp, kSettingsSection, kNavTopKey, "0");
  pos.NavLeft = settings.GetSetting(kSettingsApp, kSettingsSection, kNavLeftKey, "0");
  // A saved place that cannot be used (no number, beyond 16 bits, on no monitor) counts as none.
  const std::optional<int16_t> top = StoredPosition(pos.NavTop), left = StoredPosition(pos.NavLeft);
  if (pos.NavTop != "0" && top && left && win::OnAnyMonitor(*left, *top, Width(), Height())) {
    const TwipsPlace place = MoveOntoWorkArea(*left, *top);
    if (place != TwipsPlace{*left, *top}) {
      pos.NavTop = std::to_string(place.top);
      pos.NavLeft = std::to_string(place.left);
    }
  } else {
    const double firstTop = static_cast<double>(win::ScreenHeightTwips()) -
                            2.5 * static_cast<double>(ToInt16(double(Height()))) - 500.0;
    Move(100, static_cast<int>(firstTop));
    pos.NavTop = std::to_string(Top());
    pos.NavLeft = std::to_string(Left());
    settings.SaveSetting(kSettingsApp, kSettingsSection, kNavTopKey, pos.NavTop);
    settings.SaveSetting(kSettingsApp, kSettingsSection, kNavLeftKey, pos.NavLeft);
  }
}

TwipsPlace Form2::MoveOntoWorkArea(int left, int top) {
  // The trading panel docks under this one: a place kept from a taller screen could leave this
  // panel in sight and the orders below the screen's edge.
  const TwipsRect desk{left, top, std::max(Width(), kForm3WidthTwips),
                       Height() + kForm3DockGapTwips + kForm3HeightTwips};
  // The trading panel docks under the panel's place, not where its slide comes to rest, and
  // leaves more room below the panel than the slide can overshoot.
  const TwipsPlace place = win::PlaceOnWorkArea(desk);
  Move(place.left, place.top);
  return place;
}

void Form2::Form_Unload() {
  program_.platform.settings.SaveSetting(kSettingsApp, kSettingsSection, kNavOpacityKey,
                                         std::to_string(iTransparent));
}

void Form2::Form_MouseDown(int, int, float, float) { win::DragWindow(hwnd()); }
void Form2::Image8_MouseDown(int, int, float, float) { win::DragWindow(hwnd()); }

void Form2::HScrollx_Change() { iTransparent = impl_->looks.TakeSliderOpacity(hwnd()); }
void Form2::HScrollx_Scroll() { HScrollx_Change(); }

void Form2::Image1_Click() { GotoNextDate(program_); }
void Form2::Image2_Click() { GotoPreviousDate(program_); }
void Form2::Image3_Click() { StartSimulation(*this); }
void Form2::Image4_Click() { StopSimulation(program_); }

void Form2::Image6_Click() {
  FastRewind(program_);
  int16_t ms = 5;
  program_.platform.waiter.Delay(ms);
}

void Form2::Image7_Click() {
  FastForward(program_);
  int16_t ms = 5;
  program_.platform.waiter.Delay(ms);
}

void Form2::Image5_Click() {
  // A second click or close during the slides would pause, save and slide once more.
  if (closing_) return;
  closing_ = true;
  Program& program = program_; // this panel is unloaded on the way
  // A feed left running would go on writing bars and typing into MetaStock with no panel left to
  // pause it.
  if (Image4.Visible() && !Image3.Visible()) StopSimulationNow(program);
  SettingsStore& settings = program.platform.settings;
  const std::string top = std::to_string(Top());
  const std::string left = std::to_string(Left());
  settings.SaveSetting(kSettingsApp, kSettingsSection, kNavTopKey, top);
  settings.SaveSetting(kSettingsApp, kSettingsSection, kNavLeftKey, left);
  win::SlideOut(hwnd(), top, left);
  program.forms.Unload<Form2>();
  program.forms.Unload<Form3>();
  Form1& setup = program.forms.Get<Form1>();
  setup.Show();
  setup.ImgDonate.SetVisible(true);
  // Closing the panel hands the activation on, possibly to MetaStock, which may then stand above
  // the setup window sliding in and the large number windows still shown.
  KeepOnTop(program);
  win::SlideIn(setup.hwnd(), program.Positions.Top, program.Positions.Left);
  KeepOnTop(program);
}

bool Form2::OnClose() {
  // Without a caption the panel has no close box, but Alt+F4 and other programs still close it;
  // a close that only unloaded it would leave the replay feeding with no panel to pause it and
  // no way back to the setup window.
  Image5_Click();
  return false;
}

void Form2::RaiseAgainSoon() { ::SetTimer(hwnd(), kRaiseAgainTimer, kRaiseAgainMs, nullptr); }

void Form2::ShowStatus(const std::string& text) {
  Label6.SetText(text.empty() ? kLoadingText : text);
}

// Every writer of the status line (this panel, the replay, the orders) sets the label's text;
// the font is fitted to each new text here.
LRESULT CALLBACK Form2::StatusLineProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                       DWORD_PTR data) {
  if (msg == WM_NCDESTROY) {
    ::RemoveWindowSubclass(wnd, &Form2::StatusLineProc, id);
    return ::DefSubclassProc(wnd, msg, wp, lp);
  }
  if (msg != WM_SETTEXT) return ::DefSubclassProc(wnd, msg, wp, lp);
  const LRESULT result = ::DefSubclassProc(wnd, msg, wp, lp);
  const wchar_t* text = reinterpret_cast<const wchar_t*>(lp);
  reinterpret_cast<Form2*>(data)->FitStatusFont(text != nullptr ? Narrow(text) : "");
  return result;
}

// The status line keeps MS Sans Serif while the text fits the label; a longer bar line (or a
// system whose MS Sans Serif is wider, as under Wine) gets the narrowest condensed face that
// fits, so that the close is never cut off. The label's width never changes.
void Form2::FitStatusFont(const std::string& text) {
  if (Label6.hwnd() == nullptr) return;
  impl_->looks.FitLineFont(Label6.hwnd(), Widen(text), impl_->statusFont.get());
}

bool Form2::OnCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return false;
  switch (id) {
    case ids::kImage1:
      Image1_Click();
      return true;
    case ids::kImage2:
      Image2_Click();
      return true;
    case ids::kImage3:
      Image3_Click();
      return true;
    case ids::kImage4:
      Image4_Click();
      return true;
    case ids::kImage5:
      Image5_Click();
      return true;
    case ids::kImage6:
      Image6_Click();
      return true;
    case ids::kImage7:
      Image7_Click();
      return true;
    default:
      return false;
  }
}

bool Form2::OnMouseDown(win::MouseButton button, int x, int y) {
  // The skin lets the mouse through to the window, so a press on either lands here.
  const int b = button == win::MouseButton::kLeft ? 1 : button == win::MouseButton::kRight ? 2 : 4;
  Image8_MouseDown(b, 0, static_cast<float>(x), static_cast<float>(y));
  return true;
}

LRESULT Form2::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_DESTROY:
      if (impl_->tips != nullptr) ::DestroyWindow(impl_->tips);
      impl_->tips = nullptr;
      break;
    case WM_TIMER:
      if (wp != kRaiseAgainTimer) break;
      ::KillTimer(hwnd(), kRaiseAgainTimer);
      KeepOnTop(program_);
      return 0;
    case WM_HSCROLL:
      if (impl_->looks.AnswerSliderScroll(wp, lp)) return 0;
      break;
    case WM_CTLCOLORSTATIC: {
      const bool status = reinterpret_cast<HWND>(lp) == Label6.hwnd();
      return impl_->looks.ColourAnswer(reinterpret_cast<HDC>(wp), Looks::kTextColour,
                                       status ? Looks::kStripColour : Looks::kPanelColour);
    }
    default:
      break;
  }
  return Form::HandleMessage(msg, wp, lp);
}

namespace {

// The glyph of a replay button: triangles and bars in a 26 by 25 box.
void DrawGlyph(HDC dc, int id, const RECT& box) {
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  auto triangle = [&](int tipX, int baseX) {
    POINT pts[3] = {{baseX, cy - 5}, {baseX, cy + 5}, {tipX, cy}};
    ::Polygon(dc, pts, 3);
  };
  auto bar = [&](int x) { ::Rectangle(dc, x, cy - 5, x + 3, cy + 6); };
  switch (id) {
    case ids::kImage6: // First: bar and two triangles left
      bar(cx - 8);
      triangle(cx - 5, cx + 1);
      triangle(cx + 1, cx + 7);
      break;
    case ids::kImage2: // Previous
      triangle(cx - 4, cx + 4);
      break;
    case ids::kImage3: // Play
      triangle(cx + 5, cx - 3);
      break;
    case ids::kImage4: // Pause
      bar(cx - 5);
      bar(cx + 2);
      break;
    case ids::kImage1: // Next
      triangle(cx + 4, cx - 4);
      break;
    case ids::kImage7: // Last: two triangles right and a bar
      triangle(cx - 1, cx - 7);
      triangle(cx + 5, cx - 1);
      bar(cx + 5);
      break;
    default:
      break;
  }
}

} // namespace

bool Form2::OnDrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  if (item.CtlType == ODT_STATIC && item.CtlID == static_cast<UINT>(ids::kImage8)) {
    impl_->looks.DrawSkin(dc, item.rcItem);
    return true;
  }
  const int id = static_cast<int>(item.CtlID);
  if (item.CtlType != ODT_BUTTON || !IsImageButton(id)) return false;

  const COLORREF face = id == ids::kImage3   ? kPlayColour
                        : id == ids::kImage4 ? kPauseColour
                                             : Looks::kButtonColour;
  RECT box = impl_->looks.DrawButtonFace(item, face);
  if (id == ids::kImage5) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    win::SelectedObject f(dc, impl_->buttonFont.get());
    ::DrawTextW(dc, L"Close & Return", -1, &box,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    return true;
  }
  win::Brush white(::CreateSolidBrush(RGB(255, 255, 255)));
  win::Pen none(::CreatePen(PS_NULL, 0, 0));
  win::SelectedObject b(dc, white.get());
  win::SelectedObject p(dc, none.get());
  DrawGlyph(dc, id, box);
  return true;
}

} // namespace ml
