#pragma once
// The arithmetic of a chart: which bars fit, the price scale, where dates are labelled, and the
// caption through which a chart reports its last bar.
#include <cstddef>
#include <string>
#include <vector>

#include "bardata/metastock_types.h"

namespace standin {

// The bars shown: the last `count` bars from `first`, `spacing` pixels apart.
struct BarWindow {
  size_t first = 0;
  size_t count = 0;
  double spacing = 0;
};

// Fits the most recent bars into plotWidth pixels, at least minSpacing pixels per bar; every bar
// when they all fit. No bars or no width give an empty window.
BarWindow FitBars(size_t total, int plotWidth, double minSpacing);

// A price axis: ticks at every multiple of step from low to high (both multiples of step),
// covering the values given, with `decimals` places needed to write a tick.
struct PriceScale {
  double low = 0;
  double high = 1;
  double step = 1;
  int decimals = 0;
};

// A scale of round steps (1, 2 or 5 times a power of ten) with at most maxTicks intervals that
// covers [minValue, maxValue]. Equal values get a small range around them.
PriceScale NiceScale(double minValue, double maxValue, int maxTicks);

// The lowest low and highest high of the window's bars (lows and highs of 0, which some folders
// hold for missing fields, fall back to the close).
void PriceRange(const std::vector<ml::Bar>& bars, const BarWindow& window, double* low,
                double* high);

// Bars (indexes into bars) that get a date label: the first bar of each month for daily and
// longer data, of each hour for intraday data, skipping any that would stand closer than
// minGapPx to the label before.
std::vector<size_t> DateLabelBars(const std::vector<ml::Bar>& bars, const BarWindow& window,
                                  bool intraday, double minGapPx);

// "Mar 2024" for daily and longer data; for intraday data "2024-03-05", or "14:00" when the
// label before (previousLabelled, null for none) is of the same day.
std::wstring DateLabel(const ml::Bar& bar, const ml::Bar* previousLabelled, bool intraday);

// "2024-03-05", "09:30:00", and the shortest text that reads back as the same float ("12.5").
std::wstring DateText(int32_t date);
std::wstring TimeText(int32_t time);
std::wstring PriceText(float value);

// The chart window's caption: "SYM (folder)  Last: 2024-03-05 00:00:00  Close: 12.5", or with
// "  No bars" when the security has none, or "  Cannot read: <reason>" when reading failed.
std::wstring ChartCaption(const std::wstring& symbol, const std::wstring& folder,
                          const std::vector<ml::Bar>& bars, const std::wstring& readError);

} // namespace standin
