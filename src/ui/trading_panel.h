#pragma once
// The trading panel (Form3): the small skinned window through which the user trades during a
// replay. It docks under the navigation panel, holds the four order buttons, the order volume box,
// the delay list, an opacity slider, the "Big Number" box that shows the three large number
// windows, a button that opens the results window and Close & Return. Its two text lines show the
// open positions and the money. Its load step sets up the money side of the position book from the
// setup window's boxes.
#include <cstdint>
#include <string>

#include "desktop/controls.h"
#include "desktop/form.h"
#include "desktop/handles.h"
#include "desktop/skinned_panel.h"
#include "trading/order_views.h"
#include "ui/skin_ids.h"

namespace ml {

class Program;
class OrderRules;

// Control IDs of the trading panel.
namespace trading_panel_ids {
inline constexpr int kImage1 = 301;
inline constexpr int kLabel6 = 302;
inline constexpr int kLblinfo = 303;
inline constexpr int kLabel1 = 304;
inline constexpr int kLabel2 = 305;
inline constexpr int kImgLong = 306;
inline constexpr int kImgOffsetLong = 307;
inline constexpr int kImgShort = 308;
inline constexpr int kImgOffsetShort = 309;
inline constexpr int kTxtContractVol = 310;
inline constexpr int kLabel4 = 311;
inline constexpr int kCombo2 = 312;
inline constexpr int kLabel3 = 313;
inline constexpr int kHScrollx = 314;
inline constexpr int kChkShowBigform = 315;
inline constexpr int kLabel5 = 316;
inline constexpr int kImgGraph = 317;
inline constexpr int kImage5 = 318;
} // namespace trading_panel_ids

// Resource ID of the panel's skin bitmap (resources/trading/form3_skin.bmp).
inline constexpr int kForm3SkinBitmap = IDB_FORM3_SKIN;

// The panel's size, and the gap between the navigation panel's bottom edge and the panel docked
// under it, in twips.
inline constexpr int kForm3WidthTwips = 4260;
inline constexpr int kForm3HeightTwips = 2115;
inline constexpr int kForm3DockGapTwips = 100;

// The per-user setting that keeps the panel's opacity between runs.
inline constexpr const char* kPortfolioTransparentKey = "PorfolioTransparent";

class Form3 : public win::Form, public TradingPanelView {
 public:
  explicit Form3(Program& program);
  ~Form3() override;
  std::string Name() const override { return "Form3"; }

  // The opacity of the panel (0 to 255), kept in the setting "PorfolioTransparent".
  int16_t iTransparent = 250;

  win::Control Image1;         // the skin; a mouse button down on it drags the panel
  win::Control Label6;         // position line
  win::Control lblinfo;        // info line: money in use, equity, refusals
  win::Control Label1;         // " Long"
  win::Control Label2;         // " Short"
  win::Control imgLong;        // order buttons
  win::Control imgOffsetLong;  //
  win::Control ImgShort;       //
  win::Control ImgOffsetShort; //
  win::Control txtContractVol; // order volume, "1" when created
  win::Control Label4;         // "Vol/Contract"
  win::Control Combo2;         // delay between fed bars in seconds: "0", "3", "5", "10"
  win::Control Label3;         // "Refresh"
  win::Control HScrollx;       // opacity, 5 to 250
  win::Control chkShowBigform; // shows or closes the large number windows
  win::Control Label5;         // "Big Number"
  win::Control imgGraph;       // opens the results window
  win::Control Image5;         // Close & Return

  // Load step: position book from the setup window's boxes, always on top, rounded shape,
  // opacity from the setting, docking under the navigation panel's saved position, first texts.
  void Form_Load() override;
  // The money side of the position book from the setup window's money boxes as they stand:
  // margin, point value, portfolio and equity, commission (rounded to a whole number, halves to
  // even); nothing in use and no position open. The load step's first step, and every Start's.
  void TakeMoneyFields();
  // Saves the opacity.
  void Form_Unload() override;

  // A mouse button down on the body or on the skin drags the panel.
  void Form_MouseDown();
  void Image1_MouseDown();

  // The delay list: BarDelay = the list's text in whole seconds x 1000, for 0 to 32 seconds; any
  // other text keeps the delay and is told to the user (an empty text is not).
  void Combo2_DblClick();
  void Combo2_KeyUp();

  // The opacity slider: iTransparent = its value, applied at once.
  void HScrollx_Change();
  void HScrollx_Scroll();

  // Checked: shows the date, equity and price windows (in that order); else closes them.
  void chkShowBigform_Click();
  // Shows the results window.
  void imgGraph_Click();
  // Close & Return: slides the panel out, closes it and closes the equity window. Any close of the
  // panel (Alt+F4, WM_CLOSE) is Close & Return, run once however many closes arrive.
  void Image5_Click();
  // Leaving the volume box: its text in MoneyFormat when it is a number, else unchanged.
  void txtContractVol_Validate();

  // The four orders.
  void imgLong_Click();
  void imgOffsetLong_Click();
  void ImgShort_Click();
  void ImgOffsetShort_Click();

  // TradingPanelView.
  std::string VolumeText() override;
  void SetInfoText(const std::string& text) override;
  void ShowPosition(const std::string& action) override;

  // The tooltip of one of the panel's controls as it is drawn ("" for a control without one).
  std::string ToolTipText(const win::Control& control) const;
  // The tooltip drawn with the mouse at point of window (client coordinates; the window under the
  // mouse: a control, or the delay list's edit field), "" where none shows.
  std::string ToolTipTextAt(HWND window, POINT point) const;

 protected:
  void CreateHidden() override;
  const wchar_t* ClassName() const override { return L"MarketloomForm3"; }
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  bool OnMouseDown(win::MouseButton button, int x, int y) override;
  bool OnClose() override;

 private:
  // The steps of CreateHidden: the borderless window with its skin and fonts; its controls, the
  // skin under the others; the delay list's entries and the opacity slider; the subclasses that
  // watch the controls; the tooltips.
  void CreateSkinnedWindow();
  void CreatePanelControls();
  void PrepareDelayAndOpacity();
  void SubclassControls();
  void AddTooltips();
  static LRESULT CALLBACK ChildProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                    DWORD_PTR data);
  void Order(void (OrderRules::*operation)());
  void StoreDelay();
  void FitLineFont(HWND line);

  Program& program_;
  // The text lines' condensed faces, for a text too wide for labelFont_.
  win::SkinnedPanel looks_{L"Arial Narrow", L"Liberation Sans Narrow", L"DejaVu Sans Condensed"};
  win::Font labelFont_;
  win::Font buttonFont_;
  HWND comboEdit_ = nullptr;
  HWND tips_ = nullptr;       // owned by the panel's window
  std::string toldDelayText_; // the delay text last told to be no delay
  HWND focusBeforeClick_ = nullptr;
  bool closing_ = false; // Close & Return has begun
};

} // namespace ml
