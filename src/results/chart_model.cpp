#include "results/chart_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/conversions.h"

namespace ml {

std::optional<int> ChartTypeOfListIndex(int index) {
  static constexpr std::array<int, 6> kCodes = {chart_type::k2dBar,  chart_type::k3dBar,
                                                chart_type::k2dLine, chart_type::k2dArea,
                                                chart_type::k3dLine, chart_type::k3dStep};
  if (index < 0 || index >= static_cast<int>(kCodes.size())) return std::nullopt;
  return kCodes[static_cast<size_t>(index)];
}

void ChartModel::SetData(std::vector<std::string> labels,
                         std::vector<std::optional<double>> series) {
  series.resize(labels.size());
  rowLabels = std::move(labels);
  values = std::move(series);
  hasData = true;
}

void ChartModel::ToDefaults() {
  chartType = kDefaultType;
  wallBrushStyle = 0;
  wallColor = Rgb{255, 255, 255};
  shadowStyle = 0;
  seriesColor = kDefaultSeriesColor;
}

AxisScale NiceScale(double min, double max, int maxTicks) {
  if (!std::isfinite(min) || !std::isfinite(max)) return {};
  if (max < min) std::swap(min, max);
  if (max == min) {
    const double around = min == 0 ? 1 : std::fabs(min) * 0.1;
    min -= around;
    max += around;
  }
  maxTicks = std::max(1, maxTicks);
  const double raw = (max - min) / maxTicks;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * magnitude;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (m * magnitude >= raw) {
      step = m * magnitude;
      break;
    }
  }
  AxisScale s;
  s.step = step;
  s.lo = std::floor(min / step) * step;
  s.hi = std::ceil(max / step) * step;
  if (s.hi <= s.lo) s.hi = s.lo + step;
  return s;
}

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kAxisGrey{96, 96, 96};
constexpr Rgb kGridGrey{210, 210, 210};
constexpr Rgb kShadowGrey{128, 128, 128};
constexpr Rgb kFloorGrey{235, 235, 235};

uint8_t Mix(uint8_t from, uint8_t to, double t) {
  return static_cast<uint8_t>(std::lround(from + (to - from) * t));
}
Rgb Lighter(Rgb c) { return {Mix(c.r, 255, 0.4), Mix(c.g, 255, 0.4), Mix(c.b, 255, 0.4)}; }
Rgb Darker(Rgb c) { return {Mix(c.r, 0, 0.35), Mix(c.g, 0, 0.35), Mix(c.b, 0, 0.35)}; }

Shape Rect(int l, int t, int r, int b, std::optional<Rgb> fill, std::optional<Rgb> line) {
  Shape s;
  s.points = {{l, t}, {r, t}, {r, b}, {l, b}};
  s.fill = fill;
  s.line = line;
  return s;
}
Shape Poly(std::vector<Point> pts, std::optional<Rgb> fill, std::optional<Rgb> line) {
  Shape s;
  s.points = std::move(pts);
  s.fill = fill;
  s.line = line;
  return s;
}
Shape Line(std::vector<Point> pts, Rgb color, int width = 1) {
  Shape s;
  s.points = std::move(pts);
  s.line = color;
  s.lineWidth = width;
  s.closed = false;
  return s;
}

