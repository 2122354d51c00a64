#pragma once
// The splash window (frmSplash): the splash picture (521 by 327 pixels) in a window without title
// bar or frame, cut to the picture's outline by the region of resource 101 (type "CUSTOM"), that
// unloads itself five seconds after its load step or at once on a double-click. Nothing in the
// program shows it.
#include <string>

#include "desktop/controls.h"
#include "desktop/form.h"
#include "desktop/handles.h"
#include "desktop/win.h"

namespace ml {

class Program;

// Control ID of the splash window.
namespace splash_window_ids {
inline constexpr int kLblTickerTape = 201;
} // namespace splash_window_ids

class frmSplash : public win::Form {
 public:
  static constexpr UINT_PTR kTmrProgressId = 1; // 150 ms, never enabled
  static constexpr UINT_PTR kTmrUnloadId = 2;   // 5,000 ms, enabled by the load step
  static constexpr UINT kTmrProgressInterval = 150;
  static constexpr UINT kTmrUnloadInterval = 5000;
  static constexpr int kWidthPixels = 521;
  static constexpr int kHeightPixels = 327;
  static constexpr int kRegionResourceId = 101;

  explicit frmSplash(Program& program);
  ~frmSplash() override;
  frmSplash(const frmSplash&) = delete;
  frmSplash& operator=(const frmSplash&) = delete;

  std::string Name() const override { return "frmSplash"; }

  win::Control lblTickerTape; // ticker strip along the bottom edge; stays empty
  bool tmrUnloadEnabled() const { return tmrUnloadEnabled_; }
  bool tmrProgressEnabled() const { return tmrProgressEnabled_; }

  void Form_Load() override;
  void Form_Unload() override;
  void Form_DblClick();
  void tmrUnload_Timer();
  void tmrProgress_Timer();

 protected:
  void CreateHidden() override;
  void OnPaint(HDC dc, const RECT& dirty) override;
  bool OnDoubleClick(win::MouseButton button, int x, int y) override;
  bool OnTimer(UINT_PTR id) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  Program& program_;
  win::Region region_;
  win::Bitmap picture_;
  win::Font font_;
  bool tmrUnloadEnabled_ = false;
  bool tmrProgressEnabled_ = false;
  std::string tickerText_; // the ticker's source text; the window has none
};

} // namespace ml
