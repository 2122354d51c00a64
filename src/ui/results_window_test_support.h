#pragma once
// Test helpers for the results windows: a program with the fake platform and a fresh portfolio
// database, trade rows of a short replay, the clipboard's picture, and the windows' skins.
#include <gtest/gtest.h>

#include <string>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "common/test_support.h"
#include "portfoliodb/portfolio_db_test_support.h"
#include "ui/program.h"
#include "ui/results_window.h"
#include "ui/window_test_support.h"

namespace ml::test {

// The size of the program's bitmap resource id, and the colour of its pixel at (x, y).
struct ResourcePixel {
  SIZE size{};
  COLORREF colour = CLR_INVALID;
};
inline ResourcePixel BitmapResourcePixel(int id, int x, int y) {
  win::Bitmap picture(static_cast<HBITMAP>(::LoadImageW(
      ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!picture) return {};
  BITMAP info{};
  ::GetObjectW(picture.get(), sizeof(info), &info);
  win::DeviceContext dc = win::DeviceContext::CompatibleWith(nullptr);
  win::SelectedObject keep(dc.get(), picture.get());
  return {{info.bmWidth, info.bmHeight}, ::GetPixel(dc.get(), x, y)};
}

// How many pixels of colour the control paints on its face (WM_PRINTCLIENT into a memory picture).
inline int PixelsOfColour(HWND control, COLORREF colour) {
  RECT rc{};
  ::GetClientRect(control, &rc);
  win::DeviceContext screen = win::DeviceContext::ForWindow(control);
  win::Bitmap face(::CreateCompatibleBitmap(screen.get(), rc.right, rc.bottom));
  win::DeviceContext dc = win::DeviceContext::CompatibleWith(screen.get());
  win::SelectedObject keep(dc.get(), face.get());
  ::SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
  int n = 0;
  for (int y = 0; y < rc.bottom; ++y) {
    for (int x = 0; x < rc.right; ++x) n += ::GetPixel(dc.get(), x, y) == colour ? 1 : 0;
  }
  return n;
}

// The colour at (x, y) of the ground that wnd paints when its background is erased.
inline COLORREF GroundPixel(HWND wnd, int x, int y) {
  RECT rc{};
  ::GetClientRect(wnd, &rc);
  win::DeviceContext screen = win::DeviceContext::ForWindow(wnd);
  win::Bitmap ground(::CreateCompatibleBitmap(screen.get(), rc.right, rc.bottom));
  win::DeviceContext dc = win::DeviceContext::CompatibleWith(screen.get());
  win::SelectedObject keep(dc.get(), ground.get());
  ::SendMessageW(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0);
  return ::GetPixel(dc.get(), x, y);
}

// A program whose database is a fresh file; the results window's dialogs answer by script.
class ResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenConnection(program.Db.Connection, (dir.Path() / kPortfolioDbFileName).string(), false, "",
                   MonthFirst);
  }
  void TearDown() override {
    if (program.forms.IfLoaded<FrmResult>()) program.forms.Unload<FrmResult>();
    program.forms.CollectGarbage();
  }
  void Insert(const Trade& t) { InsertRow(program.Db.Connection, kTradeTable, TradeRow(t)); }

  // A Long, its offset and a Short with its offset, on dates whose texts do not sort by time.
  void InsertReplay() {
    Trade t;
    t.date = 20051107;
    t.time = "10:00:00";
    t.lAmount = 2;
    t.lAccum = 2;
    t.commission = 30;
    t.portfolio = 999970;
    Insert(t);
    t = Trade{};
    t.position = "Offset Long";
    t.date = 20051201;
    t.time = "11:30:00";
    t.lOffset = 2;
    t.lRealised = 50;
    t.balancePoint = 50;
    t.commission = 30;
    t.portfolio = 1004940;
    Insert(t);
    t = Trade{};
    t.position = "Short";
    t.date = 20060103;
    t.time = "09:55:00";
    t.sAmount = 1;
    t.sAccum = 1;
    t.commission = 15.5f;
    t.portfolio = 1004924.5f;
    Insert(t);
    t = Trade{};
    t.position = "Offset Short";
    t.date = 20060110;
    t.time = "14:30:00";
    t.sOffset = 1;
    t.sRealised = -12.25f;
    t.balancePoint = 37.75f;
    t.commission = 15.5f;
    t.portfolio = 1003686.5f;
    Insert(t);
  }

  // Loads the results window with scripted dialogs that fail the test when shown unexpectedly.
  FrmResult& Results() {
    FrmResult& f = program.forms.Get<FrmResult>();
    {
      f.dialogsPort.ShowSave = [this](HWND, const std::string& filter, const std::string& ext) {
        filters.push_back(filter + "/" + ext);
        if (savePath.empty()) throw RuntimeError(err::kCancelError, "Cancel was selected.");
        return savePath;
      };
      f.dialogsPort.ShowColor = [this](HWND) -> int32_t {
        if (colorError) throw *colorError;
        return chosenColor;
      };
    }
    return f;
  }

  TempDir dir;
  TestPlatform tp;
  Program program{tp.Make()};
  std::string savePath;                   // "" cancels the Save As dialog
  std::vector<std::string> filters;       // filter/extension of each Save As shown
  int32_t chosenColor = 0;                // the colour dialog's answer
  std::optional<RuntimeError> colorError; // or its failure
};

} // namespace ml::test
