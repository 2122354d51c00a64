/*
 * Checks the chart model through its public functions alone: the list-index mapping, NiceScale's
 * round scales, and LayoutChart's scene for each chart type. Most layout tests build the same
 * four-row portfolio series with a missing third value, lay it out at 700 x 550 pixels with
 * default text metrics, and then look in the scene for labels by text, shapes by exact fill or
 * line colour, and the points' pixel places. The small helpers only count or search the scene and
 * hold no state between tests.
 */
#include "results/chart_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ml {
namespace {

TEST(ChartModelTest, ListEntriesGiveTheChartControlsTypeCodes) {
  const std::pair<int, std::optional<int>> cases[] = {
      {0, 1}, {1, 0}, {2, 3}, {3, 5}, {4, 2}, {5, 6}, {6, std::nullopt}, {-1, std::nullopt}};
  for (const auto& [index, code] : cases) EXPECT_EQ(ChartTypeOfListIndex(index), code) << index;
}

TEST(ChartModelTest, NiceScaleCoversTheValuesWithRoundSteps) {
  struct Case {
    double min, max;
    int ticks;
    double lo, hi, step;
  };
  // Worked case: 0..10 with 5 ticks gives a step of 2 and exactly 0..10. Reversed input such as
  // 7..3 gives the same scale as 3..7. A single value gets a band around it: 5..5 gives 4.5..5.5
  // and 0..0 gives -1..1.
  for (const Case& c : {Case{0, 10, 5, 0, 10, 2}, Case{1000000, 1012345, 5, 1000000, 1012500, 2500},
                        Case{-3, 7, 4, -5, 7.5, 2.5}, Case{5, 5, 4, 4.5, 5.5, 0.25},
                        Case{0, 0, 4, -1, 1, 0.5}, Case{7, 3, 4, 3, 7, 1}}) {
    const AxisScale s = NiceScale(c.min, c.max, c.ticks);
    EXPECT_DOUBLE_EQ(s.lo, c.lo) << c.min << ".." << c.max;
    EXPECT_DOUBLE_EQ(s.hi, c.hi) << c.min << ".." << c.max;
    EXPECT_DOUBLE_EQ(s.step, c.step) << c.min << ".." << c.max;
  }
}

// Row 1 is the highest value and row 3 the lowest. Row 2 has no value, so every layout of this
// model has a gap there.
ChartModel Portfolio(int type) {
  ChartModel m;
  m.title = "Portfolio Graph.";
  m.xAxisTitle = "Action Date";
  m.yAxisTitle = "Portfolio";
  m.SetData({"03-Jan-05 10:00", "04-Jan-05 10:00", "05-Jan-05 10:00", "06-Jan-05 10:00"},
            {1000000.0, 1004000.0, std::nullopt, 998000.0});
  m.chartType = type;
  return m;
}

bool HasLabel(const ChartScene& s, const std::string& text) {
  return std::any_of(s.labels.begin(), s.labels.end(),
                     [&](const Label& l) { return l.text == text; });
}
// Compares an optional fill with a colour, so a shape with no fill never counts.
int ShapesFilledWith(const ChartScene& s, Rgb c) {
  return static_cast<int>(std::count_if(s.shapes.begin(), s.shapes.end(),
                                        [&](const Shape& sh) { return sh.fill == c; }));
}
// Counts only open polylines, so closed shapes outlined in the same colour are not counted.
int LinesOf(const ChartScene& s, Rgb c) {
  return static_cast<int>(std::count_if(s.shapes.begin(), s.shapes.end(), [&](const Shape& sh) {
    return !sh.closed && sh.line == c;
  }));
}

TEST(ChartModelTest, PointsFollowTheRowsAndValuesInEveryType) {
  for (int type : {0, 1, 2, 3, 5, 6}) {
    // Default TextMetrics has no measure function, so each character counts 6 pixels wide.
    const ChartScene s = LayoutChart(Portfolio(type), 700, 550, TextMetrics{});
    ASSERT_EQ(s.points.size(), 4u) << type;
    ASSERT_TRUE(s.points[0] && s.points[1] && s.points[3]) << type;
    EXPECT_FALSE(s.points[2]) << type; // a Null leaves a gap
    EXPECT_LT(s.points[0]->x, s.points[1]->x);
    EXPECT_LT(s.points[1]->x, s.points[3]->x);
    // Pixel y grows downward, so a larger value has a smaller y. Row 1 (1,004,000) sits above row
    // 0 and row 3 (998,000) sits below it.
    EXPECT_LT(s.points[1]->y, s.points[0]->y) << type; // higher value, higher up
    EXPECT_GT(s.points[3]->y, s.points[0]->y) << type;
    for (const auto& p : s.points) {
      if (!p) continue;
      // The bounds include the box's edges, and they hold for the 3D types too, where plot is the
      // front face.
      EXPECT_GE(p->x, s.plot.left);
      EXPECT_LE(p->x, s.plot.right);
      EXPECT_GE(p->y, s.plot.top);
      EXPECT_LE(p->y, s.plot.bottom);
    }
    EXPECT_TRUE(HasLabel(s, "Portfolio Graph."));
    EXPECT_TRUE(HasLabel(s, "Action Date"));
    EXPECT_TRUE(HasLabel(s, "Portfolio"));
    EXPECT_TRUE(HasLabel(s, "03-Jan-05 10:00"));
  }
}

TEST(ChartModelTest, TheValueAxisWritesItsFiguresWithTheChartsSeparators) {
  ChartModel m = Portfolio(3);
  // With the default separators the value axis puts commas between thousands.
  EXPECT_TRUE(HasLabel(LayoutChart(m, 700, 550, TextMetrics{}), "1,000,000"));
  // With this pair, thousands are split by "." and decimals follow ",", as the labels below show.
  m.separators = {",", "."};
  ChartScene s = LayoutChart(m, 700, 550, TextMetrics{});
  EXPECT_TRUE(HasLabel(s, "1.000.000"));
  EXPECT_FALSE(HasLabel(s, "1,000,000"));
  // The values 0.25..1.5 need a step below 1, so the axis figures carry decimals.
  m.SetData({"a", "b"}, {0.25, 1.5}); // a step below 1 shows decimals
  s = LayoutChart(m, 700, 550, TextMetrics{});
  EXPECT_TRUE(HasLabel(s, "0,5"));
  EXPECT_TRUE(HasLabel(s, "1,5"));
}

TEST(ChartModelTest, EachTypeDrawsItsOwnShapesInTheSeriesColour) {
  const Rgb blue = ChartModel::kDefaultSeriesColor;
  const ChartScene bar2d = LayoutChart(Portfolio(1), 700, 550, TextMetrics{});
  // Three of the four rows have values, so there are three bars.
  EXPECT_EQ(ShapesFilledWith(bar2d, blue), 3); // one bar per value
  const ChartScene bar3d = LayoutChart(Portfolio(0), 700, 550, TextMetrics{});
  EXPECT_EQ(ShapesFilledWith(bar3d, blue), 3);                 // front faces; tops and sides shaded
  // More than six extra shapes shows that each 3D bar adds at least a shaded top and a side.
  EXPECT_GT(bar3d.shapes.size(), bar2d.shapes.size() + 3 * 2); // a top and a side per bar
  const ChartScene line2d = LayoutChart(Portfolio(3), 700, 550, TextMetrics{});
  // The line runs over rows 0 and 1. Row 3 follows the gap alone, so it adds no polyline.
  EXPECT_EQ(LinesOf(line2d, blue), 1); // one run before the gap; the point after it stands alone
  const ChartScene area = LayoutChart(Portfolio(5), 700, 550, TextMetrics{});
  // The gap splits the area into two filled polygons.
  EXPECT_EQ(ShapesFilledWith(area, blue), 2); // two runs around the gap
  const ChartScene line3d = LayoutChart(Portfolio(2), 700, 550, TextMetrics{});
  EXPECT_GE(line3d.shapes.size(), 1u);
  const ChartScene step3d = LayoutChart(Portfolio(6), 700, 550, TextMetrics{});
  EXPECT_EQ(ShapesFilledWith(step3d, blue), 3);

  ChartModel red = Portfolio(1);
  red.seriesColor = Rgb{255, 0, 0};
  EXPECT_EQ(ShapesFilledWith(LayoutChart(red, 700, 550, TextMetrics{}), Rgb{255, 0, 0}), 3);
}

TEST(ChartModelTest, WallShadowAndDefaults) {
  ChartModel m = Portfolio(3);
  const Rgb wall{255, 255, 255};
  const Rgb shadow{128, 128, 128};
  // Shape count with no shadow, the baseline for the shadowed layout.
  const size_t plain = LayoutChart(m, 700, 550, TextMetrics{}).shapes.size();
  m.shadowStyle = 1;
  const ChartScene shadowed = LayoutChart(m, 700, 550, TextMetrics{});
  EXPECT_EQ(ShapesFilledWith(shadowed, shadow), 1);
  // The drop shadow adds two shapes, one of them filled in the grey checked above.
  EXPECT_EQ(shadowed.shapes.size(), plain + 2);
  m.wallBrushStyle = 1;
  m.wallColor = wall;
  m.seriesColor = Rgb{1, 2, 3};
  // With a solid white wall at least two shapes are filled white.
  EXPECT_GE(ShapesFilledWith(LayoutChart(m, 700, 550, TextMetrics{}), wall), 2);

  // ToDefaults resets only the look; the rows and the title set by Portfolio must survive.
  m.ToDefaults();
  EXPECT_EQ(m.chartType, ChartModel::kDefaultType);
  EXPECT_EQ(m.shadowStyle, 0);
  EXPECT_EQ(m.wallBrushStyle, 0);
  EXPECT_EQ(m.seriesColor, ChartModel::kDefaultSeriesColor);
  EXPECT_EQ(m.rowLabels.size(), 4u); // the data and titles stay
  EXPECT_EQ(m.title, "Portfolio Graph.");
}

TEST(ChartModelTest, EmptyOneRowAndCrowdedCharts) {
  ChartModel empty;
  const ChartScene initial = LayoutChart(empty, 700, 550, TextMetrics{});
  // A model never given data shows the placeholder text and has no data points.
  EXPECT_TRUE(HasLabel(initial, "No trades to chart yet"));
  EXPECT_TRUE(initial.points.empty());

  ChartModel one;
  one.SetData({"07-Nov-05 14:30"}, {1000000.0});
  one.chartType = 3;
  const ChartScene single = LayoutChart(one, 700, 550, TextMetrics{});
  ASSERT_TRUE(single.points[0]);
  // A lone row is centred, with integer division giving the midpoint.
  EXPECT_EQ(single.points[0]->x, (single.plot.left + single.plot.right) / 2);
  // One point draws no line, only its filled marker.
  EXPECT_EQ(ShapesFilledWith(single, one.seriesColor), 1); // its marker

  ChartModel crowded;
  std::vector<std::string> labels;
  std::vector<std::optional<double>> values;
  for (int i = 0; i < 200; ++i) {
    labels.push_back("L" + std::to_string(1000 + i) + "-xx-yy 10:00");
    // % binds before +, so the values lie between 1,000,000 and 1,000,499.
    values.push_back(1000000.0 + i * 37 % 500);
  }
  crowded.SetData(labels, values);
  const ChartScene s = LayoutChart(crowded, 700, 550, TextMetrics{});
  int shown = 0;
  // Every row label starts with "L1" (rows 1000 to 1199), so this counts the row labels shown out
  // of 200.
  for (const auto& l : s.labels) shown += l.text.rfind("L1", 0) == 0;
  EXPECT_GT(shown, 2);
  EXPECT_LT(shown, 20); // thinned out so that they do not overlap

  // A 10 x 10 picture leaves no room for a plot, so nothing is drawn.
  EXPECT_TRUE(LayoutChart(one, 10, 10, TextMetrics{}).shapes.empty()); // too small to draw
}

TEST(ChartModelTest, BarsAndAreasStandOnZeroOrOnTheScalesFloor) {
  // Across zero, a bar stands up on the zero line or hangs down from it; a scale that does not
  // reach zero has the bars and the area stand on its floor, whatever the values' sign.
  struct Case {
    std::vector<std::optional<double>> values;
    bool zeroOnScale;
  };
  for (const Case& c :
       {Case{{-40.0, 25.0, 0.0, 60.0}, true}, Case{{1000000.0, 1004000.0, 998000.0}, false},
        Case{{-998000.0, -1004000.0}, false}}) {
    for (int type :
         {chart_type::k2dBar, chart_type::k3dBar, chart_type::k3dStep, chart_type::k2dArea}) {
      ChartModel m;
      m.SetData(std::vector<std::string>(c.values.size(), "row"), c.values);
      m.chartType = type;
      const ChartScene s = LayoutChart(m, 700, 550, TextMetrics{});
      // With no zero on the scale the base is the plot's bottom edge.
      int baseY = s.plot.bottom;
      if (c.zeroOnScale) {
        const auto zero = std::find_if(s.labels.begin(), s.labels.end(), [](const Label& l) {
          // The "0" sought is a right-aligned value-axis figure, not a row label.
          return l.text == "0" && l.align == Label::Align::kRight;
        });
        ASSERT_NE(zero, s.labels.end()) << type;
        // A label's at is its top edge, so half a line height lower is the tick's y.
        baseY = zero->at.y + TextMetrics{}.lineHeight / 2;
      }
      std::vector<Point> points;
      // value() would throw on a missing point; every value in these cases is set.
      for (const auto& p : s.points) points.push_back(p.value());
      std::vector<std::vector<Point>> faces; // bars' front faces, or the area
      for (const Shape& sh : s.shapes) {
        if (sh.fill == m.seriesColor) faces.push_back(sh.points);
      }
      const std::string where = std::to_string(type) + " from " + std::to_string(*c.values[0]);
      // The area polygon lists the data points, then two corners on the base, so it has two more
      // points than there are rows.
      if (type == chart_type::k2dArea) {
        ASSERT_EQ(faces.size(), 1u) << where;
        ASSERT_EQ(faces[0].size(), points.size() + 2) << where;
        EXPECT_EQ(faces[0][points.size()].y, baseY) << where;
        EXPECT_EQ(faces[0][points.size() + 1].y, baseY) << where;
        continue;
      }
      ASSERT_EQ(faces.size(), points.size()) << where;
      for (size_t i = 0; i < points.size(); ++i) {
        // Corners 0 and 2 are opposite corners of the front face. minmax lets a bar hang down from
        // zero (row 0, -40) as well as stand up (row 3, 60).
        EXPECT_EQ(std::minmax(faces[i][0].y, faces[i][2].y), std::minmax(points[i].y, baseY))
            << where << " row " << i;
      }
    }
  }
}

TEST(ChartModelTest, EveryBarStandsAboveARoundFloorBelowTheLowestValue) {
  // The lowest values on a round figure (the floor the scale would take), just above one, and
  // all below zero; at the results window's size, the preview's half and a larger print.
  const std::vector<std::vector<std::optional<double>>> series = {
      {1998750.0, 1998750.0, 1998250.0, 1998250.0},
      {1998750.0, 1998251.0, 1999000.0},
      {-1000.0, -1500.0, -1250.0},
  };
  // The results window's size, half of it for the preview, and a wider print.
  const std::pair<int, int> sizes[] = {{705, 553}, {353, 277}, {1133, 553}};
  for (const auto& values : series) {
    double lowest = *values[0];
    for (const auto& v : values) lowest = std::min(lowest, *v);
    for (int type : {chart_type::k2dBar, chart_type::k3dBar, chart_type::k3dStep}) {
      for (const auto& [width, height] : sizes) {
        ChartModel m;
        m.SetData(std::vector<std::string>(values.size(), "row"), values);
        m.chartType = type;
        const ChartScene s = LayoutChart(m, width, height, TextMetrics{});
        const std::string where = std::to_string(type) + " " + std::to_string(width) + " from " +
                                  std::to_string(*values[0]);
        std::vector<int> heights;
        for (const Shape& sh : s.shapes) {
          // For bars on the scale's floor corner 2 lies below corner 0, so the difference is the
          // bar's visible height.
          if (sh.fill == m.seriesColor) heights.push_back(sh.points[2].y - sh.points[0].y);
        }
        ASSERT_EQ(heights.size(), values.size()) << where;
        for (int h : heights) EXPECT_GE(h, 4) << where;
        // The floor is the lowest figure of the axis, a round one below the lowest value.
        double floor = 0;
        int floorY = -1;
        for (const Label& l : s.labels) {
          // Keeps the right-aligned figure lowest in the picture, which is the axis floor; figures
          // higher up are skipped.
          if (l.align != Label::Align::kRight || l.at.y <= floorY) continue;
          std::string digits;
          for (char c : l.text) {
            // Drops the default thousands commas so that stod reads the whole figure.
            if (c != ',') digits += c;
          }
          floor = std::stod(digits);
          floorY = l.at.y;
        }
        EXPECT_LT(floor, lowest) << where;
        // The floor is a multiple of 50. fmod of a negative multiple gives -0, which still equals
        // 0.
        EXPECT_EQ(std::fmod(floor, 50), 0) << where;
      }
    }
  }
}

} // namespace
} // namespace ml
