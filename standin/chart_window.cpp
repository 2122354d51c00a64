/*
 * Implements the MDI child window that shows one security as a candle chart. OpenChartWindow
 * builds a ChartDoc, reads its bars and passes the document through WM_MDICREATE. ChartProc stores
 * it in GWLP_USERDATA on WM_NCCREATE and deletes it on WM_NCDESTROY. Painting draws the document
 * into a memory bitmap through the layout helpers. ReloadChart rereads the files, then updates the
 * caption and the picture.
 */
#include "chart_window.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "chart_layout.h"
#include "common/runtime_error.h"
#include "text.h"

namespace standin {

namespace {

// One chart: what it shows and the bars last read. The bars live only in memory; the files are
// closed between two reads.
struct ChartDoc {
  std::wstring folder;
  SecurityEntry security;
  std::vector<ml::Bar> bars;
  std::wstring error;

  // Either outcome leaves exactly one of bars and error filled, and Paint chooses what to show on
  // that basis. Project errors carry their own Description, and other standard exceptions fall
  // back to what().
  void Reload() {
    try {
      bars = LoadBars(Narrow(folder), security);
      error.clear();
    } catch (const ml::RuntimeError& e) {
      bars.clear();
      error = Widen(e.Description());
    } catch (const std::exception& e) {
      bars.clear();
      error = Widen(e.what());
    }
  }

