#include "ui/setup_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <utility>

#include "bardata/date_text.h"
#include "bardata/security_list.h"
#include "common/conversions.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/fonts.h"
#include "desktop/handles.h"
#include "desktop/screen.h"
#include "desktop/slides.h"
#include "desktop/window_looks.h"
#include "setup/startup.h"
#include "trading/order_rules.h"
#include "ui/navigation_panel.h"
#include "ui/program.h"
#include "ui/replay_windows.h"
#include "ui/results_window.h"
#include "ui/skin_ids.h"
#include "ui/tooltips.h"
#include "ui/trading_panel.h"

namespace ml {

namespace ids = setup_window_ids;

// The window's views for the bar data operations. The period box and the folder box both answer
// Text(), so each has an adapter of its own.
class Form1::Views : public SecurityListView, public StartDateView {
 public:
  explicit Views(Form1& form) : form_(form) {}

  // SecurityListView.
  void Clear() override { form_.Combo1.Clear(); }
  void AddItem(const std::string& symbol) override { form_.Combo1.AddItem(symbol); }
  int ItemCount() override { return form_.Combo1.ListCount(); }
  void Select(int index) override {
    if (index < 0 || index >= form_.Combo1.ListCount()) {
      err::ThrowInvalidPropertyValue();
    }
    form_.Combo1.SetListIndex(index);
  }

  // StartDateView.
  int Year() override { return form_.DTPicker1Value().wYear; }
  int Month() override { return form_.DTPicker1Value().wMonth; }
  int Day() override { return form_.DTPicker1Value().wDay; }

  PeriodBoxView& PeriodBox() { return period_; }
  FolderBoxView& FolderBox() { return folder_; }

 private:
  struct Period : PeriodBoxView {
    explicit Period(Form1& f) : form(f) {}
    std::string Text() override { return form.cbxPeriod.Text(); }
    Form1& form;
  };
  struct Folder : FolderBoxView {
    explicit Folder(Form1& f) : form(f) {}
    std::string Text() override { return form.Text3.Text(); }
    void SetText(const std::string& text) override { form.Text3.SetText(text); }
    Form1& form;
  };

