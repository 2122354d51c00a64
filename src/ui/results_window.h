#pragma once
// The results window (FrmResult): the summary of the recorded trades and a chart of the portfolio
// over the trades whose balance point is not 0, on a skin, without a caption bar. The user changes
// the chart's type, series colour, shadow and wall, saves the chart as a bitmap file (which also
// records a picture row in Portfolio_Profile) and opens the print preview with the chart's picture
// on the clipboard. Nothing chosen in the window is stored: each load computes everything afresh.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/controls.h"
#include "desktop/form.h"
#include "desktop/handles.h"
#include "desktop/win.h"
#include "ui/chart_window.h"

namespace ml {

class Program;

// Control IDs of the results window.
namespace results_window_ids {
inline constexpr int kToolbar1 = 701;
inline constexpr int kCombo1 = 702;
inline constexpr int kPicCommonDialog = 703;
inline constexpr int kFrame3 = 704;
inline constexpr int kMSChart1 = 705;
inline constexpr int kFrame1 = 706;
inline constexpr int kFrame2 = 707;
// Value labels.
inline constexpr int kLblSymbol = 710;
inline constexpr int kLblInterval = 711;
inline constexpr int kLblStartDate = 712;
inline constexpr int kLblStartDateTime = 713;
inline constexpr int kLblEndDate = 714;
inline constexpr int kLblEndDateTime = 715;
inline constexpr int kLblLong = 716;
inline constexpr int kLblLongProfitLoss = 717;
inline constexpr int kLblLongComm = 718;
inline constexpr int kLblShort = 719;
inline constexpr int kLblShortProfitLoss = 720;
inline constexpr int kLblShortComm = 721;
inline constexpr int kLblTotalComm = 722;
inline constexpr int kLblPortfolio = 723;
// Caption labels beside them: kFirstCaption + n for the n-th value label above.
inline constexpr int kFirstCaption = 730;
// Toolbar buttons: kFirstButton + index - 1 for the 1-based index (1 to 14).
inline constexpr int kFirstButton = 760;
} // namespace results_window_ids

// The common dialogs of the results window, replaceable so that tests never show a modal
// dialog. Both raise RuntimeError 32755 when the user cancels (the dialogs raise an error on
// Cancel) and RuntimeError with the dialog's error code on a failure of the dialog itself.
struct ResultDialogs {
  // The Save As dialog with a filter ("Pictures (*.bmp)|*.bmp") and a default extension
  // ("bmp"); the full path chosen.
  std::function<std::string(HWND owner, const std::string& filter, const std::string& defaultExt)>
      ShowSave;
  // The colour dialog, not preset; the colour chosen (0 to 16,777,215, red in the low byte).
  std::function<int32_t(HWND owner)> ShowColor;
};

// The real common dialogs (GetSaveFileNameW, ChooseColorW).
ResultDialogs Win32ResultDialogs();

class FrmResult : public win::Form {
 public:
  explicit FrmResult(Program& program);
  ~FrmResult() override;
  FrmResult(const FrmResult&) = delete;
  FrmResult& operator=(const FrmResult&) = delete;

  std::string Name() const override { return "FrmResult"; }

  // Controls.
  win::Control Toolbar1;        // fourteen buttons: seven commands, each followed by a separator
  win::Control Combo1;          // chart type list
  win::Control picCommonDialog; // colour swatch; a click chooses the series colour
  win::Control Frame3;          // white frame holding the chart
  ChartWindow MSChart1;         // the portfolio chart
  win::Control Frame1;          // " Summary "
  win::Control Frame2;          // " Trading Profit/Loss "
  win::Control lblSymbol, lblInterval, lblStartDate, lblStartDateTime, lblEndDate, lblEndDateTime;
  win::Control lblLong, lblLongProfitLoss, lblLongComm;
  win::Control lblShort, lblShortProfitLoss, lblShortComm;
  win::Control lblTotalComm, lblPortfolio;

  // The common dialogs dlgChart (Save As) and cdlgColor (colour).
  ResultDialogs dialogsPort;

  // The chart's height and width in twips as PreviewChart measured them; the print preview reads
  // them and writes them back when the user resizes the chart there.
  int32_t chht = 0;
  int32_t chwd = 0;

  // The parts of the series colour, written by ApplySeriesColor.
  int16_t red = 0;
  int16_t green = 0;
  int16_t blue = 0;

  // The swatch's back colour (red in the low byte); green (0, 192, 0) at load.
  int32_t SwatchColor() const { return swatchColor_; }
  void SetSwatchColor(int32_t color);

  // Load step: topmost, the chart in the frame, the summary, the series colour.
  void Form_Load() override;

  // Event handlers.
  void Combo1_Click();
  void Combo1_KeyUp(int KeyCode, int Shift);
  void picCommonDialog_Click();
  // index: the clicked button's 1-based index (separators have even indexes and do nothing).
  void Toolbar1_ButtonClick(int index);

  // The window's procedures.
  void ShowSummary();
  void LoadPortfolioChart();
  void ApplyChartType();
  void ApplySeriesColor();
  static void ColorToRGB(int32_t color, int16_t& r, int16_t& g, int16_t& b);
  void SetChartShadow(int16_t mode);
  void SetWallEffect();
  void RestoreChartDefaults();
  void SaveChartAs();
  void PreviewChart();

 protected:
  void CreateHidden() override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void OnPaint(HDC dc, const RECT& dirty) override;
  // A mouse button down on the window's body drags the window (it has no caption bar).
  bool OnMouseDown(win::MouseButton button, int x, int y) override;

 private:
  struct Layout;
  // The steps of CreateHidden.
  void CreateCentred(const Layout& layout);
  void MakePaints();
  void CreateTopRow(const Layout& layout);
  void FillToolbar();
  void FillChartTypeList();
  void CreateSummary(const Layout& layout);

  void ShowFailure(const std::exception& e);
  // Opens the database file again when its connection is closed; false after telling the user
  // which file cannot be opened and why.
  bool OpenDatabase();
  // The skin picture stretched to the client area (width x height pixels) and its brush.
  void LoadSkin(int width, int height);

  Program& program_;
  int32_t swatchColor_ = 0x00C000;
  bool comboTyped_ = false; // the user typed into the chart type list since its last selection
  win::Brush yellowBrush_;
  win::Brush whiteBrush_;
  win::Brush swatchBrush_;
  win::Brush backgroundBrush_; // the ground where the skin is missing
  win::Bitmap skin_;
  win::Brush skinBrush_;
  win::Font font_;
  win::Font boldFont_;
};

} // namespace ml
