/*
 * Draws a ChartModel into a Win32 child window and into a clipboard picture. Each paint lays the
 * model out with LayoutChart for the current client size and paints the ChartScene into a fresh
 * 24-bit DIB section with PaintChartScene. The result is then blitted to the window in one step.
 * PictureDib renders the same way and copies the bits behind a BITMAPINFOHEADER. The window works
 * in pixels but takes and reports sizes in twips.
 */
#include "ui/chart_window.h"

#include <cmath>
#include <cstring>

#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/fonts.h"
#include "desktop/handles.h"
#include "desktop/screen.h"
#include "ui/clipboard.h"

namespace ml {

namespace {

COLORREF Ref(Rgb c) { return RGB(c.r, c.g, c.b); }

win::Font MakeFont(int pixelHeight, bool bold, int escapement) {
  return win::MakeFont({.face = L"Tahoma",
                        .height = -pixelHeight,
                        .weight = bold ? FW_BOLD : FW_NORMAL,
                        .escapement = escapement});
}

// Font size of the chart's texts: grows a little with the picture, so that a chart enlarged in
// the print preview keeps its proportions readable.
int FontPixels(int width, int height) {
  const int side = std::min(width, height);
  // A quarter-step size rule clamped to 9..28 pixels: a 400x300 chart gives 300/40+2 = 9, 800x600
  // gives 17, and any side of 1040 or more gives 28.
  return std::max(9, std::min(28, side / 40 + 2));
}

TextMetrics Metrics(HDC dc) {
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  SIZE digits{};
  ::GetTextExtentPoint32W(dc, L"0123456789", 10, &digits);
  TextMetrics m;
  m.lineHeight = tm.tmHeight + tm.tmExternalLeading;
  // Takes the larger of the font's average width and the mean digit width rounded up; for example,
  // 61 pixels for ten digits gives 7.
  m.averageCharWidth = std::max<int>(tm.tmAveCharWidth, (digits.cx + 9) / 10);
  // The lambda keeps the raw dc and measures with whatever font is selected when it runs.
  // LayoutChart must therefore finish measuring while the caller's font is still selected.
  m.measure = [dc](const std::string& text) {
    const std::wstring w = Widen(text);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
    return static_cast<int>(size.cx);
  };
  return m;
}

// A 24-bit bottom-up DIB section of the given size with the chart drawn on it.
struct Rendered {
  win::Bitmap bitmap;
  void* bits = nullptr;
  int width = 0, height = 0;
};

// The model laid out for width x height pixels in the chart's font on dc.
ChartScene Lay(HDC dc, const ChartModel& model, int width, int height) {
  win::Font font = MakeFont(FontPixels(width, height), false, 0);
  // The font must stay selected until LayoutChart returns, because measure reads dc's current
  // font.
  win::SelectedObject keepFont(dc, font.get());
  return LayoutChart(model, width, height, Metrics(dc));
}

Rendered Render(const ChartModel& model, int width, int height) {
  Rendered r;
  // Clamped to at least 1 so CreateDIBSection never gets a zero or negative size.
  r.width = std::max(1, width);
  r.height = std::max(1, height);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = r.width;
  // A positive height makes the DIB bottom-up, the row order PictureDib copies out unchanged.
  bi.bmiHeader.biHeight = r.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  r.bitmap.reset(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &r.bits, nullptr, 0));
  if (!r.bitmap) err::ThrowOutOfMemory();
  win::DeviceContext mem = win::DeviceContext::CompatibleWith(nullptr);
  win::SelectedObject keep(mem.get(), r.bitmap.get());
  win::Font font = MakeFont(FontPixels(r.width, r.height), false, 0);
  win::SelectedObject keepFont(mem.get(), font.get());
  const ChartScene scene = LayoutChart(model, r.width, r.height, Metrics(mem.get()));
  PaintChartScene(mem.get(), scene, r.width, r.height);
  ::GdiFlush();
  return r;
}

} // namespace

