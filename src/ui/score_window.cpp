/*
 * Builds and runs the borderless score window. CreateHidden makes the 666 x 605 popup, loads the
 * skin and close pictures and lays out the controls, and Form_Load then fills the score box from
 * the book's equity. Pressing Send builds a score URL from the server base held in the settings,
 * the typed name, the score text and the replay's symbol and dates, and passes it to Inet1, whose
 * default, WinInetGet, does a blocking HTTP GET. HandleMessage paints the skin as the window's
 * ground and gives labels white text over the skin behind them; where a picture did not load, the
 * panel colour is used instead.
 */
#include "ui/score_window.h"

#include <wininet.h>

#include "common/conversions.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/handles.h"
#include "desktop/window_looks.h"
#include "results/score_url.h"
#include "ui/program.h"
#include "ui/skin_ids.h"
#include "ui/tooltips.h"

namespace ml {

namespace ids = score_window_ids;

namespace {

using Place = win::ControlPlace;

// The ground colour used when a picture did not load: the erased ground without a skin, and the
// close button's face without its picture.
constexpr COLORREF kPanel = RGB(24, 40, 88);

// Loads a bitmap resource of this executable as a DIB section; when the load fails, the Bitmap
// holds null, which callers test with if (skin_) and if (closePicture_).
win::Bitmap LoadPicture(int id) {
  return win::Bitmap(static_cast<HBITMAP>(::LoadImageW(
      ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

// Copies the picture's top-left width x height pixels to (x, y) without scaling, by selecting it
// into a memory DC compatible with dc.
void DrawPicture(HDC dc, HBITMAP picture, int x, int y, int width, int height) {
  win::DeviceContext mem = win::DeviceContext::CompatibleWith(dc);
  win::SelectedObject keep(mem.get(), picture);
  ::BitBlt(dc, x, y, width, height, mem.get(), 0, 0, SRCCOPY);
}

// Closes a WinINet handle on every path.
struct InetHandle {
  // Null when the open call failed, in which case the destructor closes nothing.
  HINTERNET h;
  ~InetHandle() {
    if (h != nullptr) ::InternetCloseHandle(h);
  }
};

} // namespace

// Opens a session, then the URL, then appends the body 4 KB at a time until a read fails or
// returns zero bytes. The request is declared after the session, so it closes first, on return or
// on throw alike.
std::string WinInetGet(const std::string& url) {
  InetHandle session{
      ::InternetOpenW(L"Marketloom", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)};
  if (session.h == nullptr) err::ThrowNetworkUnavailable();
  // The request blocks the window; it must not do so for long.
  DWORD timeout = 10000;
  ::InternetSetOptionW(session.h, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout));
  ::InternetSetOptionW(session.h, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
  ::InternetSetOptionW(session.h, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof(timeout));
  // RELOAD fetches from the server instead of the cache, and NO_CACHE_WRITE keeps the reply out of
  // it, so each send reaches the server; NO_UI keeps WinINet from showing its own dialogs.
  InetHandle request{::InternetOpenUrlW(
      session.h, Widen(url).c_str(), nullptr, 0,
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI, 0)};
  // A failed open is reported as an unreachable server, and the session handle closes as the throw
  // unwinds.
  if (request.h == nullptr) {
    err::ThrowServerUnreachable();
  }
  std::string body;
  char buf[4096];
  DWORD got = 0;
  while (::InternetReadFile(request.h, buf, sizeof(buf), &got) && got > 0) body.append(buf, got);
  return body;
}

frmScore::frmScore(Program& program) : Form(program.platform.dialogs), program_(program) {}
frmScore::~frmScore() = default;

void frmScore::CreateHidden() {
  const int w = 666, h = 605;
  // The popup's 666 x 605 matches the skin picture, so one BitBlt covers the client area; WS_POPUP
  // leaves it with no caption.
  Create(0, L"URL Management", WS_POPUP, 100, 60, w, h);
  panelBrush_.reset(::CreateSolidBrush(kPanel));
  skin_ = LoadPicture(IDB_SCORE_SKIN);
  closePicture_ = LoadPicture(IDB_SCORE_CLOSE);
  // This pattern brush lets labels paint the piece of skin behind them in HandleMessage; it stays
  // empty when the skin is missing.
  if (skin_) skinBrush_.reset(::CreatePatternBrush(skin_.get()));
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  const DWORD shown = WS_VISIBLE;
  // Image5 sits 16 pixels in from the right edge, and the two grey bars are 4 pixels wide along
  // the bottom and right edges.
  const win::ControlSpec controls[] = {
      {L"STATIC", L"", shown | SS_ETCHEDFRAME, 0, Place{8, 8, 48, 48}, ids::kImage1, &Image1, font},
      {L"BUTTON", L"", shown | BS_OWNERDRAW, 0, Place{w - 76 - 16, 10, 76, 13}, ids::kImage5,
       &Image5, font},
      {L"BUTTON", L"Top 10 score", shown | BS_GROUPBOX, 0, Place{40, 80, 360, 440}, ids::kFrame2,
       &Frame2, font},
      {L"LISTBOX", L"", shown | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE,
       Place{52, 104, 336, 402}, ids::kList1, &List1, font},
      {L"STATIC", L"Last Score", shown | SS_LEFT, 0, Place{430, 100, 180, 18}, ids::kLabel3,
       &Label3, font},
      {L"EDIT", L"", shown | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE,
       Place{430, 120, 180, 22}, ids::kTxtScore, &txtScore, font},
      {L"STATIC", L"Your Name", shown | SS_LEFT, 0, Place{430, 160, 180, 18}, ids::kLabel4, &Label4,
       font},
      {L"EDIT", L"", shown | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
       Place{430, 180, 180, 22}, ids::kTxtName, &txtName, font},
      {L"BUTTON", L"&Send Score", shown | BS_PUSHBUTTON | WS_TABSTOP, 0, Place{430, 220, 100, 28},
       ids::kBtnSend, &btnSend, font},
      {L"STATIC", L"", shown | SS_GRAYRECT, 0, Place{0, h - 4, w, 4}, ids::kLabel1, &Label1, font},
      {L"STATIC", L"", shown | SS_GRAYRECT, 0, Place{w - 4, 0, 4, h}, ids::kLabel2, &Label2, font},
  };
  win::CreateControls(hwnd(), controls);
  HWND tips = nullptr;
  AddTooltip(tips, hwnd(), Image5.hwnd(), "Close Program");
}

void frmScore::Form_Load() {
  // Uses the user's locale separators; an equity of 1234567.0f shows as "1234567".
  txtScore.SetText(FloatText(program_.Book.Equity, UserSeparators(program_.platform.locale)));
}

void frmScore::btnSend_Click() {
  const ReplayState& r = program_.Replay;
  // Nothing is sent unless ShouldSendScore accepts both date texts.
  if (!ShouldSendScore(r.StartDateText, r.CurrentDateText)) return;
  try {
    // Read on each press, so a changed setting applies to the next send; kDefaultScoreServer is
    // used when the setting is absent.
    const std::string base = program_.platform.settings.GetSetting(
        kSettingsApp, kSettingsSection, kScoreServerKey, kDefaultScoreServer);
    // The score sent is the text in the box, not the equity number.
    Inet1(ScoreUrl(base, txtName.Text(), txtScore.Text(), r.Symbol, r.StartDateText,
                   r.CurrentDateText));
  } catch (const std::exception&) {
    // The score service's outcome is not shown: no network, no server, an error reply alike.
  }
}

void frmScore::Image5_Click() {
  if (requestUnload) requestUnload();
}

bool frmScore::OnCommand(int id, int code, HWND) {
  // Only clicks are handled; false reports the command as not handled here.
  if (code != BN_CLICKED) return false;
  if (id == ids::kBtnSend) {
    btnSend_Click();
    return true;
  }
  if (id == ids::kImage5) {
    Image5_Click();
    return true;
  }
  return false;
}

bool frmScore::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID != ids::kImage5) return false;
  const RECT& r = item.rcItem;
  if (closePicture_) {
    // The item rectangle and the close picture are both 76 x 13, so the picture is drawn whole and
    // unscaled.
    DrawPicture(item.hDC, closePicture_.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
  } else {
    ::FillRect(item.hDC, &r, panelBrush_.get());
  }
  return true;
}

LRESULT frmScore::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT rc{};
    ::GetClientRect(hwnd(), &rc);
    HDC dc = reinterpret_cast<HDC>(wp);
    if (skin_) {
      DrawPicture(dc, skin_.get(), 0, 0, rc.right, rc.bottom);
    } else {
      ::FillRect(dc, &rc, panelBrush_.get());
    }
    // Nonzero tells Windows the ground is already painted.
    return 1;
  }
  if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lp));
    // The read-only edit colours itself through WM_CTLCOLORSTATIC, so it and the grey bars keep
    // the base colouring.
    if (id == ids::kTxtScore || id == ids::kLabel1 || id == ids::kLabel2) {
      return Form::HandleMessage(msg, wp, lp); // the read-only score box and the grey bars
    }
    HDC dc = reinterpret_cast<HDC>(wp);
    ::SetTextColor(dc, RGB(255, 255, 255));
    if (!skinBrush_) {
      ::SetBkColor(dc, kPanel);
      return reinterpret_cast<LRESULT>(panelBrush_.get());
    }
    // With a skin, labels and the group box show the skin under them instead of a flat colour.
    return win::SkinBehind(dc, hwnd(), reinterpret_cast<HWND>(lp), skinBrush_.get());
  }
  return Form::HandleMessage(msg, wp, lp);
}

} // namespace ml
