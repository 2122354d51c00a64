#include "setup/startup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "bardata/date_text.h"
#include "common/runtime_error.h"

namespace ml {
namespace {

int16_t Clamp16(double twips) {
  // A screen larger than a 16-bit position can hold is treated as the largest that fits, so the
  // windows still land on the visible part of it.
  if (twips > 32767.0) return 32767;
  return ToInt16(twips);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1 January 1970 of a civil date, and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Reads a run of 1 to maxDigits digits at pos; -1 when there is none.
int ReadNumber(const std::string& s, size_t& pos, size_t maxDigits) {
  size_t start = pos;
  int value = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) &&
         pos - start < maxDigits) {
    value = value * 10 + (s[pos] - '0');
    ++pos;
  }
  return pos == start ? -1 : value;
}

bool IsCalendarDate(int year, int month, int day) {
  return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

} // namespace

std::string SetupCaption() {
  return std::string(kProductName) + kProductVersion + " build " + kBuildNumber;
}

std::string SetupVersionLabel() { return std::string("version ") + kProductVersion; }

std::string GetProgramSetting(SettingsStore& store, const std::string& key,
                              const std::string& defaultValue) {
  return store.GetSetting(kSettingsApp, kSettingsSection, key, defaultValue);
}

void SaveProgramSetting(SettingsStore& store, const std::string& key, const std::string& value) {
  store.SaveSetting(kSettingsApp, kSettingsSection, key, value);
}

int16_t RefreshSeconds(const std::string& text, const NumberSeparators& seps) {
  try {
    return ToInt16(text, seps);
  } catch (const RuntimeError&) {
    return 0;
  }
}

int16_t DelayMilliseconds(const std::string& secondsText, const NumberSeparators& seps) {
  const double seconds = ParseNumber(secondsText, seps);
  const int16_t whole = seconds > 32.0 ? int16_t{32} : ToInt16(seconds);
  // Fits: |whole| is at most 32 (a negative text that large still overflows, as it should).
  return ToInt16(static_cast<double>(whole) * 1000.0);
}

FirstRunPlacement PlaceFirstRun(double screenWidth, double screenHeight, int setupWidth,
                                int setupHeight, int navHeight) {
  const int16_t width = Clamp16(screenWidth);
  const int16_t height = Clamp16(screenHeight);
  FirstRunPlacement p;
  p.setupTop = ToInt16(static_cast<double>(height) - setupHeight - 500);
  p.setupLeft = ToInt16(static_cast<double>(width) - setupWidth - 50);
  p.navTop = static_cast<double>(height) - 2.5 * navHeight - 500;
  p.navLeft = 100;
  return p;
}

TwipsPlace PlaceWithin(const TwipsRect& window, const TwipsRect& area) {
  // One direction: the start that keeps [start, start + size) within [from, from + room), the
  // start itself where it already is.
  auto within = [](int start, int size, int from, int room) {
    if (size >= room || start < from) return from;
    return start + size > from + room ? from + room - size : start;
  };
  return {within(window.left, window.width, area.left, area.width),
          within(window.top, window.height, area.top, area.height)};
}

std::string PositionText(double twips) { return DoubleText(twips, kPositionSeparators); }

int16_t PositionTwips(const std::string& text) { return ToInt16(text, kPositionSeparators); }

std::optional<int16_t> StoredPosition(const std::string& text) {
  try {
    return PositionTwips(text);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

std::vector<MarketPresetTexts> MarketPresetsFor(std::string_view path,
                                                const NumberSeparators& seps) {
  // The boxes are read back with the user's separators: "50,000" written as such would be read
  // as fifty where the decimal separator is a comma.
  auto money = [&seps](double figure) { return FormatNumber(figure, MoneyFormat, seps); };
  std::vector<MarketPresetTexts> out;
  if (path.find("SET") != std::string_view::npos) {
    out.push_back(
        {"SET", money(100), money(1000), money(1), FormatNumber(0.25, "0.0#", seps), true});
  }
  if (path.find("AFET") != std::string_view::npos) {
    out.push_back({"AFET", money(20000), money(1), money(5000), money(500), false});
  }
  if (path.find("TFEX") != std::string_view::npos) {
    out.push_back({"TFEX", money(50000), money(1), money(1000), money(450), false});
  }
  return out;
}

std::string StoredDateText(const CalendarTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  std::string text = buf;
  if (t.hour != 0 || t.minute != 0 || t.second != 0) {
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", t.hour, t.minute, t.second);
    text += buf;
  }
  return text;
}

std::optional<CalendarTime> ReadStoredDate(const std::string& raw, Locale& locale) {
  const std::string text = Trim(raw);
  const std::string sep = GetDateSeparator(locale);
  auto isSeparator = [&](size_t pos, size_t& len) {
    if (!sep.empty() && text.compare(pos, sep.size(), sep) == 0) {
      len = sep.size();
      return true;
    }
    len = 1;
    return pos < text.size() && (text[pos] == '/' || text[pos] == '-' || text[pos] == '.');
  };

  size_t pos = 0;
  int parts[3];
  size_t digits[3];
  for (int i = 0; i < 3; ++i) {
    const size_t start = pos;
    parts[i] = ReadNumber(text, pos, 4);
    if (parts[i] < 0) err::ThrowTypeMismatch();
    digits[i] = pos - start;
    if (i < 2) {
      size_t len = 0;
      if (!isSeparator(pos, len)) err::ThrowTypeMismatch();
      pos += len;
    }
  }
  CalendarTime t;
  bool ambiguous = false;
  if (digits[0] == 4) {
    t.year = parts[0];
    t.month = parts[1];
    t.day = parts[2];
    if (!IsCalendarDate(t.year, t.month, t.day)) err::ThrowTypeMismatch();
  } else if (digits[2] == 4) {
    // Written in the day-month or the month-day order of its run's short date pattern, which
    // may not be the user's pattern now.
    t.year = parts[2];
    const bool dayFirst = IsCalendarDate(t.year, parts[1], parts[0]);
    const bool monthFirst = IsCalendarDate(t.year, parts[0], parts[1]);
    if (!dayFirst && !monthFirst) err::ThrowTypeMismatch();
    ambiguous = dayFirst && monthFirst && parts[0] != parts[1];
    t.month = monthFirst ? parts[0] : parts[1];
    t.day = monthFirst ? parts[1] : parts[0];
  } else {
    // A year of two digits could stand at either end.
    ambiguous = true;
  }

  std::string rest = Trim(std::string_view(text).substr(pos));
  if (!rest.empty()) {
    size_t p = 0;
    t.hour = ReadNumber(rest, p, 2);
    if (t.hour < 0 || p >= rest.size() || rest[p] != ':') err::ThrowTypeMismatch();
    ++p;
    t.minute = ReadNumber(rest, p, 2);
    if (t.minute < 0) err::ThrowTypeMismatch();
    if (p < rest.size() && rest[p] == ':') {
      ++p;
      t.second = ReadNumber(rest, p, 2);
      if (t.second < 0) err::ThrowTypeMismatch();
    }
    std::string suffix = Trim(std::string_view(rest).substr(p));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (suffix == "AM" || suffix == "PM") {
      if (t.hour < 1 || t.hour > 12) err::ThrowTypeMismatch();
      t.hour = t.hour % 12 + (suffix == "PM" ? 12 : 0);
    } else if (!suffix.empty()) {
      err::ThrowTypeMismatch();
    }
    if (t.hour > 23 || t.minute > 59 || t.second > 59) err::ThrowTypeMismatch();
  }
  if (ambiguous) return std::nullopt;
  return t;
}

CalendarTime MinusDays(const CalendarTime& t, int days) {
  CalendarTime out = t;
  CivilFromDays(DaysFromCivil(t.year, t.month, t.day) - days, out.year, out.month, out.day);
  return out;
}

std::string MoneyBoxRefusal(const MoneyBox& box, std::string_view text,
                            const NumberSeparators& seps) {
  // The largest figure is written as the user is to type it.
  const std::string refusal =
      std::string("The ") + box.what + " (\"" + box.caption + "\") must be a number from 0 to " +
      (box.sixteenBit ? std::string("32767") : DoubleText(3.4E+38, seps)) + ".";
  double value = 0;
  try {
    value = ParseNumber(text, seps);
    // Read as the orders read it, so that a box Start lets through is one every order can use.
    if (box.sixteenBit) {
      ToInt16(text, seps);
    } else {
      StoreFloat(value);
    }
  } catch (const RuntimeError&) {
    return refusal;
  }
  return value >= 0 ? "" : refusal;
}

} // namespace ml
