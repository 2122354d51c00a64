/*
 * Converts between intervals and period codes. OpeningFor takes only "D" and the minute codes 5,
 * 10, 15, 30 and 60, so codes such as "0" that PeriodCodeFor can give open nothing.
 */
#include "bardata/period_rule.h"

namespace ml {

std::string PeriodCodeFor(int interval) {
  return interval == -1 ? std::string("D") : std::to_string(interval);
}

std::optional<PeriodOpening> OpeningFor(std::string_view code) {
  if (code == "D") return PeriodOpening{1, -1};
  for (int minutes : {5, 10, 15, 30, 60}) {
    // The match is on exact text, so "05" or " 5" never opens.
    if (code == std::to_string(minutes)) return PeriodOpening{0, minutes};
  }
  return std::nullopt;
}

std::string WantedIntervalText(std::string_view code) {
  return code == "D" ? std::string("-1") : std::string(code);
}

} // namespace ml
