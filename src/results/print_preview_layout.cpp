#include "results/print_preview_layout.h"

#include <algorithm>

#include "common/conversions.h"
#include "common/runtime_error.h"

namespace ml {

void PreviewModel::Load(PreviewChart& chart) {
  pageLeft_ = 0;
  pageTop_ = 0;
  ZoomChanged(50, chart); // only the text: nothing was dropped yet
  dropZoom_ = 0.25;       // the chart at the page's top left corner
  ZoomChanged(50, chart);
}

void PreviewModel::ZoomChanged(int value, PreviewChart& chart) {
  if (dropZoom_ == 0) {
    zoom_ = value;
    zoomText_ = std::to_string(value) + "%";
    return;
  }
  const double z = value / 100.0;
  // The chart first: when it fails, the page and the picture stay at the former zoom.
  chart.SetWidth(StoreFloat(z * chart.Chwd()));
  chart.SetHeight(StoreFloat(z * chart.Chht()));
  const int32_t chartHeight = ToInt32(chart.Height());
  const int32_t chartWidth = ToInt32(chart.Width());
  chart.Recopy();
  zoom_ = value;
  zoomText_ = std::to_string(value) + "%";
  if (portraitChecked_) {
    pageWidth_ = StoreFloat(z * kPageShortTwips);
    pageHeight_ = StoreFloat(z * kPageLongTwips);
  } else {
    pageWidth_ = StoreFloat(z * kPageLongTwips);
    pageHeight_ = StoreFloat(z * kPageShortTwips);
  }
  chartHeight_ = chartHeight;
  chartWidth_ = chartWidth;
  pictureLeft_ = StoreFloat(z * dropLeft_ / dropZoom_);
  pictureTop_ = StoreFloat(z * dropTop_ / dropZoom_);
}

std::string OverflowText(int index) {
  return std::string("Overflow: the chart cannot grow any ") + (index == 0 ? "taller" : "wider") +
         ", or it would not fit on the page whichever way round the page is turned.";
}

void PreviewModel::SizeChanged(int index, int value, PreviewChart& chart) {
  const double z = zoom_ / 100.0;
  // At zoom 0 the chart has no size from which one at 100 % could be told.
  if (z == 0) return;
  if (index != 0 && index != 1) return;
  const float size = StoreFloat(value / 100.0 * (index == 0 ? chartHeight_ : chartWidth_) / 0.25);
  // Checked before the chart is resized: each zoom change takes the enlarged size up again, so
  // a few rounds of growing would otherwise multiply it past what memory holds. The chart keeps
  // whole pixels, which may round its size up a little: its size at 100 % stays at the bound.
  if (size / z > kMaxChartTwips) throw RuntimeError(err::kOverflow, OverflowText(index));
  const auto atFull = [z](double shown) { return ToInt32(std::min(shown / z, kMaxChartTwips)); };
  if (index == 0) {
    chart.SetHeight(size);
    chart.Chht() = atFull(chart.Height());
  } else {
    chart.SetWidth(size);
    chart.Chwd() = atFull(chart.Width());
  }
  chart.Recopy();
}

void PreviewModel::MouseDown(double x, double y) {
  dragging_ = true;
  grabX_ = ToInt32(x);
  grabY_ = ToInt32(y);
}

void PreviewModel::MoveBy(double x, double y) {
  pictureLeft_ = StoreFloat(pictureLeft_ + x - grabX_);
  pictureTop_ = StoreFloat(pictureTop_ + y - grabY_);
}

void PreviewModel::MouseMove(double x, double y) {
  if (dragging_) MoveBy(x, y);
}

void PreviewModel::MouseUp(double x, double y) {
  dragging_ = false;
  MoveBy(x, y);
  dropLeft_ = ToInt32(pictureLeft_);
  dropTop_ = ToInt32(pictureTop_);
  dropZoom_ = zoom_ / 100.0;
}

void PreviewModel::PanH(int value) { pageLeft_ = -ToInt16(value * 400); }
void PreviewModel::PanV(int value) { pageTop_ = -ToInt16(value * 900); }

void PreviewModel::ToggleOrientation() {
  const double oldWidth = ToInt32(pageWidth_);
  const double oldHeight = pageHeight_;
  pageWidth_ = oldHeight;
  pageHeight_ = oldWidth;
  portraitChecked_ = !portraitChecked_;
  printOrientation_ = portraitChecked_ ? kOrientPortrait : kOrientLandscape;
}

void PreviewModel::SetQuality(int index) {
  static constexpr int kCodes[] = {kQualityLow, kQualityMedium, kQualityHigh};
  if (index < 0 || index > 2) return;
  qualityIndex_ = index;
  printQualityCode_ = kCodes[index];
}

void PreviewModel::SetCopies(int index) {
  if (index < 0 || index > 9) return;
  copyCount_ = index + 1;
}

} // namespace ml
