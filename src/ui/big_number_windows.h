#pragma once
// The large number windows (frmBigScore, frmBigPrice, frmBigDateTime): three small borderless
// always-on-top windows with one large label each so the user can follow the replay while looking
// at the chart: the equity window frmBigScore, the price window frmBigPrice (open, high, low, close
// of the current bar) and the date window frmBigDateTime (date and time of the current bar); and
// ShowPosition, which writes the trading panel's text lines and the three labels.
#include <cstdint>
#include <string>

#include "desktop/controls.h"
#include "desktop/form.h"
#include "desktop/handles.h"

namespace ml {

class Program;

// Control ID of lblScore in each large number window.
namespace big_number_windows_ids {
inline constexpr int kLblScore = 401;
} // namespace big_number_windows_ids

// The label colours the program uses (Windows RGB values).
inline constexpr uint32_t kColourRed = 0x0000FF;       // RGB(255, 0, 0)
inline constexpr uint32_t kColourBlue = 0xFF0000;      // RGB(0, 0, 255)
inline constexpr uint32_t kColourGreen = 0x00FF00;     // RGB(0, 255, 0)
inline constexpr uint32_t kColourDarkGreen = 0x008000; // RGB(0, 128, 0), the starting colour

// What the three windows share: the label, the opacity, the look, and a drag by the body.
class BigNumberForm : public win::Form {
 public:
  BigNumberForm(Program& program, int widthTwips, int heightTwips, std::string designText,
                uint32_t designColour, bool centred);
  ~BigNumberForm() override;

  // Opacity of the window; 200 from the load step on.
  int16_t iTransparent = 200;
  // The one large label.
  win::Control lblScore;

  // The label's text colour (a Windows RGB value); repaints the label.
  uint32_t lblScoreForeColor() const { return colour_; }
  void SetLblScoreForeColor(uint32_t colour);
  // The face name of the label's font: "Impact", or the bold sans font used where it is missing.
  const std::wstring& lblScoreFontFace() const { return fontFace_; }

  // A mouse button down on the body drags the window.
  void Form_MouseDown();

 protected:
  void CreateHidden() override;
  // Steps 1 to 3 of every load: always on top, rounded shape, opacity 200.
  void LoadLooks();
  Program& program() { return program_; }
  HBRUSH ClassBackground() const override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  bool OnMouseDown(win::MouseButton button, int x, int y) override;

 private:
  Program& program_;
  int widthTwips_, heightTwips_;
  std::string designText_;
  uint32_t colour_;
  bool centred_;
  win::Font font_;
  std::wstring fontFace_;
};

// The equity window.
class frmBigScore : public BigNumberForm {
 public:
  explicit frmBigScore(Program& program);
  std::string Name() const override { return "frmBigScore"; }
  // Looks, the initial portfolio text, top right of the screen, green (red below 0).
  void Form_Load() override;

 protected:
  const wchar_t* ClassName() const override { return L"MarketloomBigScore"; }
};

// The price window.
class frmBigPrice : public BigNumberForm {
 public:
  explicit frmBigPrice(Program& program);
  std::string Name() const override { return "frmBigPrice"; }
  // Looks, 50 twips below the equity window, right-aligned like it.
  void Form_Load() override;

 protected:
  const wchar_t* ClassName() const override { return L"MarketloomBigPrice"; }
};

// The date window.
class frmBigDateTime : public BigNumberForm {
 public:
  explicit frmBigDateTime(Program& program);
  std::string Name() const override { return "frmBigDateTime"; }
  // Looks, top left of the screen.
  void Form_Load() override;

 protected:
  const wchar_t* ClassName() const override { return L"MarketloomBigDateTime"; }
};

// Rewrites the trading panel's position line and info line and the labels of the large number
// windows from the position book and the current bar. action only names what happened. Loads the
// panel, the equity and price windows (and, when bars are loaded, the date window) when they are
// not loaded, hidden. A failure (a current bar outside the loaded bars) ends it there and goes to
// the caller.
void ShowPosition(Program& program, const std::string& action);

} // namespace ml