std::string TickText(double v, double step, const NumberSeparators& seps) {
  // Enough decimals for the step, grouped by thousands.
  std::string pattern = "#,##0";
  if (step < 1) {
    const int decimals = std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    pattern += "." + std::string(static_cast<size_t>(decimals), '0');
  }
  try {
    return FormatNumber(v, pattern, seps);
  } catch (...) {
    return {};
  }
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

bool IsThreeD(int chartType) {
  return chartType == chart_type::k3dBar || chartType == chart_type::k3dLine ||
         chartType == chart_type::k3dStep;
}

// The picture being laid out: its size, the margin kept free around everything, the text
// metrics and the separators of the tick labels.
struct Picture {
  int width = 0, height = 0;
  int pad = 0;
  const TextMetrics& tm;
  const NumberSeparators& seps;
};

// The plot placed in the picture: its front face (the Box), how far it recedes and its value
// scale.
struct Plot : Box {
  int depth = 0;     // how far the walls and the series recede up and right; 0 for a flat chart
  int shadowOff = 0; // room kept right of and under the plot for the backdrop's drop shadow
  AxisScale scale;
  double slot = 0; // the width each row takes
  int baseY = 0;   // bars and areas stand on 0 when the scale has it, else on the scale's floor

  int YOf(double v) const {
    return Round(bottom - (v - scale.lo) / (scale.hi - scale.lo) * Height());
  }
  int XOf(int row) const { return Round(left + slot * (row + 0.5)); }
};

// The scale's ticks, bottom up: the tick labels measured for the plot's left edge are the ones
// the grid shows.
template <class F>
void ForEachTick(const AxisScale& scale, F f) {
  for (double t = scale.lo; t <= scale.hi + scale.step / 2; t += scale.step) f(t);
}

bool StandsOnBase(int chartType) {
  return chartType == chart_type::k2dBar || chartType == chart_type::k3dBar ||
         chartType == chart_type::k3dStep;
}

// The value scale of a plot about plotHeight high: it covers the finite values, or 0 to 100 when
// there is none so that an empty chart still shows one, with a tick for about every two lines
// of text. Bars stand on the scale's floor when it does not reach 0, and a round floor may fall
// on the lowest value itself: the floor then goes one step further down, so that the lowest
// bar is as tall as a good part of a step and not a line or nothing.
AxisScale ValueScale(const std::vector<std::optional<double>>& values, int chartType,
                     int plotHeight, int lh) {
  double lo = 0, hi = 0;
  bool any = false;
  for (const auto& v : values) {
    if (!v || !std::isfinite(*v)) continue;
    lo = any ? std::min(lo, *v) : *v;
    hi = any ? std::max(hi, *v) : *v;
    any = true;
  }
  if (!any) {
    lo = 0;
    hi = 100;
  }
  AxisScale scale = NiceScale(lo, hi, std::max(2, std::max(10, plotHeight) / (lh * 2)));
  const bool onFloor = scale.lo > 0 || scale.hi < 0;
  if (any && onFloor && StandsOnBase(chartType) && lo - scale.lo < scale.step / 4) {
    scale.lo -= scale.step;
  }
  return scale;
}

int WidestTickLabel(const AxisScale& scale, const Picture& pic) {
  int widest = 0;
  ForEachTick(scale, [&](double t) {
    widest = std::max(widest, pic.tm.Width(TickText(t, scale.step, pic.seps)));
  });
  return widest;
}

// The plot in the room the titles, the row labels, the tick labels and the drop shadow leave, or
// nothing when that room is too small to draw in. The scale is chosen for the height before the
// tick labels' width sets the left edge; a 3D chart then gives up room above and to the right
// for its depth.
std::optional<Plot> PlacePlot(const ChartModel& model, const Picture& pic) {
  const int lh = pic.tm.lineHeight;
  Plot p;
  p.top = pic.pad;
  if (!model.title.empty()) p.top += lh + lh / 2;
  p.shadowOff = model.shadowStyle == 1 ? std::max(4, pic.pad) : 0;
  p.bottom = pic.height - pic.pad - lh - 6 - p.shadowOff; // row labels under the plot
  if (!model.xAxisTitle.empty()) p.bottom -= lh + 4;
  p.left = pic.pad;
  if (!model.yAxisTitle.empty()) p.left += lh + 4;

  p.scale = ValueScale(model.values, model.chartType, p.bottom - p.top, lh);
  p.left += WidestTickLabel(p.scale, pic) + 6;
  p.right = pic.width - pic.pad - pic.tm.Width("00") / 2 - p.shadowOff;

  if (IsThreeD(model.chartType)) {
    p.depth = std::clamp(std::min(p.right - p.left, p.bottom - p.top) / 14, 6, 20);
  }
  p.right -= p.depth;
  p.top += p.depth;
  if (p.Width() < 20 || p.Height() < 20) return std::nullopt;

  const int n = static_cast<int>(model.values.size());
  p.slot = n > 0 ? static_cast<double>(p.Width()) / n : p.Width();
  p.baseY = p.YOf(p.scale.lo <= 0 && 0 <= p.scale.hi ? 0.0 : p.scale.lo);
  return p;
}

void AddTitle(const ChartModel& model, const Picture& pic, ChartScene& scene) {
  if (model.title.empty()) return;
  scene.labels.push_back(
      {model.title, {pic.width / 2, pic.pad}, Label::Align::kCenter, false, true, kBlack});
}

// A white backdrop around the plot and its depth, with its drop shadow.
void AddBackdrop(const Plot& p, ChartScene& scene) {
  if (p.shadowOff == 0) return;
  const int off = p.shadowOff;
  const int l = p.left - 2, t = p.top - p.depth - 2, r = p.right + p.depth + 2, b = p.bottom + 2;
  scene.shapes.push_back(Rect(l + off, t + off, r + off, b + off, kShadowGrey, std::nullopt));
  scene.shapes.push_back(Rect(l, t, r, b, Rgb{255, 255, 255}, kAxisGrey));
}

// The plot's background: flat, or a back wall, a side wall and a floor. The side wall is a shade
// darker than the back wall.
void AddWalls(const ChartModel& model, const Plot& p, ChartScene& scene) {
  const std::optional<Rgb> wallFill =
      model.wallBrushStyle == 1 ? std::optional<Rgb>(model.wallColor) : std::nullopt;
  if (p.depth == 0) {
    scene.shapes.push_back(Rect(p.left, p.top, p.right, p.bottom, wallFill, std::nullopt));
    return;
  }
  const Point d{p.depth, -p.depth};
  scene.shapes.push_back(Rect(p.left + d.x, p.top + d.y, p.right + d.x, p.bottom + d.y,
                              wallFill.value_or(Rgb{250, 250, 250}), kAxisGrey));
  scene.shapes.push_back(Poly({{p.left, p.top},
                               {p.left + d.x, p.top + d.y},
                               {p.left + d.x, p.bottom + d.y},
                               {p.left, p.bottom}},
                              wallFill ? Darker(*wallFill) : kFloorGrey, kAxisGrey));
  scene.shapes.push_back(Poly({{p.left, p.bottom},
                               {p.right, p.bottom},
                               {p.right + d.x, p.bottom + d.y},
                               {p.left + d.x, p.bottom + d.y}},
                              kFloorGrey, kAxisGrey));
}

// A grid line and a label at each tick, then the value and row axes over the grid. On a 3D chart
// the grid lines run along the side and back walls.
void AddGrid(const Plot& p, const Picture& pic, ChartScene& scene) {
  const int lh = pic.tm.lineHeight;
  ForEachTick(p.scale, [&](double t) {
    const int y = p.YOf(t);
    if (p.depth > 0) {
      scene.shapes.push_back(
          Line({{p.left, y}, {p.left + p.depth, y - p.depth}, {p.right + p.depth, y - p.depth}},
               kGridGrey));
    } else if (y != p.bottom) {
      scene.shapes.push_back(Line({{p.left + 1, y}, {p.right, y}}, kGridGrey));
    }
    scene.labels.push_back({TickText(t, p.scale.step, pic.seps),
                            {p.left - 6, y - lh / 2},
                            Label::Align::kRight,
                            false,
                            false,
                            kAxisGrey});
  });
  scene.shapes.push_back(
      Line({{p.left, p.top - p.depth}, {p.left, p.bottom}, {p.right, p.bottom}}, kAxisGrey));
}

// Row labels under their rows, thinned out to every so many rows so that they do not overlap.
void AddRowLabels(const ChartModel& model, const Plot& p, const Picture& pic, ChartScene& scene) {
  const int n = static_cast<int>(model.values.size());
  int widest = 0;
  for (const auto& l : model.rowLabels) widest = std::max(widest, pic.tm.Width(l));
  const int every = n > 0 ? std::max(1, static_cast<int>(std::ceil((widest + 8) / p.slot))) : 1;
  for (int i = 0; i < n; i += every) {
    if (i >= static_cast<int>(model.rowLabels.size())) break;
    const std::string& text = model.rowLabels[static_cast<size_t>(i)];
    // Labels at the ends stay inside the picture.
    const int halfText = pic.tm.Width(text) / 2;
    const int x = std::max(std::min(p.XOf(i), pic.width - pic.pad - halfText), pic.pad + halfText);
    scene.labels.push_back(
        {text, {x, p.bottom + 5 + p.shadowOff}, Label::Align::kCenter, false, false, kAxisGrey});
  }
}

// The row axis' title at the foot of the picture and the value axis' title up its left edge,
// each centred on the plot.
void AddAxisTitles(const ChartModel& model, const Plot& p, const Picture& pic, ChartScene& scene) {
  const int lh = pic.tm.lineHeight;
  if (!model.xAxisTitle.empty()) {
    scene.labels.push_back({model.xAxisTitle,
                            {p.left + p.Width() / 2, pic.height - pic.pad - lh},
                            Label::Align::kCenter,
                            false,
                            true,
                            kBlack});
  }
  if (!model.yAxisTitle.empty()) {
    scene.labels.push_back({model.yAxisTitle,
                            {pic.pad + lh / 2, p.top + p.Height() / 2},
                            Label::Align::kCenter,
                            true,
                            true,
                            kBlack});
  }
}

// Until data is set the plot says that there is nothing to chart yet.
void AddNoDataNote(const Plot& p, const Picture& pic, ChartScene& scene) {
  scene.labels.push_back({"No trades to chart yet",
                          {p.left + p.Width() / 2, p.top + p.Height() / 2 - pic.tm.lineHeight / 2},
                          Label::Align::kCenter,
                          false,
                          false,
                          kAxisGrey});
}

// Each row with a finite value at the middle of its slot.
void PlacePoints(const ChartModel& model, const Plot& p, ChartScene& scene) {
  for (size_t i = 0; i < model.values.size(); ++i) {
    const auto& v = model.values[i];
    if (v && std::isfinite(*v)) scene.points[i] = Point{p.XOf(static_cast<int>(i)), p.YOf(*v)};
  }
}

// Each run of points between gaps, in order.
template <class F>
void ForEachRun(const std::vector<std::optional<Point>>& points, F f) {
  std::vector<Point> run;
  for (const auto& pt : points) {
    if (pt) {
      run.push_back(*pt);
    } else if (!run.empty()) {
      f(run);
      run.clear();
    }
  }
  if (!run.empty()) f(run);
}

// A bar from the base line to y between l and r: its front face, and on a 3D chart its lit top
// and its shaded right side.
void AddBar(const Plot& p, int l, int r, int y, Rgb color, ChartScene& scene) {
  const int t = std::min(y, p.baseY), b = std::max(y, p.baseY);
  scene.shapes.push_back(Rect(l, t, r, b, color, Darker(color)));
  if (p.depth == 0) return;
  const int d = p.depth;
  scene.shapes.push_back(
      Poly({{l, t}, {l + d, t - d}, {r + d, t - d}, {r, t}}, Lighter(color), Darker(color)));
  scene.shapes.push_back(
      Poly({{r, t}, {r + d, t - d}, {r + d, b - d}, {r, b}}, Darker(color), Darker(color)));
}

// 2D and 3D bar: a bar about 0.6 of a slot wide centred on each point.
void AddBars(const Plot& p, Rgb color, ChartScene& scene) {
  const int half = std::max(1, Round(p.slot * 0.3));
  for (const auto& pt : scene.points) {
    if (pt) AddBar(p, pt->x - half, pt->x + half, pt->y, color, scene);
  }
}

// 3D step: a bar the full width of each row's slot, so that neighbours meet.
void AddSteps(const Plot& p, Rgb color, ChartScene& scene) {
  for (size_t i = 0; i < scene.points.size(); ++i) {
    const auto& pt = scene.points[i];
    if (!pt) continue;
    AddBar(p, Round(p.left + p.slot * static_cast<int>(i)),
           Round(p.left + p.slot * (static_cast<int>(i) + 1)), pt->y, color, scene);
  }
}

// 2D area: each run of points closed down to the base line.
void AddArea(const Plot& p, Rgb color, ChartScene& scene) {
  ForEachRun(scene.points, [&](const std::vector<Point>& run) {
    std::vector<Point> poly = run;
    poly.push_back({run.back().x, p.baseY});
    poly.push_back({run.front().x, p.baseY});
    scene.shapes.push_back(Poly(std::move(poly), color, Darker(color)));
  });
}

// 3D line: a ribbon receding from each segment between neighbouring points, lit where it rises
// or runs level; a lone row has a stub as deep as the ribbon.
void AddRibbon(const Plot& p, Rgb color, ChartScene& scene) {
  const std::vector<std::optional<Point>>& pts = scene.points;
  const int d = p.depth;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const auto& a = pts[i];
    const auto& b = pts[i + 1];
    if (!a || !b) continue;
    const Rgb face = b->y <= a->y ? Lighter(color) : color;
    scene.shapes.push_back(
        Poly({*a, *b, {b->x + d, b->y - d}, {a->x + d, a->y - d}}, face, Darker(color)));
  }
  if (pts.size() == 1 && pts[0]) {
    const Point a = *pts[0];
    scene.shapes.push_back(Line({a, {a.x + d, a.y - d}}, color, 3));
  }
}

