#pragma once
// The setup window (Form1): the data folder, the security and its period code, the start date and
// the money parameters of the simulated account; Start hands over to the navigation and trading
// panels, Close Program ends the program. Its load step is the start-up of the whole program and
// its unload step the shut-down (setup/startup.h). Borderless and skinned, 4,290 by 2,865 twips.
//
// The window is also what the bar data and the order rules read and write on it: Data() bundles
// the shared records with its security list, period box, start date and folder box, and it
// answers the commission and VAT rates itself (SetupRatesView) and what the replay asks of it
// (SetupWindowView).
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "bardata/replay_data.h"
#include "desktop/controls.h"
#include "desktop/form.h"
#include "desktop/win.h"
#include "replay/replay_views.h"
#include "trading/order_views.h"

namespace ml {

class Program;

// Control IDs of the setup window.
namespace setup_window_ids {
inline constexpr int kText3 = 101;
inline constexpr int kCommand5 = 102;
inline constexpr int kCombo1 = 103;
inline constexpr int kCbxPeriod = 104;
inline constexpr int kDTPicker1 = 105;
inline constexpr int kTxtInitPorfolio = 106;
inline constexpr int kTxtContractValue = 107;
inline constexpr int kTxtProfitperContract = 108;
inline constexpr int kTxtcomm = 109;
inline constexpr int kLblPercentComm = 110;
inline constexpr int kTxtVAT = 111;
inline constexpr int kOption1_0 = 112; // Option1(0) "Cont."
inline constexpr int kOption1_1 = 113; // Option1(1) "Date"
inline constexpr int kCheck1 = 114;
inline constexpr int kLabel6 = 115;
inline constexpr int kLabel5 = 116;
inline constexpr int kLabel8 = 117;
inline constexpr int kImage3 = 118; // Start
inline constexpr int kImage5 = 119; // Close Program
inline constexpr int kImgGraph = 120;
inline constexpr int kImgDonate = 121;
inline constexpr int kImage12 = 122; // background
inline constexpr int kImage1 = 123;
inline constexpr int kImage2 = 124;
inline constexpr int kImage4 = 125;
inline constexpr int kImage6 = 126;
inline constexpr int kImage7 = 127;
// Static labels without a name of their own.
inline constexpr int kFolderLabel = 150;
inline constexpr int kSecLabel = 151;
inline constexpr int kPeriodLabel = 152;
inline constexpr int kDateLabel = 153;
inline constexpr int kPortfolioLabel = 154;
inline constexpr int kMarginLabel = 155;
inline constexpr int kProfitLabel = 156;
inline constexpr int kCommLabel = 157;
inline constexpr int kVatLabel = 158;
} // namespace setup_window_ids

class Form1 : public win::Form, public SetupRatesView, public SetupWindowView {
 public:
  // The client area in twips.
  static constexpr int kWidthTwips = 4290;
  static constexpr int kHeightTwips = 2865;

  explicit Form1(Program& program);
  ~Form1() override;
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  std::string Name() const override { return "Form1"; }

  // Controls.
  win::Control Text3;     // data folder
  win::Control Command5;  // browse
  win::Control Combo1;    // security list
  win::Control cbxPeriod; // period code in force
  win::Control DTPicker1; // start date (the platform's date picker)
  win::Control txtInitPorfolio;
  win::Control txtContractValue;
  win::Control txtProfitperContract;
  win::Control txtcomm;
  win::Control lblPercentComm;
  win::Control txtVAT;
  std::array<win::Control, 2> Option1; // start mode: 0 "Cont.", 1 "Date"; never shown
  win::Control Check1;                 // empty the trade table at each start; never shown
  win::Control Label6;                 // strip over the data folder box during a replay
  win::Control Label5;                 // title
  win::Control Label8;                 // version
  win::Control Image3;                 // Start
  win::Control Image5;                 // Close Program
  win::Control imgGraph;               // results window
  win::Control ImgDonate;              // donation page
  win::Control Image12;                // background image, drag handle
  win::Control Image1, Image2, Image4, Image6, Image7; // spare images, hidden at start-up

  // The date picker's value (date and time of day), and its replacement by code, which, as with
  // the platform's picker, does not count as the user's change (DTPicker1_Change does not run).
  SYSTEMTIME DTPicker1Value() const;
  void SetDTPicker1Value(const SYSTEMTIME& value);

