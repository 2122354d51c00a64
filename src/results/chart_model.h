#pragma once
// The portfolio chart's data and look, and its layout as a scene of plain shapes and texts in
// pixels, which the window layer paints with GDI. Chart types are fixed codes: 0 3D bar, 1 2D
// bar, 2 3D line, 3 2D line, 5 2D area, 6 3D step; any other code draws as a 2D line.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/conversions.h"

namespace ml {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

namespace chart_type {
inline constexpr int k3dBar = 0;
inline constexpr int k2dBar = 1;
inline constexpr int k3dLine = 2;
inline constexpr int k2dLine = 3;
inline constexpr int k2dArea = 5;
inline constexpr int k3dStep = 6;
} // namespace chart_type

// The chart type code of the chart type list's entry index (0 "2D Bar" .. 5 "3D Step"), or
// nothing for any other index.
std::optional<int> ChartTypeOfListIndex(int index);

struct ChartModel {
  // The look's defaults, which ToDefaults brings back.
  static constexpr int kDefaultType = chart_type::k2dBar;
  static constexpr Rgb kDefaultSeriesColor{0, 0, 255};

  // Data: one series, one value per row label. A missing value leaves a gap.
  std::string title;
  std::string xAxisTitle;
  std::string yAxisTitle;
  std::vector<std::string> rowLabels;
  std::vector<std::optional<double>> values;
  bool hasData = false; // false until a data grid was set: the chart shows its initial content
  // The separators of the value axis' figures: the user's, which the window showing the chart
  // sets.
  NumberSeparators separators;

  // Look.
  int chartType = kDefaultType;
  int wallBrushStyle = 0; // 0 none, 1 solid
  Rgb wallColor{255, 255, 255};
  int shadowStyle = 0; // 0 none, 1 drop shadow
  Rgb seriesColor = kDefaultSeriesColor;

  // Sets the data grid: labels and values of the one series (equal lengths).
  void SetData(std::vector<std::string> labels, std::vector<std::optional<double>> series);
  // The look back to the defaults; the data and the titles stay.
  void ToDefaults();
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// A filled and/or outlined polygon (closed) or polyline (open).
struct Shape {
  std::vector<Point> points;
  std::optional<Rgb> fill;
  std::optional<Rgb> line;
  int lineWidth = 1;
  bool closed = true;
};

struct Label {
  enum class Align { kLeft, kCenter, kRight };
  std::string text;
  Point at; // the text's top edge; x as Align says
  Align align = Align::kLeft;
  bool vertical = false; // read bottom to top, centred on at
  bool bold = false;
  Rgb color{0, 0, 0};
};

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct ChartScene {
  Rgb background{255, 255, 255};
  Box plot;                  // the plot area (the front face for 3D charts)
  std::vector<Shape> shapes; // in painting order
  std::vector<Label> labels; // painted after the shapes
  // The centre x and y of each data point that has a value (for tests and hit checks); the
  // point of row i is points[i] when values[i] is set.
  std::vector<std::optional<Point>> points;
};

// Text metrics the layout needs: the height of a line and the width of a text in pixels.
// measure, when given, tells a text's real width; otherwise each character counts
// averageCharWidth.
struct TextMetrics {
  int lineHeight = 14;
  int averageCharWidth = 6;
  std::function<int(const std::string&)> measure;
  int Width(const std::string& text) const {
    if (measure) return measure(text);
    return static_cast<int>(text.size()) * averageCharWidth;
  }
};

// An axis scale with round steps covering lo..hi.
struct AxisScale {
  double lo = 0, hi = 1, step = 1;
};
// A scale of round steps (1, 2, 2.5 or 5 times a power of ten) with at most maxTicks intervals
// that covers min..max; a single value gets a range around it.
AxisScale NiceScale(double min, double max, int maxTicks);

// The chart laid out in a width x height pixel picture.
ChartScene LayoutChart(const ChartModel& model, int width, int height, const TextMetrics& metrics);

} // namespace ml
