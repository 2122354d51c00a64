#pragma once
// DatePicker: a control for choosing one date, a month calendar (MonthView1) with a strip below it
// (Picture1) carrying OK (cmdOK) and Cancel (cmdcancel). OK reports the selected date to the host
// (DateSelected, time of day zero), Cancel reports the cancellation (Cancel); the control neither
// closes nor resets itself after either. Clicking a date only moves the focus to the strip. The
// control is 2,730 twips square whatever size its host gives it. Until InitDate is set it selects
// 13 August 2002; it accepts dates from 1 January 1753 to 31 December 9999.
#include <functional>
#include <memory>

#include "desktop/window.h"

namespace ml::win {

class DatePicker : public Window {
 public:
  static constexpr int kSizeTwips = 2730;
  static constexpr int kMonthViewId = 100;
  static constexpr int kPictureId = 101;
  static constexpr int kOkId = IDOK;
  static constexpr int kCancelId = IDCANCEL;

  explicit DatePicker(Dialogs& dialogs);
  ~DatePicker() override;

  // Creates the control as a child of host, its top left corner at (x, y) pixels of the host.
  bool CreateIn(HWND host, int x, int y, int controlId);

  // Selects the date part of New_InitDate in the month view.
  void InitDate(const SYSTEMTIME& New_InitDate);

  // Raised to the host: OK with the selected date (date part only), and Cancel.
  std::function<void(const SYSTEMTIME& ReturnDate)> DateSelected;
  std::function<void()> Cancel;

  HWND MonthView1() const { return monthView_; }
  HWND Picture1() const;
  HWND cmdOK() const { return ok_; }
  HWND cmdcancel() const { return cancel_; }

 protected:
  const wchar_t* ClassName() const override { return L"MarketloomDatePicker"; }
  void OnCreate() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  class Strip;
  SIZE SizePixels() const;

  std::unique_ptr<Strip> strip_;
  HWND monthView_ = nullptr;
  HWND ok_ = nullptr;
  HWND cancel_ = nullptr;
};

} // namespace ml::win
