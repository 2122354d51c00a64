#include "ui/splash_window.h"

#include "desktop/fonts.h"
#include "desktop/window_looks.h"
#include "ui/program.h"
#include "ui/skin_ids.h"

namespace ml {
namespace {

constexpr int kTickerWidth = 50; // characters the ticker label shows

win::Bitmap LoadPicture() {
  return win::Bitmap(
      static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_SPLASH),
                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

} // namespace

frmSplash::frmSplash(Program& program) : Form(program.platform.dialogs), program_(program) {}

frmSplash::~frmSplash() { Destroy(); }

void frmSplash::CreateHidden() {
  Create(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"Form1", WS_POPUP, 0, 0, kWidthPixels, kHeightPixels);
  picture_ = LoadPicture();
  // Centred on the screen, as a splash is.
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - kWidthPixels) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - kHeightPixels) / 2;
  ::SetWindowPos(hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  font_ = win::MakeFont(
      {.face = L"Arial", .height = -12, .weight = FW_BOLD, .quality = DEFAULT_QUALITY});
  const win::ControlSpec ticker[] = {
      {L"STATIC", L"", WS_VISIBLE | SS_LEFT, 0,
       win::ControlPlace{24, kHeightPixels - 22, kWidthPixels - 48, 16},
       splash_window_ids::kLblTickerTape, &lblTickerTape, font_.get()}};
  win::CreateControls(hwnd(), ticker);
}

void frmSplash::Form_Load() {
  win::RegionFromResource(region_, kRegionResourceId, "CUSTOM");
  win::ApplyRegion(hwnd(), region_);
  ::SetTimer(hwnd(), kTmrUnloadId, kTmrUnloadInterval, nullptr);
  tmrUnloadEnabled_ = true;
}

void frmSplash::Form_Unload() {
  // The window owns its region and frees it with itself; the timers go with the window too.
  tmrUnloadEnabled_ = false;
  tmrProgressEnabled_ = false;
}

void frmSplash::Form_DblClick() { program_.forms.Unload<frmSplash>(); }

void frmSplash::tmrUnload_Timer() { program_.forms.Unload<frmSplash>(); }

void frmSplash::tmrProgress_Timer() {
  // Moves the ticker one character along; with no ticker text there is nothing to move.
  if (tickerText_.empty()) return;
  std::string shown = lblTickerTape.Text();
  const size_t next = shown.size() % tickerText_.size();
  if (!shown.empty()) shown.erase(0, 1);
  shown += tickerText_[next];
  lblTickerTape.SetText(shown.substr(0, kTickerWidth));
}

void frmSplash::OnPaint(HDC dc, const RECT&) {
  if (!picture_) return;
  win::DeviceContext mem = win::DeviceContext::CompatibleWith(dc);
  win::SelectedObject keep(mem.get(), picture_.get());
  ::BitBlt(dc, 0, 0, kWidthPixels, kHeightPixels, mem.get(), 0, 0, SRCCOPY);
}

bool frmSplash::OnDoubleClick(win::MouseButton, int, int) {
  Form_DblClick();
  return true;
}

LRESULT frmSplash::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORSTATIC) {
    // The ticker strip lies on the picture: its text in white, its background the picture's.
    HDC dc = reinterpret_cast<HDC>(wp);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0xff, 0xff, 0xff));
    return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
  }
  return Form::HandleMessage(msg, wp, lp);
}

bool frmSplash::OnTimer(UINT_PTR id) {
  if (id == kTmrUnloadId) {
    tmrUnload_Timer();
    return true;
  }
  if (id == kTmrProgressId) {
    tmrProgress_Timer();
    return true;
  }
  return false;
}

} // namespace ml