  Form1& form_;
  Period period_{form_};
  Folder folder_{form_};
};

struct Form1::Looks {
  win::Bitmap skin, start, close, graph, donate;
  win::Brush skinBrush;  // the skin as a brush, for labels drawn over it
  win::Brush panelBrush; // the blank strip
  win::Font label, title, caption;
  HWND tips = nullptr; // destroyed with the window (WM_DESTROY)
};

namespace {

// The edit field of a combo box; nullptr when it has none.
HWND ComboEdit(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  return ::GetComboBoxInfo(combo, &info) ? info.hwndItem : nullptr;
}

// Layout in pixels of the client area, 286 by 191 at 15 twips a pixel.
using Place = win::ControlPlace;
constexpr Place kTitle{14, 8, 160, 20};
constexpr Place kVersion{15, 28, 120, 12};
constexpr Place kDonate{176, 6, 72, 29};
constexpr Place kGraph{256, 12, 16, 14};
constexpr Place kFolderLabel{12, 52, 34, 14};
constexpr Place kFolder{48, 49, 196, 20};
constexpr Place kBrowse{248, 49, 26, 20};
constexpr Place kStrip{48, 49, 226, 20};
constexpr Place kSecLabel{12, 77, 34, 14};
constexpr Place kSecurity{48, 74, 96, 200};
constexpr Place kPeriodLabel{152, 77, 40, 14};
constexpr Place kPeriod{194, 74, 50, 200};
constexpr Place kDateLabel{12, 100, 34, 14};
constexpr Place kDate{48, 97, 110, 20};
constexpr Place kStart{248, 95, 26, 25};
constexpr int kRow1 = 125, kRow2 = 147, kRow3 = 169;
constexpr int kLabelA = 12, kBoxA = 84, kLabelB = 147, kBoxB = 216, kBoxW = 58, kRowH = 18;
constexpr Place kClose{198, 172, 76, 13};
constexpr Place kNowhere{0, 0, 0, 0};

constexpr COLORREF kPanelColour = RGB(0x1b, 0x2a, 0x4a);
constexpr COLORREF kLabelColour = RGB(0xdc, 0xe6, 0xf8);
constexpr COLORREF kTitleColour = RGB(0xff, 0xff, 0xff);

// Clicks of the image buttons run after the button has finished with the mouse (see OnCommand).
constexpr UINT kImageClickMessage = WM_APP + 1;
constexpr UINT_PTR kChildSubclassId = 1;

// Styles of the kinds of controls.
constexpr DWORD kLabelStyle = WS_CLIPSIBLINGS | WS_VISIBLE;
constexpr DWORD kEditStyle = WS_CLIPSIBLINGS | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kComboStyle =
    WS_CLIPSIBLINGS | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
constexpr DWORD kImageStyle = WS_CLIPSIBLINGS | BS_OWNERDRAW;

win::Bitmap LoadSkin(int id) {
  return win::Bitmap(static_cast<HBITMAP>(::LoadImageW(
      ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

// The first face of the list that the system has: Tahoma on Windows, a condensed face elsewhere
// (Wine without Windows' fonts), so that the labels fit the skin.
const wchar_t* LabelFace() {
  static const wchar_t* face = [] {
    const wchar_t* found =
        win::FirstInstalledFace({L"Tahoma", L"DejaVu Sans Condensed", L"Arial Narrow"});
    return found != nullptr ? found : L"MS Shell Dlg";
  }();
  return face;
}

void DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& to) {
  if (bitmap == nullptr) return;
  win::DeviceContext mem = win::DeviceContext::CompatibleWith(dc);
  win::SelectedObject keep(mem.get(), bitmap);
  ::BitBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, mem.get(), 0, 0, SRCCOPY);
}

int MouseButtonCode(win::MouseButton b) {
  return b == win::MouseButton::kLeft ? 1 : b == win::MouseButton::kRight ? 2 : 4;
}

int ShiftState() {
  return ((::GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0) |
         ((::GetKeyState(VK_CONTROL) & 0x8000) ? 2 : 0) |
         ((::GetKeyState(VK_MENU) & 0x8000) ? 4 : 0);
}

SYSTEMTIME DesignDate() {
  SYSTEMTIME t{};
  t.wYear = 2005;
  t.wMonth = 12;
  t.wDay = 3;
  t.wDayOfWeek = 6;
  return t;
}

} // namespace

Form1::Form1(Program& program)
    : Form(program.platform.dialogs),
      EndProgram([] { ::PostQuitMessage(0); }),
      program_(program),
      views_(std::make_unique<Views>(*this)),
      looks_(std::make_unique<Looks>()) {}

Form1::~Form1() {
  Destroy(); // no handler may reach the views and looks once they are gone
}

ReplayData Form1::Data() {
  return ReplayData{program_.Bars,
                    program_.Replay,
                    *views_,
                    views_->PeriodBox(),
                    *views_,
                    views_->FolderBox(),
                    program_.platform.dialogs,
                    program_.platform.settings,
                    hwnd()};
}

SYSTEMTIME Form1::DTPicker1Value() const {
  SYSTEMTIME t{};
  ::SendMessageW(DTPicker1.hwnd(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
  return t;
}

void Form1::SetDTPicker1Value(const SYSTEMTIME& value) {
  ::SendMessageW(DTPicker1.hwnd(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&value));
}

void Form1::CreateHidden() {
  CreateSkinnedWindow();
  CreateFormControls();
  SetDesignValues();
  StackControls();
  SubclassControls();
  AddTooltips();
}

void Form1::CreateSkinnedWindow() {
  if (!Create(WS_EX_TOOLWINDOW, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
              kWidthTwips / win::TwipsPerPixelX(), kHeightTwips / win::TwipsPerPixelY())) {
    throw RuntimeError(err::kPathFileAccess, "The setup window cannot be created.");
  }
  Looks& lk = *looks_;
  lk.skin = LoadSkin(IDB_SETUP_BACKGROUND);
  lk.start = LoadSkin(IDB_SETUP_START);
  lk.close = LoadSkin(IDB_SETUP_CLOSE);
  lk.graph = LoadSkin(IDB_SETUP_GRAPH);
  lk.donate = LoadSkin(IDB_SETUP_DONATE);
  if (lk.skin) lk.skinBrush.reset(::CreatePatternBrush(lk.skin.get()));
  lk.panelBrush.reset(::CreateSolidBrush(kPanelColour));
  lk.label = win::MakeFont({.face = LabelFace(), .height = -11});
  lk.title = win::MakeFont({.face = LabelFace(), .height = -17, .weight = FW_BOLD});
  lk.caption = win::MakeFont({.face = LabelFace(), .height = -10, .weight = FW_BOLD});
}

void Form1::CreateFormControls() {
  const int tpx = win::TwipsPerPixelX(), tpy = win::TwipsPerPixelY();
  Looks& lk = *looks_;
  const HFONT font = lk.label.get();
  const win::ControlSpec controls[] = {
      // The background first, so that it lies under everything else.
      {L"STATIC", L"", kLabelStyle | SS_OWNERDRAW | SS_NOTIFY, 0,
       Place{0, 0, kWidthTwips / tpx, kHeightTwips / tpy}, ids::kImage12, &Image12},
      {L"STATIC", L"", kLabelStyle, 0, kTitle, ids::kLabel5, &Label5, lk.title.get()},
      {L"STATIC", L"", kLabelStyle, 0, kVersion, ids::kLabel8, &Label8, font},
      {L"BUTTON", L"", kImageStyle, 0, kDonate, ids::kImgDonate, &ImgDonate},
      {L"BUTTON", L"", kImageStyle | WS_VISIBLE, 0, kGraph, ids::kImgGraph, &imgGraph},

      {L"STATIC", L"Path:", kLabelStyle, 0, kFolderLabel, ids::kFolderLabel, nullptr, font},
      {L"EDIT", L"C:\\MetaStock Data\\Samples\\", kEditStyle, 0, kFolder, ids::kText3, &Text3,
       font},
      {L"BUTTON", L"....", WS_CLIPSIBLINGS | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, kBrowse,
       ids::kCommand5, &Command5, font},
      {L"STATIC", L"", kLabelStyle, 0, kStrip, ids::kLabel6, &Label6, font},

      {L"STATIC", L"Sec:", kLabelStyle, 0, kSecLabel, ids::kSecLabel, nullptr, font},
      {L"COMBOBOX", L"", kComboStyle, 0, kSecurity, ids::kCombo1, &Combo1, font},
      {L"STATIC", L"Period", kLabelStyle | SS_RIGHT, 0, kPeriodLabel, ids::kPeriodLabel, nullptr,
       font},
      {L"COMBOBOX", L"", kComboStyle, 0, kPeriod, ids::kCbxPeriod, &cbxPeriod, font},

      {L"STATIC", L"Date:", kLabelStyle, 0, kDateLabel, ids::kDateLabel, nullptr, font},
      {DATETIMEPICK_CLASSW, L"", WS_CLIPSIBLINGS | WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 0,
       kDate, ids::kDTPicker1, &DTPicker1, font},
      {L"BUTTON", L"", kImageStyle | WS_VISIBLE | WS_TABSTOP, 0, kStart, ids::kImage3, &Image3},

      {L"STATIC", L"Portfolio", kLabelStyle, 0, Place{kLabelA, kRow1 + 2, 70, 14},
       ids::kPortfolioLabel, nullptr, font},
      {L"EDIT", L"", kEditStyle | ES_RIGHT, 0, Place{kBoxA, kRow1, kBoxW + 2, kRowH},
       ids::kTxtInitPorfolio, &txtInitPorfolio, font},
      {L"STATIC", L"Initial Margin:", kLabelStyle, 0, Place{kLabelB, kRow1 + 2, 68, 14},
       ids::kMarginLabel, nullptr, font},
      {L"EDIT", L"", kEditStyle | ES_RIGHT, 0, Place{kBoxB, kRow1, kBoxW, kRowH},
       ids::kTxtContractValue, &txtContractValue, font},
      {L"STATIC", L"Profit/Contract", kLabelStyle, 0, Place{kLabelA, kRow2 + 2, 72, 14},
       ids::kProfitLabel, nullptr, font},
      {L"EDIT", L"", kEditStyle | ES_RIGHT, 0, Place{kBoxA, kRow2, kBoxW, kRowH},
       ids::kTxtProfitperContract, &txtProfitperContract, font},
      {L"STATIC", L"Comm.", kLabelStyle, 0, Place{kLabelB, kRow2 + 2, 68, 14}, ids::kCommLabel,
       nullptr, font},
      {L"EDIT", L"", kEditStyle | ES_RIGHT, 0, Place{kBoxB, kRow2, kBoxW - 12, kRowH},
       ids::kTxtcomm, &txtcomm, font},
      {L"STATIC", L"%", kLabelStyle, 0, Place{kBoxB + kBoxW - 10, kRow2 + 2, 12, 14},
       ids::kLblPercentComm, &lblPercentComm, font},
      {L"STATIC", L"VAT", kLabelStyle, 0, Place{kLabelA, kRow3 + 2, 70, 14}, ids::kVatLabel,
       nullptr, font},
      {L"EDIT", L"7", kEditStyle | ES_RIGHT, 0, Place{kBoxA, kRow3, kBoxW, kRowH}, ids::kTxtVAT,
       &txtVAT, font},
      {L"BUTTON", L"", kImageStyle | WS_VISIBLE, 0, kClose, ids::kImage5, &Image5},

      // Start mode, the trade table's emptying and the spare images: never shown to the user.
      {L"BUTTON", L"Cont.", WS_CLIPSIBLINGS | BS_RADIOBUTTON, 0, kNowhere, ids::kOption1_0,
       &Option1[0]},
      {L"BUTTON", L"Date", WS_CLIPSIBLINGS | BS_RADIOBUTTON, 0, kNowhere, ids::kOption1_1,
       &Option1[1]},
      {L"BUTTON", L"", WS_CLIPSIBLINGS | BS_CHECKBOX, 0, kNowhere, ids::kCheck1, &Check1},
      {L"STATIC", L"", kLabelStyle, 0, kNowhere, ids::kImage1, &Image1},
      {L"STATIC", L"", kLabelStyle, 0, kNowhere, ids::kImage2, &Image2},
      {L"STATIC", L"", kLabelStyle, 0, kNowhere, ids::kImage4, &Image4},
      {L"STATIC", L"", kLabelStyle, 0, kNowhere, ids::kImage6, &Image6},
      {L"STATIC", L"", kLabelStyle, 0, kNowhere, ids::kImage7, &Image7},
  };
  win::CreateControls(hwnd(), controls);
}

void Form1::SetDesignValues() {
  // The money boxes' design figures are written as the user's locale writes numbers: the text
  // "2,000,000" would be read as no number, and "50,000" as fifty, where the decimal separator is
  // a comma.
  const NumberSeparators seps = UserSeparators(program_.platform.locale);
  const std::pair<win::Control*, double> designMoney[] = {{&txtInitPorfolio, 2000000},
                                                          {&txtContractValue, 50000},
                                                          {&txtProfitperContract, 1000},
                                                          {&txtcomm, 1000}};
  for (const auto& [box, figure] : designMoney)
    box->SetText(FormatNumber(figure, MoneyFormat, seps));
  for (const char* code : {"5", "15", "30", "60", "120"}) cbxPeriod.AddItem(code);
  const SYSTEMTIME design = DesignDate();
  ::SendMessageW(DTPicker1.hwnd(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&design));
  ::ShowWindow(lblPercentComm.hwnd(), SW_HIDE);
  ::SendMessageW(Check1.hwnd(), BM_SETCHECK, BST_CHECKED, 0);
}

// The skin lies under every control, the blank strip over the folder box it hides.
void Form1::StackControls() {
  ::SetWindowPos(Image12.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetWindowPos(Label6.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Mouse and key events that the controls do not report to the window.
void Form1::SubclassControls() {
  auto subclass = [this](HWND c) {
    if (c != nullptr)
      ::SetWindowSubclass(c, &Form1::ChildProc, kChildSubclassId,
                          reinterpret_cast<DWORD_PTR>(this));
  };
  subclass(Image12.hwnd());
  subclass(Image3.hwnd());
  subclass(Image5.hwnd());
  subclass(Text3.hwnd());
  subclass(ComboEdit(Combo1.hwnd()));
}

// Their window has no owner: under Wine a topmost tooltip owned by this window keeps the window
// itself from becoming topmost. Being unowned, it is destroyed at WM_DESTROY.
void Form1::AddTooltips() {
  HWND& tips = looks_->tips;
  tips = NewTooltipWindow(nullptr);
  auto tip = [&](HWND control, const char* text) {
    if (control != nullptr) AddTooltip(tips, hwnd(), control, text);
  };
  tip(Text3.hwnd(), "Read Meta Stock Data from which path");
  tip(Command5.hwnd(), "Open Directory");
  tip(Combo1.hwnd(), "Select Symbol to simulate");
  tip(ComboEdit(Combo1.hwnd()), "Select Symbol to simulate");
  tip(DTPicker1.hwnd(), "Select Date");
  tip(Image3.hwnd(), "Start");
  tip(Image5.hwnd(), "Close Program");
  tip(ImgDonate.hwnd(), "Donate...");
}

// ---- Painting ----

void Form1::OnPaint(HDC dc, const RECT&) {
  RECT r{};
  ::GetClientRect(hwnd(), &r);
  DrawBitmap(dc, looks_->skin.get(), r);
}

bool Form1::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const Looks& lk = *looks_;
  if (item.CtlID == ids::kImage12) {
    DrawBitmap(item.hDC, lk.skin.get(), item.rcItem);
    return true;
  }
  HBITMAP face = nullptr;
  const wchar_t* caption = nullptr;
  switch (item.CtlID) {
    case ids::kImage3:
      face = lk.start.get();
      break;
    case ids::kImage5:
      face = lk.close.get();
      caption = L"Close Program";
      break;
    case ids::kImgGraph:
      face = lk.graph.get();
      break;
    case ids::kImgDonate:
      face = lk.donate.get();
      caption = L"Donate...";
      break;
    default:
      return false;
  }
  DrawBitmap(item.hDC, face, item.rcItem);
  if (caption != nullptr) {
    win::SelectedObject font(item.hDC, lk.caption.get());
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, kTitleColour);
    RECT r = item.rcItem;
    ::DrawTextW(item.hDC, caption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (item.itemState & ODS_FOCUS) {
    RECT r = item.rcItem;
    ::InflateRect(&r, -2, -2);
    ::DrawFocusRect(item.hDC, &r);
  }
  return true;
}

LRESULT Form1::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      return TRUE; // the skin covers the whole window
    case WM_DESTROY:
      if (looks_->tips != nullptr) ::DestroyWindow(looks_->tips);
      looks_->tips = nullptr;
      break;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      HWND c = reinterpret_cast<HWND>(lp);
      const int id = ::GetDlgCtrlID(c);
      if (id == ids::kLabel6) return reinterpret_cast<LRESULT>(looks_->panelBrush.get());
      const bool ours = (id >= ids::kFolderLabel && id <= ids::kVatLabel) || id == ids::kLabel5 ||
                        id == ids::kLabel8 || id == ids::kLblPercentComm;
      if (!ours || !looks_->skinBrush) break;
      // The label shows the skin behind it: the skin brush, aligned with the window.
      RECT r{};
      ::GetWindowRect(c, &r);
      ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
      ::SetBrushOrgEx(dc, -r.left, -r.top, nullptr);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, id == ids::kLabel5 ? kTitleColour : kLabelColour);
      return reinterpret_cast<LRESULT>(looks_->skinBrush.get());
    }
    case kImageClickMessage:
      RunImageClick(static_cast<int>(wp));
      return 0;
    default:
      break;
  }
  return Form::HandleMessage(msg, wp, lp);
}

// ---- Messages of the controls ----

bool Form1::OnCommand(int id, int code, HWND) {
  switch (id) {
    case ids::kText3:
      if (code == EN_CHANGE) Text3_Change();
      return true;
    case ids::kCombo1:
      if (code == CBN_SELCHANGE) Combo1_Click();
      return true;
    case ids::kCommand5:
      if (code == BN_CLICKED) Command5_Click();
      return true;
    case ids::kOption1_0:
    case ids::kOption1_1:
      if (code == BN_CLICKED) {
        const int index = id == ids::kOption1_0 ? 0 : 1;
        // One start mode at a time, as option buttons of one group.
        ::SendMessageW(Option1[index].hwnd(), BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageW(Option1[1 - index].hwnd(), BM_SETCHECK, BST_UNCHECKED, 0);
        Option1_Click(index);
      }
      return true;
    case ids::kImage3:
    case ids::kImage5:
    case ids::kImgGraph:
    case ids::kImgDonate:
      // An image button's click runs once the button has let go of the mouse: Start runs the
      // whole replay and Close Program destroys the window, neither of which may happen while
      // the button still holds the mouse capture.
      if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
        ::PostMessageW(hwnd(), kImageClickMessage, static_cast<WPARAM>(id), 0);
      }
      return true;
    default:
      return false;
  }
}

void Form1::RunImageClick(int id) {
  switch (id) {
    case ids::kImage3:
      Image3_Click();
      break;
    case ids::kImage5:
      Image5_Click();
      break;
    case ids::kImgGraph:
      imgGraph_Click();
      break;
    case ids::kImgDonate:
      ImgDonate_Click();
      break;
    default:
      break;
  }
}

bool Form1::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom == ids::kDTPicker1 && header.code == DTN_DATETIMECHANGE) {
    DTPicker1_Change();
    result = 0;
    return true;
  }
  return false;
}

bool Form1::OnMouseDown(win::MouseButton button, int x, int y) {
  Form_MouseDown(MouseButtonCode(button), ShiftState(), x, y);
  return true;
}

LRESULT CALLBACK Form1::ChildProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                  DWORD_PTR data) {
  auto* self = reinterpret_cast<Form1*>(data);
  if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(wnd, &Form1::ChildProc, kChildSubclassId);
  bool handled = false;
  LRESULT result = 0;
  try {
    result = self->OnChildMessage(wnd, msg, wp, lp, handled);
  } catch (const std::exception& e) {
    self->ReportException(&e);
    handled = true;
  } catch (...) {
    self->ReportException(nullptr);
    handled = true;
  }
  return handled ? result : ::DefSubclassProc(wnd, msg, wp, lp);
}

LRESULT Form1::OnChildMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  const bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
  const int button = msg == WM_RBUTTONDOWN ? 2 : msg == WM_MBUTTONDOWN ? 4 : 1;
  if (wnd == Image12.hwnd() && down) {
    handled = true;
    Image12_MouseDown(button, ShiftState(), x, y);
    return 0;
  }
  if ((wnd == Image3.hwnd() || wnd == Image5.hwnd()) &&
      (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK)) {
    const bool start = wnd == Image3.hwnd();
    if (msg == WM_LBUTTONUP) {
      // The pressed look goes first; the button then reports its click.
      start ? Image3_MouseUp(1, ShiftState(), x, y) : Image5_MouseUp(1, ShiftState(), x, y);
      return 0;
    }
    start ? Image3_MouseDown(1, ShiftState(), x, y) : Image5_MouseDown(1, ShiftState(), x, y);
    return 0;
  }
  if (wnd == Text3.hwnd() && msg == WM_CHAR) {
    int key = static_cast<int>(wp);
    Text3_KeyPress(key);
    // Enter has been answered (the list is read again); the box itself would only beep.
    if (key == 0 || key == 13) handled = true;
    return 0;
  }
  if (msg == WM_KEYUP && ::GetParent(wnd) == Combo1.hwnd()) {
    Combo1_KeyUp(static_cast<int>(wp), ShiftState());
    return 0;
  }
  return 0;
}

// ---- What the replay changes ----

void Form1::ShowRunning() {
  Text3.SetEnabled(false);
  Combo1.SetEnabled(false);
  Command5.SetEnabled(false);
  Label6.SetVisible(true);
  Text3.SetVisible(false);
  Command5.SetVisible(false);
}

void Form1::ShowIdle() {
  Option1[0].SetValue(1);
  Text3.SetEnabled(true);
  Combo1.SetEnabled(true);
  Command5.SetEnabled(true);
  Text3.SetVisible(true);
  Command5.SetVisible(true);
  Label6.SetVisible(false);
}

void Form1::ShowReady() {
  CloseDateCalendar();
  for (win::Control* c : {&Text3, &Combo1, &Command5}) c->SetEnabled(true);
  Label6.SetVisible(false);
  Text3.SetVisible(true);
  Command5.SetVisible(true);
  // The failure was told over MetaStock, which may stand above the program's always-on-top
  // windows: the shown ones are put back on top, this one too once it is back.
  KeepOnTop(program_);
  if (!Visible()) {
    Show();
    win::SlideIn(hwnd(), program_.Positions.Top, program_.Positions.Left);
    KeepOnTop(program_);
  }
  ::SetForegroundWindow(hwnd());
}

void Form1::CloseDateCalendar() {
  ::SendMessageW(DTPicker1.hwnd(), DTM_CLOSEMONTHCAL, 0, 0);
  // Where the control does not know that message, its calendar is hidden directly.
  HWND calendar = reinterpret_cast<HWND>(::SendMessageW(DTPicker1.hwnd(), DTM_GETMONTHCAL, 0, 0));
  if (calendar != nullptr && ::IsWindowVisible(calendar)) ::ShowWindow(calendar, SW_HIDE);
}

bool Form1::MoneyBoxesHoldMoney() {
  const NumberSeparators seps = UserSeparators(program_.platform.locale);
  // The commission is a percentage where the orders trade stock, money per contract elsewhere.
  const MoneyBox commission = MarketKindOf(program_.Replay.DataFolder) == MarketKind::Stock
                                  ? kCommissionBox
                                  : kCommissionPerContractBox;
  const std::pair<win::Control*, MoneyBox> boxes[] = {{&txtInitPorfolio, kPortfolioBox},
                                                      {&txtContractValue, kMarginBox},
                                                      {&txtProfitperContract, kPointValueBox},
                                                      {&txtcomm, commission},
                                                      {&txtVAT, kVatBox}};
  for (const auto& [control, box] : boxes) {
    const std::string refusal = MoneyBoxRefusal(box, control->Text(), seps);
    if (refusal.empty()) continue;
    program_.platform.dialogs.ShowMessage(refusal, mb::kOkOnly | mb::kExclamation);
    ::SetFocus(control->hwnd());
    ::SendMessageW(control->hwnd(), EM_SETSEL, 0, -1);
    return false;
  }
  return true;
}

std::string Form1::Caption() {
  const int n = ::GetWindowTextLengthW(hwnd());
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(hwnd(), text.data(), n + 1)));
  return Narrow(text);
}

