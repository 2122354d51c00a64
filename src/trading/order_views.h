#pragma once
// What the order operations read from and write to windows, as thin views: the trading panel
// implements TradingPanelView, the setup window SetupRatesView, the navigation panel StatusLine.
// Every read goes to the control afresh.
#include <string>

namespace ml {

// The trading panel.
class TradingPanelView {
 public:
  virtual ~TradingPanelView() = default;
  // The text of the volume box (txtContractVol).
  virtual std::string VolumeText() = 0;
  // Replaces the text of the info label (lblinfo).
  virtual void SetInfoText(const std::string& text) = 0;
  // Rewrites the panel's position texts and the large number windows from the position book and
  // the current bar. action only names what happened; it changes nothing in the texts.
  virtual void ShowPosition(const std::string& action) = 0;
};

// The setup window's charge rates.
class SetupRatesView {
 public:
  virtual ~SetupRatesView() = default;
  virtual std::string CommissionRateText() = 0; // txtcomm
  virtual std::string VatRateText() = 0;        // txtVAT
};

// The navigation panel's status line.
class StatusLine {
 public:
  virtual ~StatusLine() = default;
  // Shows text; an empty text shows "Loading... Please wait.".
  virtual void ShowStatus(const std::string& text) = 0;
};

} // namespace ml
