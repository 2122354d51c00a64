#include "results/print_preview_layout.h"

#include <gtest/gtest.h>

#include "common/runtime_error.h"

namespace ml {
namespace {

// The results window's chart as the preview sees it: keeps the sizes it is given and counts the
// copies to the clipboard.
class FakeChart : public PreviewChart {
 public:
  void SetWidth(float twips) override {
    if (refuse) throw RuntimeError(err::kInvalidPropertyValue, "Invalid property value");
    width = twips;
  }
  void SetHeight(float twips) override { height = onePixelMore ? twips + 15 : twips; }
  double Width() override { return width; }
  double Height() override { return height; }
  int32_t& Chwd() override { return chwd; }
  int32_t& Chht() override { return chht; }
  void Recopy() override { ++copies; }

  float width = 10575, height = 8295;
  int32_t chwd = 10575, chht = 8295;
  int copies = 0;
  bool refuse = false;       // refuses any width
  bool onePixelMore = false; // takes a height one pixel of 15 twips larger
};

struct Loaded {
  FakeChart chart;
  PreviewModel m;
  Loaded() { m.Load(chart); }
  // A drag from one point of the page to another; the mouse events carry the pointer's place
  // inside the chart picture, which moves under it.
  void Drop(double fromX, double fromY, double toX, double toY) {
    m.MouseDown(fromX - m.PictureLeft(), fromY - m.PictureTop());
    m.MouseMove((fromX + toX) / 2 - m.PictureLeft(), (fromY + toY) / 2 - m.PictureTop());
    m.MouseUp(toX - m.PictureLeft(), toY - m.PictureTop());
  }
};

TEST(PreviewModelTest, FreshPreviewIsAPortraitPageAtHalfSizeWithTheChartAtItsCorner) {
  Loaded p;
  EXPECT_EQ(p.m.Zoom(), 50);
  EXPECT_EQ(p.m.ZoomText(), "50%");
  EXPECT_EQ(p.m.PageWidth(), 6000);
  EXPECT_EQ(p.m.PageHeight(), 8500);
  EXPECT_EQ(p.m.PageLeft(), 0);
  EXPECT_EQ(p.m.PageTop(), 0);
  EXPECT_FLOAT_EQ(p.chart.width, 5287.5f);
  EXPECT_FLOAT_EQ(p.chart.height, 4147.5f);
  EXPECT_EQ(p.m.ChartWidth(), 5288); // halves to even
  EXPECT_EQ(p.m.ChartHeight(), 4148);
  EXPECT_EQ(p.m.PictureLeft(), 0);
  EXPECT_EQ(p.m.PictureTop(), 0);
  EXPECT_EQ(p.chart.copies, 1); // the first zoom of the load only writes its text
  EXPECT_EQ(p.m.DropZoom(), 0.25);
  EXPECT_TRUE(p.m.PortraitChecked());
  EXPECT_EQ(p.m.PrintOrientation(), kOrientPortrait);
  EXPECT_EQ(p.m.PrintQualityCode(), kQualityMedium);
  EXPECT_EQ(p.m.CopyCount(), 1);
}

TEST(PreviewModelTest, TheDroppedPlaceScalesWithTheZoom) {
  Loaded p;
  p.Drop(10, 20, 1010, 2020); // the grabbed point follows the pointer: place (1000, 2000)
  EXPECT_FALSE(p.m.Dragging());
  EXPECT_EQ(p.m.DropLeft(), 1000);
  EXPECT_EQ(p.m.DropTop(), 2000);
  EXPECT_EQ(p.m.DropZoom(), 0.5);

  struct Case {
    int zoom;
    double left, top, pageW, pageH, chartW;
  };
  for (const Case& c :
       {Case{100, 2000, 4000, 12000, 17000, 10575}, Case{25, 500, 1000, 3000, 4250, 2643.75},
        Case{75, 1500, 3000, 9000, 12750, 7931.25}}) {
    p.m.ZoomChanged(c.zoom, p.chart);
    EXPECT_EQ(p.m.PictureLeft(), c.left) << c.zoom;
    EXPECT_EQ(p.m.PictureTop(), c.top) << c.zoom;
    EXPECT_EQ(p.m.PageWidth(), c.pageW) << c.zoom;
    EXPECT_EQ(p.m.PageHeight(), c.pageH) << c.zoom;
    EXPECT_FLOAT_EQ(p.chart.width, static_cast<float>(c.chartW)) << c.zoom;
    EXPECT_EQ(p.m.ZoomText(), std::to_string(c.zoom) + "%");
  }
}

TEST(PreviewModelTest, ZoomZeroHasNoSizeAndADropThereFreezesTheLayout) {
  Loaded p;
  p.Drop(0, 0, 300, 300);
  p.m.ZoomChanged(0, p.chart);
  EXPECT_EQ(p.m.PageWidth(), 0);
  EXPECT_EQ(p.m.PageHeight(), 0);
  EXPECT_EQ(p.chart.width, 0);
  EXPECT_EQ(p.m.PictureLeft(), 0);
  EXPECT_EQ(p.m.PictureTop(), 0);

  p.Drop(0, 0, 0, 0); // dropped at zoom 0
  EXPECT_EQ(p.m.DropZoom(), 0);
  const int copies = p.chart.copies;
  p.m.ZoomChanged(80, p.chart);
  EXPECT_EQ(p.m.ZoomText(), "80%");
  EXPECT_EQ(p.m.PageWidth(), 0); // only the text changes
  EXPECT_EQ(p.chart.copies, copies);

  p.m.ZoomChanged(0, p.chart);
  p.m.SizeChanged(0, 50, p.chart); // no size at 100 % to be told at zoom 0: ignored
  EXPECT_EQ(p.chart.chht, 8295);
  EXPECT_EQ(p.chart.copies, copies);

  p.Drop(0, 0, 0, 0);
  p.m.ZoomChanged(80, p.chart); // still frozen; a drop above 0 frees it again
  p.m.ZoomChanged(0, p.chart);
  EXPECT_EQ(p.m.PageWidth(), 0);
}

TEST(PreviewModelTest, SizeBarsScaleTheLastZoomsSizeAndFeedTheNextZoom) {
  Loaded p; // chart 5287.5 x 4147.5 at 50 %, ChartHeight 4148
  p.m.SizeChanged(0, 25, p.chart);
  EXPECT_FLOAT_EQ(p.chart.height, 4148.0f); // the size of the last zoom change
  p.m.SizeChanged(0, 50, p.chart);
  EXPECT_FLOAT_EQ(p.chart.height, 8296.0f); // twice that on the screen
  EXPECT_EQ(p.chart.chht, 16592);           // and at 100 %
  EXPECT_EQ(p.chart.chwd, 10575);           // the width is untouched
  p.m.SizeChanged(1, 40, p.chart);
  EXPECT_FLOAT_EQ(p.chart.width, 8460.8f); // 1.6 times 5288
  EXPECT_EQ(p.chart.chwd, 16922);
  EXPECT_EQ(p.m.PictureLeft(), 0); // the place does not change
  EXPECT_EQ(p.chart.copies, 4);

  p.m.ZoomChanged(100, p.chart); // the next zoom applies the new sizes
  EXPECT_FLOAT_EQ(p.chart.height, 16592.0f);
  EXPECT_FLOAT_EQ(p.chart.width, 16922.0f);
  EXPECT_EQ(p.m.ChartHeight(), 16592);
}

TEST(PreviewModelTest, ChartSizeAtFullZoomStopsAtThePagesLongSide) {
  Loaded p; // ChartWidth 5288 at 50 %: a bar of 40 gives 16,922 twips at 100 %, 41 too many
  struct Case {
    int zoom, bar;
    bool fits;
  };
  for (const Case& c : {Case{50, 40, true}, Case{50, 41, false}, Case{50, 100, false},
                        Case{5, 100, false}, Case{100, 25, true}}) {
    SCOPED_TRACE(std::to_string(c.zoom) + "% bar " + std::to_string(c.bar));
    p.m.ZoomChanged(c.zoom, p.chart);
    const FakeChart before = p.chart;
    try {
      p.m.SizeChanged(1, c.bar, p.chart);
      EXPECT_TRUE(c.fits);
    } catch (const RuntimeError& e) {
      EXPECT_FALSE(c.fits);
      EXPECT_EQ(e.Number(), err::kOverflow);
      EXPECT_EQ(e.Description(),
                "Overflow: the chart cannot grow any wider, or it would not fit on the page "
                "whichever way round the page is turned.");
      // The chart was not touched: neither resized nor copied again.
      EXPECT_EQ(p.chart.width, before.width);
      EXPECT_EQ(p.chart.chwd, before.chwd);
      EXPECT_EQ(p.chart.copies, before.copies);
    }
    EXPECT_LE(p.chart.chwd, kMaxChartTwips);
  }
  // A chart that keeps whole pixels may round the largest size up: the size at 100 % stays at
  // the bound.
  p.chart.onePixelMore = true;
  p.m.ZoomChanged(10, p.chart);
  p.m.SizeChanged(0, 25 * 1700 / p.m.ChartHeight(), p.chart);
  EXPECT_LE(p.chart.chht, kMaxChartTwips);
}

TEST(PreviewModelTest, AZoomTheChartRefusesLeavesTheFormerZoom) {
  Loaded p;
  p.Drop(10, 20, 1010, 2020);
  p.chart.refuse = true;
  EXPECT_THROW(p.m.ZoomChanged(100, p.chart), RuntimeError);
  EXPECT_EQ(p.m.Zoom(), 50);
  EXPECT_EQ(p.m.ZoomText(), "50%");
  EXPECT_EQ(p.m.PageWidth(), 6000);
  EXPECT_EQ(p.m.PictureLeft(), 1000);
  EXPECT_EQ(p.m.ChartWidth(), 5288);
  EXPECT_EQ(p.chart.copies, 1);
}

TEST(PreviewModelTest, OrientationSwapsThePageAtTheCurrentZoom) {
  Loaded p;
  p.m.ToggleOrientation();
  EXPECT_FALSE(p.m.PortraitChecked());
  EXPECT_EQ(p.m.PrintOrientation(), kOrientLandscape);
  EXPECT_EQ(p.m.PageWidth(), 8500);
  EXPECT_EQ(p.m.PageHeight(), 6000);
  p.m.ZoomChanged(100, p.chart); // the next zoom lays the page out from the check mark
  EXPECT_EQ(p.m.PageWidth(), 17000);
  EXPECT_EQ(p.m.PageHeight(), 12000);
  p.m.ToggleOrientation();
  EXPECT_TRUE(p.m.PortraitChecked());
  EXPECT_EQ(p.m.PrintOrientation(), kOrientPortrait);
  EXPECT_EQ(p.m.PageWidth(), 12000);
  EXPECT_EQ(p.m.PageHeight(), 17000);
}

TEST(PreviewModelTest, QualityCopiesAndPan) {
  Loaded p;
  struct Q {
    int index, code;
  };
  for (const Q& q : {Q{0, kQualityLow}, Q{2, kQualityHigh}, Q{1, kQualityMedium}}) {
    p.m.SetQuality(q.index);
    EXPECT_EQ(p.m.PrintQualityCode(), q.code);
    EXPECT_EQ(p.m.QualityIndex(), q.index);
  }
  p.m.SetCopies(9);
  EXPECT_EQ(p.m.CopyCount(), 10);
  p.m.SetCopies(0);
  EXPECT_EQ(p.m.CopyCount(), 1);

  p.m.PanH(14);
  p.m.PanV(14);
  EXPECT_EQ(p.m.PageLeft(), -5600); // the 6000-twip page almost out of view at 50 %
  EXPECT_EQ(p.m.PageTop(), -12600);
  p.m.PanH(1);
  EXPECT_EQ(p.m.PageLeft(), -400);
}

TEST(PreviewModelTest, AChartDraggedOffThePageKeepsItsPlace) {
  Loaded p;
  p.Drop(100, 100, -2900, 9100); // 3000 left of the page, below its bottom edge at 50 %
  EXPECT_EQ(p.m.DropLeft(), -3000);
  EXPECT_EQ(p.m.DropTop(), 9000);
  p.m.ZoomChanged(100, p.chart);
  EXPECT_EQ(p.m.PictureLeft(), -6000);
  EXPECT_EQ(p.m.PictureTop(), 18000);
}

} // namespace
} // namespace ml