// ---- Event handlers ----

void Form1::Combo1_Click() {
  // The edit part of the list shows the chosen entry only after this notification.
  const int index = Combo1.ListIndex();
  std::string symbol = index >= 0 ? Combo1.List(index) : Combo1.Text();
  NormalizeSymbol(symbol);
  ReplayState& state = program_.Replay;
  state.Symbol = symbol;
  if (state.PeriodCodes.size() > 1 && index >= 0 &&
      index < static_cast<int>(state.PeriodCodes.size())) {
    cbxPeriod.Clear();
    cbxPeriod.SetText(state.PeriodCodes[static_cast<size_t>(index)]);
  }
}

void Form1::Combo1_KeyUp(int, int) {
  std::string symbol = Combo1.Text();
  NormalizeSymbol(symbol);
  ReplayState& state = program_.Replay;
  state.Symbol = symbol;
  const int count = Combo1.ListCount();
  for (int i = 0; i < count; ++i) {
    if (state.Symbol == Combo1.List(i) && state.PeriodCodes.size() > 1 &&
        i < static_cast<int>(state.PeriodCodes.size())) {
      cbxPeriod.Clear();
      state.SymbolInterval = state.PeriodCodes[static_cast<size_t>(i)];
      cbxPeriod.SetText(state.SymbolInterval);
    }
  }
}