  std::wstring Caption() const { return ChartCaption(Widen(security.symbol), folder, bars, error); }
};

// Null until WM_NCCREATE has run and after WM_NCDESTROY, so callers check the result.
ChartDoc* DocOf(HWND window) {
  return reinterpret_cast<ChartDoc*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Pixel sizes of the areas around the plot: the price axis on the right, the dates below, and the
// title above.
constexpr int kAxisWidth = 70;
constexpr int kDateHeight = 22;
constexpr int kTopMargin = 24;
constexpr int kLeftMargin = 6;
// Passed to FitBars as the fewest pixels one bar may take.
constexpr double kMinBarSpacing = 3.0;
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kGrid = RGB(225, 228, 235);
constexpr COLORREF kAxis = RGB(90, 90, 90);
constexpr COLORREF kUp = RGB(20, 140, 60);
constexpr COLORREF kDown = RGB(200, 40, 40);

void DrawText(HDC dc, int x, int y, const std::wstring& text, UINT align) {
  SetTextAlign(dc, align);
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

std::wstring ScaleLabel(double value, int decimals) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%.*f", decimals, value);
  return buf;
}

void Paint(const ChartDoc& doc, HDC dc, const RECT& client) {
  HBRUSH background = CreateSolidBrush(kBackground);
  FillRect(dc, &client, background);
  DeleteObject(background);
  SetBkMode(dc, TRANSPARENT);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ oldFont = SelectObject(dc, font);

  std::wstring title = Widen(doc.security.symbol);
  if (!doc.security.name.empty()) title += L" - " + Widen(doc.security.name);
  title += L"  (" + Widen(PeriodText(doc.security)) + L")";
  if (!doc.bars.empty()) {
    const ml::Bar& last = doc.bars.back();
    title += L"      Last: " + DateText(last.Date) + L" " + TimeText(last.Time) + L"  Close: " +
             PriceText(last.Close);
  }
  SetTextColor(dc, RGB(0, 0, 0));
  DrawText(dc, kLeftMargin, 4, title, TA_LEFT | TA_TOP);

  // The plot is the client area minus the title strip, the axis column and the date row.
  RECT plot{kLeftMargin, kTopMargin, client.right - kAxisWidth, client.bottom - kDateHeight};
  int plotWidth = plot.right - plot.left;
  int plotHeight = plot.bottom - plot.top;
  // Only one message is drawn instead of a chart. It is empty when the window is merely too small
  // for a plot. The font is restored on this path as well.
  if (!doc.error.empty() || doc.bars.empty() || plotWidth < 10 || plotHeight < 10) {
    std::wstring text = !doc.error.empty() ? L"Cannot read the data: " + doc.error
                        : doc.bars.empty() ? L"No bars"
                                           : L"";
    SetTextColor(dc, kAxis);
    DrawText(dc, (client.left + client.right) / 2, (client.top + client.bottom) / 2, text,
             TA_CENTER | TA_BASELINE);
    SelectObject(dc, oldFont);
    return;
  }

  BarWindow window = FitBars(doc.bars.size(), plotWidth, kMinBarSpacing);
  double low = 0, high = 0;
  PriceRange(doc.bars, window, &low, &high);
  // About one tick interval per 45 px, but at least 2. A 300 px plot asks for at most 6.
  PriceScale scale = NiceScale(low, high, std::max(2, plotHeight / 45));
  // Maps scale.low to plot.bottom and scale.high to plot.top. With scale 10 to 16 and a 300 px
  // plot, 13 lands 150 px above the bottom.
  auto y = [&](double v) {
    return plot.bottom -
           static_cast<int>(std::lround((v - scale.low) / (scale.high - scale.low) * plotHeight));
  };
  // Centres a bar in its slot: with 3 px spacing, the window's first bar sits 2 px right of
  // plot.left after rounding 1.5.
  auto x = [&](size_t i) {
    return plot.left + static_cast<int>(std::lround((static_cast<double>(i - window.first) + 0.5) *
                                                    window.spacing));
  };

  // Price grid and scale.
  HPEN gridPen = CreatePen(PS_SOLID, 1, kGrid);
  HPEN axisPen = CreatePen(PS_SOLID, 1, kAxis);
  HGDIOBJ oldPen = SelectObject(dc, gridPen);
  SetTextColor(dc, kAxis);
  // Rounded so that floating-point error in the division neither drops nor adds the top line. The
  // example scale of 10 to 16 by 2 draws 4 lines.
  int ticks = static_cast<int>(std::lround((scale.high - scale.low) / scale.step));
  for (int t = 0; t <= ticks; ++t) {
    double v = scale.low + t * scale.step;
    int ty = y(v);
    SelectObject(dc, gridPen);
    MoveToEx(dc, plot.left, ty, nullptr);
    LineTo(dc, plot.right, ty);
    SelectObject(dc, axisPen);
    MoveToEx(dc, plot.right, ty, nullptr);
    LineTo(dc, plot.right + 4, ty);
    DrawText(dc, plot.right + 7, ty, ScaleLabel(v, scale.decimals), TA_LEFT | TA_BASELINE);
  }

  // Date grid and labels.
  bool intraday = doc.security.periodicity == ml::periodicity::kIntraday;
  // Remembers the last labelled bar, so that intraday labels within the same day show only the
  // time.
  const ml::Bar* previous = nullptr;
  for (size_t i : DateLabelBars(doc.bars, window, intraday, 90)) {
    int tx = x(i);
    SelectObject(dc, gridPen);
    MoveToEx(dc, tx, plot.top, nullptr);
    LineTo(dc, tx, plot.bottom);
    SelectObject(dc, axisPen);
    MoveToEx(dc, tx, plot.bottom, nullptr);
    LineTo(dc, tx, plot.bottom + 4);
    DrawText(dc, tx + 2, plot.bottom + 5, DateLabel(doc.bars[i], previous, intraday),
             TA_LEFT | TA_TOP);
    previous = &doc.bars[i];
  }

  // Frame of the plot.
  SelectObject(dc, axisPen);
  // The null brush makes Rectangle draw only the outline. Rectangle leaves out its right and
  // bottom edges, hence the +1.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, plot.left, plot.top, plot.right + 1, plot.bottom + 1);

  // Candles: a wick from low to high and a body from open to close, hollow when the close is at
  // or above the open. Folders without an open field draw a tick at the close.
  HPEN upPen = CreatePen(PS_SOLID, 1, kUp);
  HPEN downPen = CreatePen(PS_SOLID, 1, kDown);
  HBRUSH downBrush = CreateSolidBrush(kDown);
  HBRUSH upBrush = CreateSolidBrush(kBackground);
  // Half the body width is 35% of the spacing, capped at 8 px. With 3 px spacing it is 1 px, which
  // gives a 3 px body.
  int half = std::clamp(static_cast<int>(window.spacing * 0.35), 0, 8);
  for (size_t i = window.first; i < window.first + window.count; ++i) {
    const ml::Bar& b = doc.bars[i];
    // Zero fields fall back to the close, or to the open and close, so such a bar stays on the
    // scale.
    double open = b.Open > 0 ? b.Open : b.Close;
    double hi = b.High > 0 ? b.High : std::max<double>(open, b.Close);
    double lo = b.Low > 0 ? b.Low : std::min<double>(open, b.Close);
    bool up = b.Close >= open;
    int cx = x(i);
    SelectObject(dc, up ? upPen : downPen);
    MoveToEx(dc, cx, y(hi), nullptr);
    // LineTo does not draw its end point, so the +1 makes the wick reach the low.
    LineTo(dc, cx, y(lo) + 1);
    int top = y(std::max<double>(open, b.Close));
    int bottom = y(std::min<double>(open, b.Close));
    if (half == 0) continue;
    SelectObject(dc, up ? upBrush : downBrush);
    // Up bars are filled with the background colour and down bars in red, both outlined in the
    // current pen. The max gives a body of at least one pixel when the open equals the close.
    Rectangle(dc, cx - half, top, cx + half + 1, std::max(bottom, top + 1) + 1);
  }

  // The pen and font are put back before the created objects are deleted, because GDI objects
  // still selected into a DC cannot be deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(gridPen);
  DeleteObject(axisPen);
  DeleteObject(upPen);
  DeleteObject(downPen);
  DeleteObject(downBrush);
  DeleteObject(upBrush);
}

void PaintBuffered(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HDC memory = CreateCompatibleDC(dc);
  // At least 1 by 1, since a minimised window has an empty client area. The bitmap is made
  // compatible with the window DC, not the memory DC, so it gets the screen's colour depth.
  HBITMAP bitmap =
      CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
  HGDIOBJ old = SelectObject(memory, bitmap);
  if (ChartDoc* doc = DocOf(window)) Paint(*doc, memory, client);
  // One copy of the finished picture replaces the screen content at once, which avoids flicker.
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(window, &ps);
}

LRESULT CALLBACK ChartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // For an MDI child, lpCreateParams points to the MDICREATESTRUCTW, whose lParam carries
        // the ChartDoc.
        auto* mdi = static_cast<MDICREATESTRUCTW*>(cs->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, mdi->lParam);
        // Breaks instead of returning, so DefMDIChildProcW still completes the creation.
        break;
      }
      case WM_NCDESTROY:
        delete DocOf(window);
        // Cleared so that any message arriving after the delete sees no document.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
      case WM_ERASEBKGND:
        // Paint covers the whole client area itself, so skipping the erase avoids a white flash.
        return 1;
      case WM_PAINT:
        PaintBuffered(window);
        return 0;
      case WM_SIZE:
        // The whole window is invalidated because layout depends on size. The break lets
        // DefMDIChildProcW still do its own sizing work for the MDI child.
        InvalidateRect(window, nullptr, FALSE);
        break;
    }
  } catch (const std::exception&) {
    // A chart that cannot paint stays blank rather than taking the program down.
    if (message == WM_PAINT) {
      // Validating the area stops Windows from sending WM_PAINT for it over and over. Other
      // messages that throw fall through to the default handling.
      ValidateRect(window, nullptr);
      return 0;
    }
  }
  return DefMDIChildProcW(window, message, wParam, lParam);
}

} // namespace