void PaintChartScene(HDC dc, const ChartScene& scene, int width, int height) {
  {
    // The inner scope releases the brush right after the background fill.
    win::Brush bg(::CreateSolidBrush(Ref(scene.background)));
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, bg.get());
  }
  for (const Shape& s : scene.shapes) {
    // Shapes with no points are skipped, since Polygon and Polyline need at least one.
    if (s.points.empty()) continue;
    std::vector<POINT> pts;
    pts.reserve(s.points.size());
    for (const Point& p : s.points) pts.push_back(POINT{p.x, p.y});
    win::Pen pen(s.line ? ::CreatePen(PS_SOLID, s.lineWidth, Ref(*s.line)) : nullptr);
    win::Brush brush(s.fill ? ::CreateSolidBrush(Ref(*s.fill)) : nullptr);
    // A shape without a pen or fill selects NULL_PEN or NULL_BRUSH, so a fill-only shape has no
    // outline and an outline-only polygon stays hollow.
    win::SelectedObject usePen(dc,
                               pen ? static_cast<HGDIOBJ>(pen.get()) : ::GetStockObject(NULL_PEN));
    win::SelectedObject useBrush(
        dc, brush ? static_cast<HGDIOBJ>(brush.get()) : ::GetStockObject(NULL_BRUSH));
    // Closed shapes are drawn as polygons. Open shapes are drawn only when they have a line, so an
    // open fill-only shape draws nothing.
    if (s.closed) {
      ::Polygon(dc, pts.data(), static_cast<int>(pts.size()));
    } else if (s.line) {
      ::Polyline(dc, pts.data(), static_cast<int>(pts.size()));
    }
  }
  LOGFONTW base{};
  HGDIOBJ current = ::GetCurrentObject(dc, OBJ_FONT);
  ::GetObjectW(current, sizeof(base), &base);
  // Label fonts take the height of the font already selected on dc, which Render sets from
  // FontPixels. If that font reports height 0, 12 pixels are used.
  const int pixels = base.lfHeight != 0 ? std::abs(base.lfHeight) : 12;
  win::Font normal = MakeFont(pixels, false, 0);
  win::Font bold = MakeFont(pixels, true, 0);
  // Escapement is in tenths of a degree, so 900 turns the text 90 degrees to run upward.
  win::Font up = MakeFont(pixels, true, 900);
  ::SetBkMode(dc, TRANSPARENT);
  for (const Label& l : scene.labels) {
    const std::wstring text = Widen(l.text);
    win::SelectedObject useFont(dc, l.vertical ? up.get() : (l.bold ? bold.get() : normal.get()));
    ::SetTextColor(dc, Ref(l.color));
    UINT align = TA_TOP | TA_NOUPDATECP;
    int x = l.at.x;
    int y = l.at.y;
    if (l.vertical) {
      align |= TA_CENTER;
      // A vertical label is centred along its run, and its anchor moves left by half the font
      // height plus one; at 12 pixels that is 7.
      x -= pixels / 2 + 1;
    } else {
      align |= l.align == Label::Align::kCenter  ? TA_CENTER
               : l.align == Label::Align::kRight ? TA_RIGHT
                                                 : TA_LEFT;
    }
    ::SetTextAlign(dc, align);
    ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
  }
}