void Form1::Text3_Change() {
  ReplayState& state = program_.Replay;
  state.DataFolder = Text3.Text();
  SaveProgramSetting(program_.platform.settings, setting::kLastPath, state.DataFolder);
  lblPercentComm.SetVisible(false);
  const NumberSeparators seps = UserSeparators(program_.platform.locale);
  for (const MarketPresetTexts& preset : MarketPresetsFor(state.DataFolder, seps)) {
    txtContractValue.SetText(preset.contractValue);
    program_.forms.Get<Form3>().txtContractVol.SetText(preset.contractVol);
    txtProfitperContract.SetText(preset.profitPerContract);
    txtcomm.SetText(preset.comm);
    if (preset.showPercent) lblPercentComm.SetVisible(true);
  }
  // A money box that holds no number leaves its figure of the position book as it was.
  const std::string contractValue = txtContractValue.Text();
  if (IsNumber(contractValue, seps)) {
    program_.Book.ContractValue = StoreFloat(ParseNumber(contractValue, seps));
  }
  const std::string pointValue = txtProfitperContract.Text();
  if (IsNumber(pointValue, seps)) {
    program_.Book.PointValue = StoreFloat(ParseNumber(pointValue, seps));
  }
}

void Form1::Text3_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) {
    ReplayData d = Data();
    ListSecurities(d);
  }
}

