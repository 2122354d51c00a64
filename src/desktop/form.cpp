/*
 * Runs a Form's life cycle and its geometry. Load creates the window only when it does not exist
 * yet, so a repeated Load reruns only the load step. Positions and sizes convert between twips and
 * screen pixels through the twips-per-pixel factors. A close request goes to the owner's unload
 * callback when one is set.
 */
#include "desktop/form.h"

#include "desktop/screen.h"

namespace ml::win {

void Form::Load() {
  if (!IsCreated()) CreateHidden();
  Form_Load();
}

void Form::Unload() {
  try {
    Form_Unload();
  } catch (...) {
    // The window is destroyed even when the unload step throws, and the failure is then passed on.
    Destroy();
    throw;
  }
  Destroy();
}

void Form::Show() {
  ::ShowWindow(hwnd(), SW_SHOW);
  ::UpdateWindow(hwnd());
}

void Form::Hide() { ::ShowWindow(hwnd(), SW_HIDE); }

bool Form::Visible() const { return ::IsWindowVisible(hwnd()) != FALSE; }

RECT Form::ScreenRect() const {
  RECT r{};
  ::GetWindowRect(hwnd(), &r);
  return r;
}

int Form::Left() const { return ScreenRect().left * TwipsPerPixelX(); }
int Form::Top() const { return ScreenRect().top * TwipsPerPixelY(); }
int Form::Width() const {
  const RECT r = ScreenRect();
  return (r.right - r.left) * TwipsPerPixelX();
}
int Form::Height() const {
  const RECT r = ScreenRect();
  return (r.bottom - r.top) * TwipsPerPixelY();
}

void Form::SetLeft(int twips) { Move(twips, Top()); }
void Form::SetTop(int twips) { Move(Left(), twips); }

// Twips are divided down to whole pixels, so a position read back can differ from the one set. At
// 15 twips per pixel, 100 twips becomes 6 pixels and reads back as 90.
void Form::Move(int leftTwips, int topTwips) {
  ::SetWindowPos(hwnd(), nullptr, leftTwips / TwipsPerPixelX(), topTwips / TwipsPerPixelY(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Resize(int widthTwips, int heightTwips) {
  ::SetWindowPos(hwnd(), nullptr, 0, 0, widthTwips / TwipsPerPixelX(),
                 heightTwips / TwipsPerPixelY(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Form::OnClose() {
  // With requestUnload set, the close is refused here and left to the collection, which unloads
  // the form. Without it, the close goes ahead.
  if (requestUnload) {
    requestUnload();
    return false;
  }
  return true;
}

} // namespace ml::win
