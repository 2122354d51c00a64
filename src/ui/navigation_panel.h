#pragma once
// The navigation panel (Form2): the small window that controls a running replay (Play, Pause, one
// bar and thirty bars forward and back), its opacity slider, the chart count of the chart refresh,
// the status line, and Close & Return, which closes both replay panels and brings the setup window
// back. Borderless, rounded, always on top, skinned and partly transparent.
#include <cstdint>
#include <memory>
#include <string>

#include "desktop/controls.h"
#include "desktop/form.h"
#include "setup/startup.h"
#include "trading/order_views.h"

namespace ml {

class Program;

// Control IDs of the navigation panel.
namespace navigation_panel_ids {
inline constexpr int kImage8 = 201;   // background skin
inline constexpr int kHScrollx = 202; // opacity slider
inline constexpr int kTxtRefresh = 203;
inline constexpr int kLabel6 = 204; // status line
inline constexpr int kImage5 = 205; // Close & Return
inline constexpr int kImage6 = 206; // First
inline constexpr int kImage2 = 207; // Previous
inline constexpr int kImage3 = 208; // Play
inline constexpr int kImage4 = 209; // Pause
inline constexpr int kImage1 = 210; // Next
inline constexpr int kImage7 = 211; // Last
} // namespace navigation_panel_ids

// The settings key of the panel's opacity and its default.
inline constexpr const char* kNavOpacityKey = "ControlPannelTransparent";
inline constexpr int16_t kDefaultNavOpacity = 250;

class Form2 : public win::Form, public StatusLine {
 public:
  explicit Form2(Program& program);
  ~Form2() override;
  std::string Name() const override { return "Form2"; }

  win::Control Image8;     // background skin; a press drags the panel
  win::Control HScrollx;   // opacity slider, 5 to 250
  win::Control txtRefresh; // chart count of the chart refresh
  win::Control Label6;     // status line
  win::Control Image5;     // Close & Return
  win::Control Image6;     // First: thirty bars back
  win::Control Image2;     // Previous: one bar back
  win::Control Image3;     // Play
  win::Control Image4;     // Pause
  win::Control Image1;     // Next: one bar forward
  win::Control Image7;     // Last: thirty bars forward

  // The panel's opacity, 0 to 255; saved under "ControlPannelTransparent" at unload.
  int16_t iTransparent = kDefaultNavOpacity;

  // Puts the program's shown windows on top once more in a moment: the charting application
  // answers its activation in its own time, and may stand above them again by then.
  void RaiseAgainSoon();

  // Makes the panel topmost, rounds and skins it, restores its opacity and places it: at the
  // saved "NavTop"/"NavLeft", or, the first time, near the bottom left of the screen (saved).
  // A saved place from which the panel, or the trading panel docked under it, would reach beyond
  // the work area of its monitor is moved onto it (WindowPositions takes that place; the
  // settings keep theirs).
  void Form_Load() override;
  // Moves the panel to (left, top), twips, or as near it as keeps the panel and the trading panel
  // docked under it wholly on the work area of their monitor; the place taken.
  TwipsPlace MoveOntoWorkArea(int left, int top);
  // Saves iTransparent.
  void Form_Unload() override;
  // A press of any mouse button on the panel or its background drags the panel.
  void Form_MouseDown(int button, int shift, float x, float y);
  void Image8_MouseDown(int button, int shift, float x, float y);
  // iTransparent := the slider's value, applied at once.
  void HScrollx_Change();
  void HScrollx_Scroll();
  void Image1_Click(); // Next
  void Image2_Click(); // Previous
  void Image3_Click(); // Play: a continued start
  void Image4_Click(); // Pause
  // Close & Return: pauses a running replay, saves the panel's place, slides it away, closes both
  // panels and slides the setup window back in. Any close of the panel (Alt+F4, WM_CLOSE) is
  // Close & Return, run once however many closes arrive.
  void Image5_Click();
  void Image6_Click(); // First, then a wait of 5 ms
  void Image7_Click(); // Last, then a wait of 5 ms

  // The status line (Label6): text, or "Loading... Please wait." for an empty text.
  void ShowStatus(const std::string& text) override;

  // The tooltip of one of the image buttons as it is drawn ("" for another control).
  std::string ToolTipText(const win::Control& control) const;

  Program& program() { return program_; }

 protected:
  void CreateHidden() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  bool OnMouseDown(win::MouseButton button, int x, int y) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnClose() override;

 private:
  void CreateToolTips();
  void FitStatusFont(const std::string& text);
  static LRESULT CALLBACK StatusLineProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                         DWORD_PTR data);

  struct Impl;
  Program& program_;
  std::unique_ptr<Impl> impl_;
  bool closing_ = false; // Close & Return has begun
};

} // namespace ml