void Form1::Command5_Click() {
  const std::string folder =
      BrowseForFolder(program_.platform.dialogs, hwnd(), kSelectFolderPrompt);
  if (folder.empty()) return;
  Text3.SetText(folder);
  program_.Replay.DataFolder = Text3.Text();
  SaveProgramSetting(program_.platform.settings, setting::kLastPath, Text3.Text());
  ReplayData d = Data();
  ListSecurities(d);
}

void Form1::Option1_Click(int Index) { DTPicker1.SetEnabled(Index != 0); }

void Form1::DTPicker1_Change() { Option1[1].SetValue(1); }

void Form1::Image3_Click() {
  // A Start (or the panel's Play) clicked while this start's slides run is not made a second time.
  if (program_.Replay.Preparing) return;
  CloseDateCalendar();
  // Nothing changes before the fields are known to make a start.
  if (!MoneyBoxesHoldMoney() || !CheckFreshStart(*this)) return;
  program_.forms.Get<Form3>().TakeMoneyFields();
  if (!SlideToTheNavigationPanel()) return;
  program_.forms.Get<Form3>().Show();
  StartSimulation(*this);
}

// The slides let window messages run. Meanwhile the start counts as preparing, so that neither a
// second Start nor the panel's Play starts a replay inside this one. Close Program ends the start
// where it stands; a close of the panel (Close & Return, Alt+F4, WM_CLOSE) has brought this
// window back and calls the start off. Either way nothing is typed, written or fed, no panel is
// touched again, and the places stay as stored before the slides, not where the close caught
// the windows on their way.
bool Form1::SlideToTheNavigationPanel() {
  struct Sliding {
    bool& preparing;
    explicit Sliding(bool& p) : preparing(p) { preparing = true; }
    ~Sliding() { preparing = false; }
  } sliding(program_.Replay.Preparing);
  SettingsStore& settings = program_.platform.settings;
  const std::string top = std::to_string(Top());
  const std::string left = std::to_string(Left());
  SaveProgramSetting(settings, setting::kTop, top);
  SaveProgramSetting(settings, setting::kLeft, left);
  const std::string navTop = GetProgramSetting(settings, setting::kNavTop, kDefaultPosition);
  const std::string navLeft = GetProgramSetting(settings, setting::kNavLeft, kDefaultPosition);
  Form2& nav = program_.forms.Get<Form2>();
  auto calledOff = [&] {
    if (closing_) {
      SaveProgramSetting(settings, setting::kTop, top);
      SaveProgramSetting(settings, setting::kLeft, left);
      return true;
    }
    if (program_.forms.IfLoaded<Form2>() == &nav) return false;
    SaveProgramSetting(settings, setting::kNavTop, navTop);
    SaveProgramSetting(settings, setting::kNavLeft, navLeft);
    return true;
  };
  win::SlideOut(hwnd(), top, left);
  if (calledOff()) return false;
  Hide();
  nav.Show();
  win::SlideIn(nav.hwnd(), program_.Positions.NavTop, program_.Positions.NavLeft);
  return !calledOff();
}