  // The shared records with this window's views, for the bar data operations.
  ReplayData Data();

  // SetupRatesView.
  std::string CommissionRateText() override { return txtcomm.Text(); }
  std::string VatRateText() override { return txtVAT.Text(); }

  // SetupWindowView: what the replay reads and changes on this window.
  bool EmptyTradeTableTicked() override { return Check1.Value() == 1; }
  std::string SymbolText() override { return Combo1.Text(); }
  void ShowRunning() override;
  void ShowIdle() override;
  void ShowReady() override;
  std::string Caption() override;

  // Closes the start date's drop-down calendar when it is open.
  void CloseDateCalendar();

  // Load and unload steps: the start-up and the shut-down.
  void Form_Load() override;
  void Form_Unload() override;

  // Event handlers.
  void Combo1_Click();
  void Combo1_KeyUp(int KeyCode, int Shift);
  void Text3_Change();
  void Text3_KeyPress(int& KeyAscii);
  void Command5_Click();
  void Option1_Click(int Index);
  void DTPicker1_Change();
  // Start: once the fields make a start, this window slides away, the navigation panel slides in
  // and the replay starts fresh; a close of the panel while it slides in, or Close Program while
  // this window slides away, calls the start off.
  void Image3_Click();
  void Image5_Click();
  void imgGraph_Click();
  void ImgDonate_Click();
  void Form_MouseDown(int Button, int Shift, int X, int Y);
  void Image12_MouseDown(int Button, int Shift, int X, int Y);
  void Image3_MouseDown(int Button, int Shift, int X, int Y);
  void Image3_MouseUp(int Button, int Shift, int X, int Y);
  void Image5_MouseDown(int Button, int Shift, int X, int Y);
  void Image5_MouseUp(int Button, int Shift, int X, int Y);

  // The address that ImgDonate opens.
  static constexpr const char* kDonationPage = "https://example.org/marketloom/donate";

  Program& program() { return program_; }

  // After the load step: shows the window and slides it in from the bottom of the screen to its
  // start-up place (WindowPositions.Top, .Left).
  void ShowAndSlideIn();

  // Ends the program after Close Program has unloaded this window; by default posts the quit
  // message to the message loop. Any close of the window (Alt+F4, WM_CLOSE) is Close Program, and
  // the shut-down and this end run once, however many closes arrive.
  std::function<void()> EndProgram;

 protected:
  void CreateHidden() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  bool OnMouseDown(win::MouseButton button, int x, int y) override;
  void OnPaint(HDC dc, const RECT& dirty) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnClose() override;

 private:
  class Views;
  struct Looks;
  static LRESULT CALLBACK ChildProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                    DWORD_PTR data);
  LRESULT OnChildMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled);
  // The window's creation in its steps: the window and its looks, the controls from their table,
  // their design values, their stacking, the controls whose mouse and key events the window
  // takes, and the tooltips.
  void CreateSkinnedWindow();
  void CreateFormControls();
  void SetDesignValues();
  void StackControls();
  void SubclassControls();
  void AddTooltips();
  // The load step's steps, in the order of the start-up: looks, stored symbol and refresh, the
  // windows' places, the start date, the design choices of the lists, the delay, the data folder
  // and its securities, the start mode and the money boxes, the working folder and the database.
  void LoadLooks();
  void LoadSymbolAndRefresh();
  void PlaceWindows();
  void LoadStartDate();
  void LoadDesignChoices();
  void LoadDelay();
  void LoadDataFolder();
  void LoadStartMode();
  void OpenWorkFolderAndDatabase();
  void RunImageClick(int id);
  // Start's checks of the money boxes: the first box that holds no money, or a commission or VAT
  // that the orders cannot read (MoneyBoxRefusal), is told to the user and gets the focus, and the
  // result is false.
  bool MoneyBoxesHoldMoney();
  // Start's slides: this window away, the navigation panel in; false when a close during them
  // called the start off.
  bool SlideToTheNavigationPanel();

  Program& program_;
  std::unique_ptr<Views> views_;
  std::unique_ptr<Looks> looks_;
  bool closing_ = false; // Close Program has begun
};

} // namespace ml
