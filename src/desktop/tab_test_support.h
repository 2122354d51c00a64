#pragma once
// For tests of the keyboard moves: a shown window of the program with two text boxes that are tab
// stops, and the controls that this thread gives the focus while it lives (a CBT hook of the
// thread).
#include <algorithm>
#include <string>
#include <vector>

#include "common/ports_test_support.h"
#include "desktop/window.h"

namespace ml::win::test {

class TabTestWindow {
 public:
  TabTestWindow() : window_(dialogs_) {
    current_ = this;
    window_.Create(0, L"keys", WS_POPUP | WS_VISIBLE, 0, 0, 200, 80);
    for (int i = 0; i < 2; ++i) {
      boxes[i] = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10,
                                   10 + 30 * i, 100, 20, window_.hwnd(), nullptr, nullptr, nullptr);
    }
    hook_ = ::SetWindowsHookExW(WH_CBT, &TabTestWindow::Hook, nullptr, ::GetCurrentThreadId());
  }
  ~TabTestWindow() {
    ::UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  TabTestWindow(const TabTestWindow&) = delete;
  TabTestWindow& operator=(const TabTestWindow&) = delete;

  HWND hwnd() const { return window_.hwnd(); }
  // Gives the first box the focus and forgets the focus given before.
  void FocusFirstBox() {
    ::SetFocus(boxes[0]);
    focused_.clear();
  }
  // Whether box 0 or 1 was given the focus since FocusFirstBox.
  bool GotFocus(int box) const {
    return std::find(focused_.begin(), focused_.end(), boxes[box]) != focused_.end();
  }
  // The text of box 0 or 1.
  std::wstring Text(int box) const {
    wchar_t text[64] = {};
    ::GetWindowTextW(boxes[box], text, 64);
    return text;
  }

  HWND boxes[2] = {};

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
    HWND to = reinterpret_cast<HWND>(wp);
    if (code == HCBT_SETFOCUS && to != nullptr && ::GetAncestor(to, GA_ROOT) != to &&
        current_ != nullptr) {
      current_->focused_.push_back(to);
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
  }

  static inline TabTestWindow* current_ = nullptr;
  FakeDialogs dialogs_;
  Window window_;
  HHOOK hook_ = nullptr;
  std::vector<HWND> focused_;
};

} // namespace ml::win::test