bool RegisterChartClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ChartProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.lpszClassName = kChartClass;
  // An earlier registration also counts as success, so this may be called more than once.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND OpenChartWindow(HWND mdiClient, const std::wstring& folder, const SecurityEntry& security) {
  auto doc = std::make_unique<ChartDoc>();
  // The folder is stored with a trailing backslash, the form LoadBars receives after Narrow.
  doc->folder = WithBackslash(folder);
  doc->security = security;
  // Read before creation, so the window starts with a caption that already shows the last bar or
  // the read error.
  doc->Reload();
  std::wstring caption = doc->Caption();
  MDICREATESTRUCTW mcs{};
  mcs.szClass = kChartClass;
  mcs.szTitle = caption.c_str();
  mcs.hOwner = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(mdiClient, GWLP_HINSTANCE));
  mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  mcs.style = WS_MAXIMIZE;
  // The window owns the document from WM_NCCREATE on and deletes it in WM_NCDESTROY.
  mcs.lParam = reinterpret_cast<LPARAM>(doc.release());
  HWND chart = reinterpret_cast<HWND>(
      SendMessageW(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  // Paints the new chart at once instead of waiting for the queue.
  if (chart) UpdateWindow(chart);
  return chart;
}

void ReloadChart(HWND chart) {
  // The class is checked first, because GWLP_USERDATA of any other window may hold anything.
  ChartDoc* doc = IsChartWindow(chart) ? DocOf(chart) : nullptr;
  if (!doc) return;
  doc->Reload();
  SetWindowTextW(chart, doc->Caption().c_str());
  InvalidateRect(chart, nullptr, FALSE);
  // Repaints synchronously, so the new bars appear before this returns.
  UpdateWindow(chart);
}

bool IsChartWindow(HWND window) {
  wchar_t name[64] = {};
  // GetClassNameW returns 0 on failure, which also yields false.
  return window && GetClassNameW(window, name, 64) && wcscmp(name, kChartClass) == 0;
}

} // namespace standin
