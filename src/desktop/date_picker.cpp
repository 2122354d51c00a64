/*
 * Builds a fixed-size date chooser: a month calendar above a strip window holding OK and Cancel
 * buttons, all created in OnCreate once the outer window exists. The buttons' WM_COMMAND reaches
 * the strip, which forwards it to the picker; OnCommand turns OK into DateSelected with the
 * calendar's selection stripped of its time, and Cancel into Cancel. A click on a date only moves
 * the focus to the strip. WM_WINDOWPOSCHANGING rewrites any requested size to the twips size
 * converted to pixels.
 */
#include "desktop/date_picker.h"

#include <commctrl.h>

#include "desktop/screen.h"

namespace ml::win {

namespace {
// The strip takes this height from the bottom of the control, and the buttons are centred
// vertically inside it.
constexpr int kStripHeight = 30; // pixels
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 22;

// Clears the time fields so a date leaves the control at midnight, whatever time was passed in or
// kept by the calendar.
SYSTEMTIME DateOnly(SYSTEMTIME t) {
  t.wHour = 0;
  t.wMinute = 0;
  t.wSecond = 0;
  t.wMilliseconds = 0;
  return t;
}

// Every field other than year, month and day stays zero, including the day of the week.
SYSTEMTIME MakeDate(WORD year, WORD month, WORD day) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  return t;
}
} // namespace

// The strip below the calendar: it carries the buttons, passes their clicks on to the control,
// and takes the focus after a date is clicked.
class DatePicker::Strip : public Window {
 public:
  using Window::Window;

 protected:
  const wchar_t* ClassName() const override { return L"MarketloomDatePickerStrip"; }
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    // The buttons' parent is the strip, so their commands land here; sending them on to the picker
    // lets DatePicker::OnCommand handle them, and its result goes back to the button.
    if (msg == WM_COMMAND) return ::SendMessageW(::GetParent(hwnd()), msg, wp, lp);
    return Window::HandleMessage(msg, wp, lp);
  }
};

DatePicker::DatePicker(Dialogs& dialogs) : Window(dialogs) {}
DatePicker::~DatePicker() = default;

// Null until OnCreate has made the strip.
HWND DatePicker::Picture1() const { return strip_ ? strip_->hwnd() : nullptr; }

SIZE DatePicker::SizePixels() const {
  // Integer division of the twips size by twips per pixel: at 15 twips per pixel, 2730 / 15 gives
  // 182 pixels each way.
  return SIZE{kSizeTwips / TwipsPerPixelX(), kSizeTwips / TwipsPerPixelY()};
}

bool DatePicker::CreateIn(HWND host, int x, int y, int controlId) {
  // Registers the month calendar and standard control classes before Create, since the children
  // made in OnCreate need MONTHCAL_CLASSW.
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_DATE_CLASSES | ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&icc);
  const SIZE size = SizePixels();
  // WS_EX_CONTROLPARENT lets dialog-style Tab navigation move into the picker's children.
  return Create(WS_EX_CONTROLPARENT, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, size.cx,
                size.cy, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)));
}

void DatePicker::OnCreate() {
  const SIZE size = SizePixels();
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  // The calendar takes whatever height the strip leaves; for example 182 - 30 = 152 pixels at 15
  // twips per pixel.
  const int monthHeight = size.cy - kStripHeight;

  monthView_ = ::CreateWindowExW(
      0, MONTHCAL_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, size.cx, monthHeight,
      hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMonthViewId)), inst, nullptr);
  // GDTR_MIN | GDTR_MAX tells MCM_SETRANGE to use both ends of the array.
  SYSTEMTIME range[2] = {MakeDate(1753, 1, 1), MakeDate(9999, 12, 31)};
  ::SendMessageW(monthView_, MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
  // The date selected until InitDate is called.
  SYSTEMTIME stored = MakeDate(2002, 8, 13);
  ::SendMessageW(monthView_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&stored));

  // The strip must exist before the buttons, because it is their parent and forwards their
  // commands.
  strip_ = std::make_unique<Strip>(dialogs());
  strip_->Create(WS_EX_CONTROLPARENT, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, monthHeight,
                 size.cx, kStripHeight, hwnd(),
                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPictureId)));
  // (30 - 22) / 2 places both buttons 4 pixels below the strip's top.
  const int by = (kStripHeight - kButtonHeight) / 2;
  ok_ = ::CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                          4, by, kButtonWidth, kButtonHeight, strip_->hwnd(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOkId)), inst, nullptr);
  // Cancel sits 4 pixels from the right edge, matching OK's 4 pixels from the left.
  cancel_ =
      ::CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                        size.cx - kButtonWidth - 4, by, kButtonWidth, kButtonHeight, strip_->hwnd(),
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)), inst, nullptr);
  // The stock GUI font goes to the calendar and both buttons; the strip is given none.
  for (HWND w : {monthView_, ok_, cancel_}) {
    ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
}

void DatePicker::InitDate(const SYSTEMTIME& New_InitDate) {
  SYSTEMTIME date = DateOnly(New_InitDate);
  ::SendMessageW(monthView_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&date));
}

bool DatePicker::OnCommand(int id, int code, HWND control) {
  if (code != BN_CLICKED) return false;
  if (id == kOkId) {
    SYSTEMTIME selected{};
    ::SendMessageW(monthView_, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&selected));
    // The selection is read at the moment of the click and nothing is reset afterwards, so a
    // second OK reports the same date again.
    if (DateSelected) DateSelected(DateOnly(selected));
    return true;
  }
  if (id == kCancelId) {
    if (Cancel) Cancel();
    return true;
  }
  return false;
}

bool DatePicker::OnNotify(const NMHDR& header, LRESULT& result) {
  // MCN_SELECT arrives when a date is chosen in the calendar; it raises nothing to the host.
  if (header.hwndFrom == monthView_ && header.code == MCN_SELECT) {
    if (HWND strip = Picture1()) ::SetFocus(strip);
    result = 0;
    return true;
  }
  return false;
}

LRESULT DatePicker::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // Any size change, whether from the host or from SetWindowPos, is overwritten before it takes
  // effect; a move with SWP_NOSIZE passes untouched.
  if (msg == WM_WINDOWPOSCHANGING) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if (!(pos->flags & SWP_NOSIZE)) {
      const SIZE size = SizePixels();
      pos->cx = size.cx;
      pos->cy = size.cy;
    }
  }
  return Window::HandleMessage(msg, wp, lp);
}

} // namespace ml::win
