#pragma once
// The program-wide records of the bar data and the replay, read and written by several parts of
// the program. Plain data; one instance of each lives in the Program object.
#include <cstdint>
#include <string>
#include <vector>

namespace ml {

// A date as the integer YYYYMMDD (0 for none) and a time as HHMMSS.
using DateNumber = int32_t;
using TimeNumber = int32_t;

// The bars of the security being replayed, as eight parallel arrays of one length indexed from 0
// by the bar index. Replaced whole by the bar loading only.
struct BarSeries {
  std::vector<int32_t> Dates;
  std::vector<int32_t> Times;
  std::vector<float> Opens;
  std::vector<float> Highs;
  std::vector<float> Lows;
  std::vector<float> Closes;
  std::vector<float> Volumes;
  std::vector<float> OpenInterest;

  // The index of the last bar; -1 when the series holds no bar.
  int32_t LastIndex() const { return static_cast<int32_t>(Dates.size()) - 1; }
};

// Where the replay stands. Bar indexes are 32-bit: MetaStock's files hold up to 65,500 bars.
struct ReplayState {
  std::string DataFolder;
  std::string WorkFolder;               // the folder Simulate inside the data folder
  std::string Symbol;                   // upper case
  std::vector<std::string> PeriodCodes; // one code per entry of the security list, plus one ""
  std::string SymbolInterval;           // the interval text written into each trade row
  int32_t LoadedInterval = -1; // interval of the security whose bars BarSeries holds; -1: daily
  int32_t CurrentBar = 0;
  int32_t LastBar = 0;
  float CurrentPrice = 0.0f;
  bool StopRequested = false;
  uint32_t FeedRun = 0;       // a start (preparing or feeding) ends once this changes: a newer
                              // start, Close & Return
  bool FreshStartDue = false; // a fresh start failed: the next start of any kind starts fresh
  bool Preparing = false;     // a start has not reached its feed loop, or the replay tells why it
                              // stops; no other start begins meanwhile (Close & Return clears it)
  int16_t BarDelay = 0;       // milliseconds
  std::string ChartAppTitle;  // "MetaStock"
  std::string StartDateText;
  std::string StartTimeText;
  std::string CurrentDateText;
  std::string CurrentTimeText;
};

// Saved window positions: decimal texts of twips, "0" for not placed yet.
struct WindowPositions {
  std::string Top = "0";
  std::string Left = "0";
  std::string NavTop = "0";
  std::string NavLeft = "0";
};

} // namespace ml
