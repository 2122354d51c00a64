#pragma once
// How a security's period code ("D", "5", "10", ...) is produced from its interval, and how a
// code in force opens a security in the data library.
#include <optional>
#include <string>
#include <string_view>

namespace ml {

// Periodicity and interval with which the data library opens a security.
struct PeriodOpening {
  int periodicity; // 0 intraday, 1 daily
  int interval;    // -1 none, otherwise minutes
  bool operator==(const PeriodOpening&) const = default;
};

// The code the listing gives a security: "D" for interval -1 (whatever its periodicity), else
// the interval in decimal ("5", "60", also "0" or "1").
std::string PeriodCodeFor(int interval);

// The opening for a code: "D" -> {1, -1}; "5", "10", "15", "30", "60" -> {0, minutes}; any other
// text (compared exactly, case-sensitively) opens nothing.
std::optional<PeriodOpening> OpeningFor(std::string_view code);

// The interval text that a code looks for in a folder: "-1" for "D", else the code itself.
std::string WantedIntervalText(std::string_view code);

} // namespace ml