void Form1::Image5_Click() {
  // A close that arrives while the shut-down runs (its message boxes dispatch messages) must not
  // end the program a second time.
  if (closing_) return;
  closing_ = true;
  program_.forms.Unload<Form1>();
  if (EndProgram) EndProgram();
}

bool Form1::OnClose() {
  // Without a caption the window has no close box, but Alt+F4 and other programs still close it;
  // a close that only unloaded it would leave the program running with no window to end it.
  Image5_Click();
  return false;
}

void Form1::imgGraph_Click() {
  FrmResult& results = program_.forms.Get<FrmResult>();
  results.Show();
  ::SetForegroundWindow(results.hwnd());
}

void Form1::ImgDonate_Click() {
  ::ShellExecuteW(hwnd(), L"open", Widen(kDonationPage).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Form1::Form_MouseDown(int, int, int, int) { win::DragWindow(hwnd()); }
void Form1::Image12_MouseDown(int, int, int, int) { win::DragWindow(hwnd()); }
void Form1::Image3_MouseDown(int, int, int, int) { win::PressImage(Image3.hwnd()); }
void Form1::Image3_MouseUp(int, int, int, int) { win::ReleaseImage(Image3.hwnd()); }
void Form1::Image5_MouseDown(int, int, int, int) { win::PressImage(Image5.hwnd()); }
void Form1::Image5_MouseUp(int, int, int, int) { win::ReleaseImage(Image5.hwnd()); }

} // namespace ml
