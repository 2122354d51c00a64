#pragma once
// The print preview's arithmetic: the A4 page at a zoom, the chart's size at the zoom and after
// the size bars, the chart picture's place as the zoom changes and as the user drags it, the pan,
// and the print settings. All positions and sizes are twips (1/1440 inch); at 100 % one twip of
// the page is one twip of the sheet. The chart itself (the results window's) is reached through
// PreviewChart.
#include <cstdint>
#include <string>

namespace ml {

// The page at 100 %: 12,000 by 17,000 twips in portrait, the other way round in landscape.
inline constexpr double kPageShortTwips = 12000;
inline constexpr double kPageLongTwips = 17000;

// The chart's height and width at 100 % go no further than the page's long side: a larger chart
// could not be printed whole either way round.
inline constexpr double kMaxChartTwips = kPageLongTwips;

// Printer codes, as the Windows printer settings have them.
inline constexpr int kPaperA4 = 9;         // DMPAPER_A4
inline constexpr int kOrientPortrait = 1;  // DMORIENT_PORTRAIT
inline constexpr int kOrientLandscape = 2; // DMORIENT_LANDSCAPE
inline constexpr int kQualityLow = -2;     // DMRES_LOW
inline constexpr int kQualityMedium = -3;  // DMRES_MEDIUM
inline constexpr int kQualityHigh = -4;    // DMRES_HIGH

// The results window's chart as the preview uses it.
class PreviewChart {
 public:
  virtual ~PreviewChart() = default;
  // The chart's size in twips: set as 32-bit floats, read back as the chart keeps them.
  virtual void SetWidth(float twips) = 0;
  virtual void SetHeight(float twips) = 0;
  virtual double Width() = 0;
  virtual double Height() = 0;
  // The chart's size at 100 % (the results window's chwd and chht).
  virtual int32_t& Chwd() = 0;
  virtual int32_t& Chht() = 0;
  // Clears the clipboard, has the chart copy itself to it, and gives the chart picture the
  // clipboard's picture (the picture takes the new size).
  virtual void Recopy() = 0;
};

// The description of the failure of a size bar (index 0 height, 1 width) that would take the
// chart past the page: "Overflow", and what it means, in words.
std::string OverflowText(int index);

class PreviewModel {
 public:
  // The load: the page at (0, 0), the zoom at 50 with only its text written, then the chart at
  // the page's top left corner laid out at 50 %.
  void Load(PreviewChart& chart);

  // The zoom's value changed to value (0 to 100): the text, then, unless the chart's last drop
  // was at zoom 0, the page, the chart's size, a re-copy and the picture's place. When the chart
  // fails, the failure goes to the caller and the model stays at the former zoom.
  void ZoomChanged(int value, PreviewChart& chart);
  // Size bar index (0 height, 1 width) changed to value (0 to 100): the chart's height or width
  // becomes value / 25 times the size of the last zoom change, and chht or chwd the size at
  // 100 %; then a re-copy. At zoom 0 there is no size at 100 %: the change is ignored. A size at
  // 100 % beyond kMaxChartTwips is RuntimeError 6 with OverflowText(index), raised before the
  // chart is touched.
  void SizeChanged(int index, int value, PreviewChart& chart);

  // The drag of the chart picture; x, y: the mouse inside the picture, twips.
  void MouseDown(double x, double y);
  void MouseMove(double x, double y);
  void MouseUp(double x, double y);

  // Pan values 0 to 14: the page's left at -400 twips and its top at -900 twips per step.
  void PanH(int value);
  void PanV(int value);

  // "Portrait/Landscape": the page's sides swap at the current zoom; the check mark toggles.
  void ToggleOrientation();
  // Quality item 0 Low, 1 Medium, 2 High; copies item 0..9 gives 1..10 copies.
  void SetQuality(int index);
  void SetCopies(int index);

  // State.
  int Zoom() const { return zoom_; }
  const std::string& ZoomText() const { return zoomText_; }
  double PageLeft() const { return pageLeft_; }
  double PageTop() const { return pageTop_; }
  double PageWidth() const { return pageWidth_; }
  double PageHeight() const { return pageHeight_; }
  double PictureLeft() const { return pictureLeft_; }
  double PictureTop() const { return pictureTop_; }
  bool PortraitChecked() const { return portraitChecked_; }
  int PrintOrientation() const { return printOrientation_; }
  int PrintQualityCode() const { return printQualityCode_; }
  int QualityIndex() const { return qualityIndex_; }
  int CopyCount() const { return copyCount_; }
  bool Dragging() const { return dragging_; }
  int32_t ChartHeight() const { return chartHeight_; }
  int32_t ChartWidth() const { return chartWidth_; }
  int32_t DropLeft() const { return dropLeft_; }
  int32_t DropTop() const { return dropTop_; }
  double DropZoom() const { return dropZoom_; }

 private:
  void MoveBy(double x, double y);

  int zoom_ = 0;
  std::string zoomText_;
  double pageLeft_ = 0, pageTop_ = 0, pageWidth_ = 0, pageHeight_ = 0;
  double pictureLeft_ = 0, pictureTop_ = 0;
  bool portraitChecked_ = true;
  int printOrientation_ = kOrientPortrait;
  int printQualityCode_ = kQualityMedium;
  int qualityIndex_ = 1;
  int copyCount_ = 1;
  bool dragging_ = false;
  int32_t grabX_ = 0, grabY_ = 0;
  int32_t chartHeight_ = 0, chartWidth_ = 0;
  int32_t dropLeft_ = 0, dropTop_ = 0;
  double dropZoom_ = 0;
};

} // namespace ml