bool ChartWindow::CreateChild(HWND parent, int id, int x, int y, int width, int height) {
  return Create(0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height, parent,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

void ChartWindow::Refresh() {
  // Does nothing before the window exists. FALSE skips erasing, since OnPaint covers the whole
  // client area.
  if (IsCreated()) ::InvalidateRect(hwnd(), nullptr, FALSE);
}

namespace {
int ToPixels(double twips, int twipsPerPixel) {
  // Rounds to the nearest pixel: 1500 twips at 15 twips per pixel gives 100.
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}
} // namespace

void ChartWindow::Move(double leftTwips, double topTwips, double widthTwips, double heightTwips) {
  ::SetWindowPos(hwnd(), nullptr, ToPixels(leftTwips, win::TwipsPerPixelX()),
                 ToPixels(topTwips, win::TwipsPerPixelY()),
                 ToPixels(widthTwips, win::TwipsPerPixelX()),
                 ToPixels(heightTwips, win::TwipsPerPixelY()), SWP_NOZORDER | SWP_NOACTIVATE);
}

void ChartWindow::SetWidth(float twips) {
  // Rejects NaN, infinities and negatives before touching the window.
  if (!std::isfinite(twips) || twips < 0) err::ThrowInvalidPropertyValue();
  // The other dimension comes from the current client rectangle; SWP_NOMOVE keeps the position.
  RECT r{};
  ::GetClientRect(hwnd(), &r);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, ToPixels(twips, win::TwipsPerPixelX()), r.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ChartWindow::SetHeight(float twips) {
  if (!std::isfinite(twips) || twips < 0) err::ThrowInvalidPropertyValue();
  RECT r{};
  ::GetClientRect(hwnd(), &r);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, r.right, ToPixels(twips, win::TwipsPerPixelY()),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

double ChartWindow::Width() const {
  RECT r{};
  ::GetClientRect(hwnd(), &r);
  // The client width in pixels converted back to twips, so a value set through SetWidth reads back
  // rounded to whole pixels.
  return static_cast<double>(r.right) * win::TwipsPerPixelX();
}

double ChartWindow::Height() const {
  RECT r{};
  ::GetClientRect(hwnd(), &r);
  return static_cast<double>(r.bottom) * win::TwipsPerPixelY();
}

bool ChartWindow::HoldsPlot() const {
  RECT rc{};
  ::GetClientRect(hwnd(), &rc);
  win::DeviceContext mem = win::DeviceContext::CompatibleWith(nullptr);
  // Lays the chart out without painting, at the client size, and reports whether the layout left
  // the plot any width.
  return Lay(mem.get(), model_, rc.right, rc.bottom).plot.Width() > 0;
}

std::vector<uint8_t> ChartWindow::PictureDib() const {
  RECT rc{};
  ::GetClientRect(hwnd(), &rc);
  Rendered r = Render(model_, rc.right, rc.bottom);
  // Rows are padded to four bytes: a width of 10 gives 30 bytes, padded to 32.
  const size_t stride = (static_cast<size_t>(r.width) * 3 + 3) / 4 * 4;
  const size_t image = stride * static_cast<size_t>(r.height);
  // A packed DIB: the header is followed directly by the pixels, with no colour table, as 24-bit
  // BI_RGB needs none.
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + image);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(h);
  h.biWidth = r.width;
  h.biHeight = r.height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(image);
  h.biXPelsPerMeter = h.biYPelsPerMeter = 3780;
  std::memcpy(dib.data(), &h, sizeof(h));
  // Copying stride times height matches the DIB section, whose rows are padded to four bytes in
  // the same way.
  std::memcpy(dib.data() + sizeof(h), r.bits, image);
  return dib;
}

void ChartWindow::EditCopy() { PutClipboardDib(hwnd(), PictureDib()); }

void ChartWindow::ToDefaults() {
  model_.ToDefaults();
  Refresh();
}

LRESULT ChartWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1; // the paint covers everything
  return Window::HandleMessage(msg, wp, lp);
}

void ChartWindow::OnPaint(HDC dc, const RECT&) {
  RECT rc{};
  ::GetClientRect(hwnd(), &rc);
  // A minimised or zero-size client has nothing to show, so no bitmap is made.
  if (rc.right <= 0 || rc.bottom <= 0) return;
  // Drawing off-screen and copying in one BitBlt keeps the window from showing a half-drawn chart;
  // together with the skipped erase, this avoids flicker.
  Rendered r = Render(model_, rc.right, rc.bottom);
  win::DeviceContext mem = win::DeviceContext::CompatibleWith(dc);
  win::SelectedObject keep(mem.get(), r.bitmap.get());
  ::BitBlt(dc, 0, 0, rc.right, rc.bottom, mem.get(), 0, 0, SRCCOPY);
}

} // namespace ml
