/*
 * Creates one topmost tooltip window per owner on first use and registers each control as a tool
 * keyed by its window handle; TTF_SUBCLASS lets the tooltip watch the control's mouse messages
 * itself. The read-back functions find a tool by owner and control or by hit-testing a point, then
 * return its text as drawn, with access-key ampersands resolved unless the window has
 * TTS_NOPREFIX.
 */
#include "ui/tooltips.h"

#include <commctrl.h>

#include "common/utf16.h"

namespace ml {

namespace {

// What the tooltip draws of info's text: DrawText's prefix rule unless the window has
// TTS_NOPREFIX.
std::string DrawnText(HWND tooltip, TTTOOLINFOW& info) {
  wchar_t buffer[INFOTIPSIZE] = {};
  info.lpszText = buffer;
  ::SendMessageW(tooltip, TTM_GETTEXTW, INFOTIPSIZE, reinterpret_cast<LPARAM>(&info));
  std::wstring text = buffer;
  if ((::GetWindowLongW(tooltip, GWL_STYLE) & TTS_NOPREFIX) == 0) {
    std::wstring drawn;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'&') {
        // An ampersand is dropped and the next character is kept as is, so "a&&b" gives "a&b" and
        // "&x" gives "x"; a trailing lone "&" is dropped.
        if (++i == text.size()) break;
      }
      drawn += text[i];
    }
    text = drawn;
  }
  return Narrow(text);
}

} // namespace

HWND NewTooltipWindow(HWND owner) {
  return ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                           ::GetModuleHandleW(nullptr), nullptr);
}

void AddTooltip(HWND& tooltip, HWND owner, HWND control, const std::string& text) {
  if (tooltip == nullptr) {
    tooltip = NewTooltipWindow(owner);
    if (tooltip == nullptr) return; // a missing tip is no reason to fail the window
  }
  std::wstring wide = Widen(text);
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = owner;
  // With TTF_IDISHWND, uId is the control's handle and the tool covers that control's whole
  // window.
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = wide.data();
  ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

std::string ShownTooltipText(HWND tooltip, HWND owner, HWND control) {
  if (tooltip == nullptr) return {};
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = owner;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  // A false reply means owner has no tool for control, so the tip reads "".
  if (!::SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) return {};
  return DrawnText(tooltip, info);
}

std::string ShownTooltipTextAt(HWND tooltip, HWND window, POINT point) {
  if (tooltip == nullptr) return {};
  TTHITTESTINFOW hit{};
  hit.hwnd = window;
  hit.pt = point;
  hit.ti.cbSize = sizeof(hit.ti);
  // On success TTM_HITTESTW fills hit.ti with the tool covering point.
  if (!::SendMessageW(tooltip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit))) return {};
  return DrawnText(tooltip, hit.ti);
}

} // namespace ml
