#pragma once
// The chart window (ChartWindow): the portfolio chart as a child window; it keeps a ChartModel,
// paints the model's scene with GDI, and copies its picture, drawn at its current size, to the
// clipboard as a device-independent bitmap (CF_DIB). Width and height are in twips, set as 32-bit
// floats and read back in whole pixels' worth of twips: the size the window really has.
#include <cstdint>
#include <vector>

#include "desktop/window.h"
#include "results/chart_model.h"

namespace ml {

class ChartWindow : public win::Window {
 public:
  explicit ChartWindow(Dialogs& dialogs) : Window(dialogs) {}

  // Creates the chart as child id of parent, at the given pixel rectangle.
  bool CreateChild(HWND parent, int id, int x, int y, int width, int height);

  // The chart's data and look. Call Refresh after changing it.
  ChartModel& Model() { return model_; }
  const ChartModel& Model() const { return model_; }
  void Refresh();

  // Place and size in twips inside the parent.
  void Move(double leftTwips, double topTwips, double widthTwips, double heightTwips);
  void SetWidth(float twips);
  void SetHeight(float twips);
  double Width() const;
  double Height() const;

  // EditCopy: puts the chart's picture at its current size on the clipboard as CF_DIB (the
  // clipboard's former content is replaced). A failure of the clipboard is RuntimeError 521.
  void EditCopy();
  // ToDefaults: the model's look back to the chart's defaults.
  void ToDefaults();

  // Whether the chart at its current size has room for its plot: below that its picture shows
  // at most a title.
  bool HoldsPlot() const;

  // The chart drawn at its current size as a packed DIB (header, then 24-bit pixels).
  std::vector<uint8_t> PictureDib() const;

 protected:
  const wchar_t* ClassName() const override { return L"MarketloomChart"; }
  UINT ClassStyle() const override { return CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW; }
  HBRUSH ClassBackground() const override { return nullptr; }
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnPaint(HDC dc, const RECT& dirty) override;

 private:
  ChartModel model_;
};

// Paints scene, laid out for width x height pixels, on dc at its origin.
void PaintChartScene(HDC dc, const ChartScene& scene, int width, int height);

} // namespace ml
