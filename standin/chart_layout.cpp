/*
 * Pure chart arithmetic with no window state. FitBars picks the visible slice of bars, PriceRange
 * finds its extremes, and NiceScale rounds those into an axis. DateLabelBars and DateLabel choose
 * and word the date labels, and the text helpers format dates, times, prices and the caption.
 * Dates are yyyymmdd integers and times are hhmmss integers, split into fields by division and
 * remainder.
 */
#include "chart_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace standin {

BarWindow FitBars(size_t total, int plotWidth, double minSpacing) {
  BarWindow w;
  if (total == 0 || plotWidth <= 0 || minSpacing <= 0) return w;
  // Truncates, so 500 bars in 600 px at 3 px fit 200 and give first 300 and spacing 3.0. With 50
  // bars all of them fit: first 0, spacing 12.0. If not even one bar fits, count is still forced
  // to 1.
  size_t fit = static_cast<size_t>(plotWidth / minSpacing);
  w.count = std::max<size_t>(1, std::min(total, fit));
  // Counting back from total keeps the newest bar at the right edge.
  w.first = total - w.count;
  w.spacing = static_cast<double>(plotWidth) / static_cast<double>(w.count);
  return w;
}

PriceScale NiceScale(double minValue, double maxValue, int maxTicks) {
  PriceScale s;
  if (!std::isfinite(minValue) || !std::isfinite(maxValue)) return s;
  if (minValue > maxValue) std::swap(minValue, maxValue);
  if (maxTicks < 1) maxTicks = 1;
  double range = maxValue - minValue;
  // Equal values are widened by 1% of their size, but by at least 0.01. For example, 50 and 50
  // become 49.5 to 50.5, so the log below never sees a zero range.
  if (range <= 0) {
    double pad = std::max(std::fabs(minValue) * 0.01, 0.01);
    minValue -= pad;
    maxValue += pad;
    range = maxValue - minValue;
  }
  // The smallest round step whose whole multiples around the range need at most maxTicks
  // intervals.
  double raw = range / maxTicks;
  // Power of ten at or below raw. With 10.3 to 14.7 and 4 ticks, raw is 1.1 and magnitude is 1.
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = magnitude;
  for (int k = 0;; ++k) {
    static const double kMultiples[] = {1.0, 2.0, 5.0};
    // Tries 1, 2, 5, 10, 20, 50 and so on times magnitude, since k / 3 is integer division. In the
    // example above, step 1 is below raw. Step 2 gives low 5 and high 8, which is 3 intervals, so
    // the scale becomes 10 to 16 by 2.
    step = kMultiples[k % 3] * magnitude * std::pow(10.0, k / 3);
    // The 1e-9 nudges keep a value lying exactly on a multiple from being pushed one step out by
    // floating-point error.
    double low = std::floor(minValue / step + 1e-9);
    double high = std::ceil(maxValue / step - 1e-9);
    if (step >= raw * (1 - 1e-9) && high - low <= maxTicks) {
      s.low = low * step;
      s.high = high * step;
      break;
    }
  }
  s.step = step;
  // Places needed for a multiple of step: none for steps of 1 and more, else as many as the
  // step's first significant digit needs.
  s.decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return s;
}

void PriceRange(const std::vector<ml::Bar>& bars, const BarWindow& window, double* low,
                double* high) {
  // Starts at infinities so that any bar replaces them. An empty window leaves lo above hi, and
  // both are then reported as 0.
  double lo = INFINITY, hi = -INFINITY;
  for (size_t i = window.first; i < window.first + window.count && i < bars.size(); ++i) {
    const ml::Bar& b = bars[i];
    double l = b.Low > 0 ? b.Low : b.Close;
    double h = b.High > 0 ? b.High : b.Close;
    // The close is included as well, so a bar whose high or low is wrong still lies inside the
    // range.
    lo = std::min({lo, l, static_cast<double>(b.Close)});
    hi = std::max({hi, h, static_cast<double>(b.Close)});
  }
  if (lo > hi) lo = hi = 0;
  *low = lo;
  *high = hi;
}

std::vector<size_t> DateLabelBars(const std::vector<ml::Bar>& bars, const BarWindow& window,
                                  bool intraday, double minGapPx) {
  std::vector<size_t> out;
  // Clamps the end to the vector, so a window larger than bars reads nothing past it.
  size_t end = std::min(bars.size(), window.first + window.count);
  double lastX = -INFINITY;
  int32_t lastKey = -1;
  for (size_t i = window.first; i < end; ++i) {
    // Daily keys are yyyymm, so 20240305 becomes 202403. Intraday keys are yyyymmddhh, so 20240305
    // at 143000 becomes 2024030514.
    int32_t key = intraday ? bars[i].Date * 100 + bars[i].Time / 10000 : bars[i].Date / 100;
    if (key == lastKey) continue;
    lastKey = key;
    double x = static_cast<double>(i - window.first) * window.spacing;
    // lastKey was already updated, so a bar skipped for crowding stays unlabelled. Later bars of
    // the same period are not retried. At 3 px spacing and a 90 px gap, labels stand at least 30
    // bars apart.
    if (x - lastX < minGapPx) continue;
    out.push_back(i);
    lastX = x;
  }
  return out;
}

std::wstring DateLabel(const ml::Bar& bar, const ml::Bar* previousLabelled, bool intraday) {
  if (intraday) {
    if (previousLabelled && previousLabelled->Date == bar.Date) {
      // Keeps the "hh:mm" of "hh:mm:ss".
      return TimeText(bar.Time).substr(0, 5);
    }
    return DateText(bar.Date);
  }
  static const wchar_t* kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                     L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
  int month = bar.Date / 100 % 100;
  // A month outside 1 to 12 falls back to the full date instead of indexing past the table.
  if (month < 1 || month > 12) return DateText(bar.Date);
  return std::wstring(kMonths[month - 1]) + L" " + std::to_wstring(bar.Date / 10000);
}

std::wstring DateText(int32_t date) {
  wchar_t buf[32];
  // Zero-padded fields: 20240305 becomes "2024-03-05".
  swprintf(buf, 32, L"%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
  return buf;
}

std::wstring TimeText(int32_t time) {
  wchar_t buf[32];
  swprintf(buf, 32, L"%02d:%02d:%02d", time / 10000, time / 100 % 100, time % 100);
  return buf;
}

std::wstring PriceText(float value) {
  char buf[64];
  // Fixed format without a precision writes the shortest digits that read back as the same float.
  // On failure the price is shown as "?".
  auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return L"?";
  return std::wstring(buf, result.ptr);
}

std::wstring ChartCaption(const std::wstring& symbol, const std::wstring& folder,
                          const std::vector<ml::Bar>& bars, const std::wstring& readError) {
  std::wstring caption = symbol + L" (" + folder + L")";
  // A read error outranks the bar count.
  if (!readError.empty()) return caption + L"  Cannot read: " + readError;
  if (bars.empty()) return caption + L"  No bars";
  const ml::Bar& last = bars.back();
  return caption + L"  Last: " + DateText(last.Date) + L" " + TimeText(last.Time) + L"  Close: " +
         PriceText(last.Close);
}

} // namespace standin