// 2D line: a line through each run of two or more points, and a square marker on every point
// when the rows are far enough apart to tell them, or when there is only one.
void AddLine(const Plot& p, Rgb color, ChartScene& scene) {
  ForEachRun(scene.points, [&](const std::vector<Point>& run) {
    if (run.size() > 1) scene.shapes.push_back(Line(run, color, 2));
  });
  const int m = p.slot >= 6 ? 3 : (scene.points.size() == 1 ? 3 : 0);
  if (m == 0) return;
  for (const auto& pt : scene.points) {
    if (pt) scene.shapes.push_back(Rect(pt->x - m, pt->y - m, pt->x + m, pt->y + m, color, color));
  }
}

void AddSeries(const ChartModel& model, const Plot& p, ChartScene& scene) {
  const Rgb color = model.seriesColor;
  switch (model.chartType) {
    case chart_type::k2dBar:
    case chart_type::k3dBar:
      AddBars(p, color, scene);
      break;
    case chart_type::k3dStep:
      AddSteps(p, color, scene);
      break;
    case chart_type::k2dArea:
      AddArea(p, color, scene);
      break;
    case chart_type::k3dLine:
      AddRibbon(p, color, scene);
      break;
    default:
      AddLine(p, color, scene); // 2D line, and any other code
  }
}

} // namespace

ChartScene LayoutChart(const ChartModel& model, int width, int height, const TextMetrics& tm) {
  ChartScene scene;
  scene.points.assign(model.values.size(), std::nullopt);
  if (width < 40 || height < 40) return scene;
  const Picture pic{width, height, std::max(4, std::min(width, height) / 60), tm, model.separators};

  AddTitle(model, pic, scene);
  const std::optional<Plot> plot = PlacePlot(model, pic);
  if (!plot) return scene;
  scene.plot = *plot;
  AddBackdrop(*plot, scene);
  AddWalls(model, *plot, scene);
  AddGrid(*plot, pic, scene);
  AddRowLabels(model, *plot, pic, scene);
  AddAxisTitles(model, *plot, pic, scene);
  if (!model.hasData) {
    AddNoDataNote(*plot, pic, scene);
    return scene;
  }
  PlacePoints(model, *plot, scene);
  AddSeries(model, *plot, scene);
  return scene;
}

} // namespace ml
