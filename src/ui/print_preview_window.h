#pragma once
// The print preview (graph2): one A4 page on the screen with the results window's chart picture on
// it. The user zooms the page, stretches the chart, drags it anywhere on the page, chooses
// orientation, quality and copies, and prints the picture at its place. The window keeps no chart
// of its own: each zoom or size change resizes the results window's chart, has it copy itself to
// the clipboard and shows the clipboard's picture. The arithmetic lives in PreviewModel.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/controls.h"
#include "desktop/form.h"
#include "desktop/handles.h"
#include "desktop/win.h"
#include "results/print_preview_layout.h"

namespace ml {

class Program;

// Control and menu IDs of the print preview.
namespace print_preview_window_ids {
inline constexpr int kPicture1 = 801; // the page
inline constexpr int kPicture2 = 802; // the chart picture
inline constexpr int kHScroll2 = 803; // zoom
inline constexpr int kLabel1 = 804;
inline constexpr int kChtscroll0 = 805; // chart height factor
inline constexpr int kChtscroll1 = 806; // chart width factor
inline constexpr int kLabel2 = 807;
inline constexpr int kLabel3 = 808;
inline constexpr int kHScroll1 = 809; // horizontal pan
inline constexpr int kVScroll1 = 810; // vertical pan
inline constexpr int kCmdPrint = 811;
inline constexpr int kCmdcancel = 812;
inline constexpr int kFrame1 = 813;
inline constexpr int kFrame2 = 814;
inline constexpr int kFrame3 = 815;
inline constexpr int kPageArea = 816;
// Menu items.
inline constexpr int kA4 = 850;
inline constexpr int kOr1 = 851;       // or1(0) "Portrait/Landscape"
inline constexpr int kPq1First = 852;  // pq1(0..2) "Low", "Medium", "High"
inline constexpr int kNoc1First = 860; // noc1(0..9) "1" to "10"
} // namespace print_preview_window_ids

// What printing needs of a printer; tests replace it (there is no printer under test).
struct PrintJob {
  int paperSize = 9;   // DMPAPER_A4
  int orientation = 1; // DMORIENT_PORTRAIT / DMORIENT_LANDSCAPE
  int quality = -3;    // DMRES_*
  int copies = 1;      // one page per copy
  int leftTwips = 0;   // the picture's place from the page's top left corner
  int topTwips = 0;
  std::vector<uint8_t> dib; // the picture (packed DIB), drawn at its own size
};
// Prints job on the default printer: one sheet per copy. RuntimeError 482 when no printer is
// installed or printing fails.
void PrintOnDefaultPrinter(const PrintJob& job);
// Draws one page of job on dc: the picture at its place and at its own size (its pixels at the
// screen's resolution), converted from twips with dc's resolution and printable offset.
void DrawPrintPage(HDC dc, const PrintJob& job);

class graph2 : public win::Form {
 public:
  explicit graph2(Program& program);
  ~graph2() override;
  graph2(const graph2&) = delete;
  graph2& operator=(const graph2&) = delete;

  std::string Name() const override { return "graph2"; }

  // Controls.
  win::Control Picture1;                 // the page
  win::Control Picture2;                 // the chart picture, child of the page
  win::Control HScroll2;                 // zoom, 0 to 100 percent
  win::Control Label1;                   // zoom text ("50%")
  std::array<win::Control, 2> chtscroll; // chart height (0) and width (1) factors, 0 to 100
  win::Control Label2, Label3;           // "Height", "Width"
  win::Control HScroll1;                 // horizontal pan, 0 to 14
  win::Control VScroll1;                 // vertical pan, 0 to 14
  win::Control cmdPrint, cmdcancel; // with their pictures: a printer (16 x 15), a cross (16 x 16)
  win::Control Frame1, Frame2, Frame3;

  // The printer; the default printer unless a test replaces it.
  std::function<void(const PrintJob&)> printer = PrintOnDefaultPrinter;

  // The page's and the chart picture's arithmetic and the print settings.
  const PreviewModel& Model() const { return model_; }
  // The menu item's check mark (menu id from print_preview_window_ids).
  bool MenuChecked(int id) const;

  void Form_Load() override;
  // Gives the results window's chart back its size at 100 %.
  void Form_Unload() override;

  // Event handlers.
  void HScroll2_Change();
  void chtscroll_Change(int Index);
  void Picture2_MouseDown(int Button, int Shift, float X, float Y);
  void Picture2_MouseMove(int Button, int Shift, float X, float Y);
  void Picture2_MouseUp(int Button, int Shift, float X, float Y);
  void HScroll1_Change();
  void VScroll1_Change();
  void or1_Click(int Index);
  void pq1_Click(int Index);
  void noc1_Click(int Index);
  void cmdPrint_Click();
  void cmdcancel_Click();
  void PrintChart();

 protected:
  void CreateHidden() override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  class ChartAccess;
  class Pane;
  // The steps of CreateHidden.
  void CreateMenuBar();
  void CreateSizedToClient();
  void CreatePanes();
  void PaintPicture(HDC dc);
  void CreatePanelControls();
  void AddTooltips();
  void SetBarRanges();
  void CheckLoadMarks();
  void TakeClipboardPicture();
  void ApplyLayout();
  void SetMenuCheck(int id, bool on);
  void Scroll(HWND bar, WPARAM wp);
  void BarScrolled(HWND bar, WPARAM wp);
  void Tell(const std::string& failure);

  Program& program_;
  PreviewModel model_;
  std::unique_ptr<ChartAccess> chart_;
  std::unique_ptr<Pane> pageArea_, page_, picture_;
  std::vector<uint8_t> pictureDib_;          // the clipboard's picture as a packed DIB
  int pictureWidth_ = 0, pictureHeight_ = 0; // its size in pixels
  win::Font font_;
  win::Bitmap printPicture_, cancelPicture_;
  HMENU menu_ = nullptr;
  bool telling_ = false;     // a failure is being told in a box
  std::string pressFailure_; // a step of the bar held down failed: told when the press ends
};

} // namespace ml
