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

std::string TickText(double v, double step) {
  // Enough decimals for the step, grouped by thousands.
  std::string pattern = "#,##0";
  if (step < 1) {
    const int decimals = std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    pattern += "." + std::string(static_cast<size_t>(decimals), '0');
  }
  try {
    return FormatNumber(v, pattern, NumberSeparators{});
  } catch (...) {
    return {};
  }
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

} // namespace

ChartScene LayoutChart(const ChartModel& model, int width, int height, const TextMetrics& tm) {
  ChartScene scene;
  scene.points.assign(model.values.size(), std::nullopt);
  if (width < 40 || height < 40) return scene;

  const bool threeD = model.chartType == chart_type::k3dBar ||
                      model.chartType == chart_type::k3dLine ||
                      model.chartType == chart_type::k3dStep;
  const int pad = std::max(4, std::min(width, height) / 60);
  const int lh = tm.lineHeight;

  // Scale from the values that are there; the axis takes 0 in when it is close by.
  double lo = 0, hi = 0;
  bool any = false;
  for (const auto& v : model.values) {
    if (!v || !std::isfinite(*v)) continue;
    lo = any ? std::min(lo, *v) : *v;
    hi = any ? std::max(hi, *v) : *v;
    any = true;
  }
  if (!any) {
    lo = 0;
    hi = 100;
  }

  int top = pad;
  if (!model.title.empty()) {
    scene.labels.push_back(
        {model.title, {width / 2, top}, Label::Align::kCenter, false, true, kBlack});
    top += lh + lh / 2;
  }
  // The backdrop's drop shadow takes room right of and under the plot.
  const int shadowOff = model.shadowStyle == 1 ? std::max(4, pad) : 0;
  int bottom = height - pad - lh - 6 - shadowOff; // row labels under the plot
  if (!model.xAxisTitle.empty()) bottom -= lh + 4;
  int left = pad;
  if (!model.yAxisTitle.empty()) left += lh + 4;

  const int firstPlotHeight = std::max(10, bottom - top);
  const AxisScale scale = NiceScale(lo, hi, std::max(2, firstPlotHeight / (lh * 2)));
  int tickWidth = 0;
  for (double t = scale.lo; t <= scale.hi + scale.step / 2; t += scale.step) {
    tickWidth = std::max(tickWidth, tm.Width(TickText(t, scale.step)));
  }
  left += tickWidth + 6;
  int right = width - pad - tm.Width("00") / 2 - shadowOff;

  const int depth = threeD ? std::clamp(std::min(right - left, bottom - top) / 14, 6, 20) : 0;
  right -= depth;
  top += depth;
  if (right - left < 20 || bottom - top < 20) return scene;
  scene.plot = Box{left, top, right, bottom};
  const int plotW = right - left;
  const int plotH = bottom - top;

  auto yOf = [&](double v) {
    return Round(bottom - (v - scale.lo) / (scale.hi - scale.lo) * plotH);
  };
  const double base = scale.lo <= 0 && 0 <= scale.hi ? 0.0 : scale.lo;
  const int baseY = yOf(base);
  const std::optional<Rgb> wallFill =
      model.wallBrushStyle == 1 ? std::optional<Rgb>(model.wallColor) : std::nullopt;

  // Backdrop with its drop shadow.
  if (model.shadowStyle == 1) {
    const int off = shadowOff;
    scene.shapes.push_back(Rect(left - 2 + off, top - depth - 2 + off, right + depth + 2 + off,
                                bottom + 2 + off, kShadowGrey, std::nullopt));
    scene.shapes.push_back(Rect(left - 2, top - depth - 2, right + depth + 2, bottom + 2,
                                Rgb{255, 255, 255}, kAxisGrey));
  }

  // Walls and grid.
  if (threeD) {
    const Point d{depth, -depth};
    scene.shapes.push_back(Rect(left + d.x, top + d.y, right + d.x, bottom + d.y,
                                wallFill.value_or(Rgb{250, 250, 250}), kAxisGrey));
    scene.shapes.push_back(
        Poly({{left, top}, {left + d.x, top + d.y}, {left + d.x, bottom + d.y}, {left, bottom}},
             wallFill ? Darker(*wallFill) : kFloorGrey, kAxisGrey));
    scene.shapes.push_back(Poly(
        {{left, bottom}, {right, bottom}, {right + d.x, bottom + d.y}, {left + d.x, bottom + d.y}},
        kFloorGrey, kAxisGrey));
  } else {
    scene.shapes.push_back(Rect(left, top, right, bottom, wallFill, std::nullopt));
  }
  for (double t = scale.lo; t <= scale.hi + scale.step / 2; t += scale.step) {
    const int y = yOf(t);
    if (threeD) {
      scene.shapes.push_back(
          Line({{left, y}, {left + depth, y - depth}, {right + depth, y - depth}}, kGridGrey));
    } else if (y != bottom) {
      scene.shapes.push_back(Line({{left + 1, y}, {right, y}}, kGridGrey));
    }
    scene.labels.push_back({TickText(t, scale.step),
                            {left - 6, y - lh / 2},
                            Label::Align::kRight,
                            false,
                            false,
                            kAxisGrey});
  }
  scene.shapes.push_back(Line({{left, top - depth}, {left, bottom}, {right, bottom}}, kAxisGrey));

  // Row labels, thinned out so that they do not overlap.
  const int n = static_cast<int>(model.values.size());
  const double slot = n > 0 ? static_cast<double>(plotW) / n : plotW;
  auto xOf = [&](int i) { return Round(left + slot * (i + 0.5)); };
  int widest = 0;
  for (const auto& l : model.rowLabels) widest = std::max(widest, tm.Width(l));
  const int every = n > 0 ? std::max(1, static_cast<int>(std::ceil((widest + 8) / slot))) : 1;
  for (int i = 0; i < n; i += every) {
    if (i >= static_cast<int>(model.rowLabels.size())) break;
    const std::string& text = model.rowLabels[static_cast<size_t>(i)];
    // Labels at the ends stay inside the picture.
    const int halfText = tm.Width(text) / 2;
    const int x = std::max(std::min(xOf(i), width - pad - halfText), pad + halfText);
    scene.labels.push_back(
        {text, {x, bottom + 5 + shadowOff}, Label::Align::kCenter, false, false, kAxisGrey});
  }
  if (!model.xAxisTitle.empty()) {
    scene.labels.push_back({model.xAxisTitle,
                            {left + plotW / 2, height - pad - lh},
                            Label::Align::kCenter,
                            false,
                            true,
                            kBlack});
  }
  if (!model.yAxisTitle.empty()) {
    scene.labels.push_back({model.yAxisTitle,
                            {pad + lh / 2, top + plotH / 2},
                            Label::Align::kCenter,
                            true,
                            true,
                            kBlack});
  }
  if (!model.hasData) {
    scene.labels.push_back({"No trades to chart yet",
                            {left + plotW / 2, top + plotH / 2 - lh / 2},
                            Label::Align::kCenter,
                            false,
                            false,
                            kAxisGrey});
    return scene;
  }

  // The series.
  const Rgb color = model.seriesColor;
  for (int i = 0; i < n; ++i) {
    const auto& v = model.values[static_cast<size_t>(i)];
    if (v && std::isfinite(*v)) scene.points[static_cast<size_t>(i)] = Point{xOf(i), yOf(*v)};
  }
  auto bar3d = [&](int l, int r, int y) {
    const int t = std::min(y, baseY), b = std::max(y, baseY);
    scene.shapes.push_back(Rect(l, t, r, b, color, Darker(color)));
    scene.shapes.push_back(Poly({{l, t}, {l + depth, t - depth}, {r + depth, t - depth}, {r, t}},
                                Lighter(color), Darker(color)));
    scene.shapes.push_back(Poly({{r, t}, {r + depth, t - depth}, {r + depth, b - depth}, {r, b}},
                                Darker(color), Darker(color)));
  };
  switch (model.chartType) {
    case chart_type::k2dBar:
    case chart_type::k3dBar: {
      const int half = std::max(1, Round(slot * 0.3));
      for (int i = 0; i < n; ++i) {
        const auto& p = scene.points[static_cast<size_t>(i)];
        if (!p) continue;
        if (model.chartType == chart_type::k3dBar) {
          bar3d(p->x - half, p->x + half, p->y);
        } else {
          scene.shapes.push_back(Rect(p->x - half, std::min(p->y, baseY), p->x + half,
                                      std::max(p->y, baseY), color, Darker(color)));
        }
      }
      break;
    }
    case chart_type::k3dStep: {
      for (int i = 0; i < n; ++i) {
        const auto& p = scene.points[static_cast<size_t>(i)];
        if (!p) continue;
        bar3d(Round(left + slot * i), Round(left + slot * (i + 1)), p->y);
      }
      break;
    }
    case chart_type::k2dArea: {
      std::vector<Point> run;
      auto flush = [&] {
        if (run.empty()) return;
        std::vector<Point> poly = run;
        poly.push_back({run.back().x, baseY});
        poly.push_back({run.front().x, baseY});
        scene.shapes.push_back(Poly(std::move(poly), color, Darker(color)));
        run.clear();
      };
      for (const auto& p : scene.points) {
        if (p) {
          run.push_back(*p);
        } else {
          flush();
        }
      }
      flush();
      break;
    }
    case chart_type::k3dLine: {
      for (int i = 0; i + 1 < n; ++i) {
        const auto& a = scene.points[static_cast<size_t>(i)];
        const auto& b = scene.points[static_cast<size_t>(i) + 1];
        if (!a || !b) continue;
        const Rgb face = b->y <= a->y ? Lighter(color) : color;
        scene.shapes.push_back(
            Poly({*a, *b, {b->x + depth, b->y - depth}, {a->x + depth, a->y - depth}}, face,
                 Darker(color)));
      }
      if (n == 1 && scene.points[0]) {
        const Point a = *scene.points[0];
        scene.shapes.push_back(Line({a, {a.x + depth, a.y - depth}}, color, 3));
      }
      break;
    }
    default: { // 2D line, and any other code
      std::vector<Point> run;
      auto flush = [&] {
        if (run.size() > 1) scene.shapes.push_back(Line(run, color, 2));
        run.clear();
      };
      for (const auto& p : scene.points) {
        if (p) {
          run.push_back(*p);
        } else {
          flush();
        }
      }
      flush();
      const int m = slot >= 6 ? 3 : (n == 1 ? 3 : 0);
      if (m > 0) {
        for (const auto& p : scene.points) {
          if (p) scene.shapes.push_back(Rect(p->x - m, p->y - m, p->x + m, p->y + m, color, color));
        }
      }
      break;
    }
  }
  return scene;
}

} // namespace ml
