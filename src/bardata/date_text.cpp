#include "bardata/date_text.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "common/conversions.h"

namespace ml {
namespace {

// The pattern and the separator are compared character by character, so a separator or a
// literal outside ASCII must not be cut into its bytes.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + len > s.size()) len = 1;
    char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

struct DateParts {
  int year;
  int month;
  int day;
};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool IsCalendarDate(const DateParts& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month);
}

// 0 = Sunday.
int DayOfWeek(const DateParts& d) {
  static constexpr std::array<int, 12> kOffsets = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = d.month < 3 ? d.year - 1 : d.year;
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[d.month - 1] + d.day) % 7;
}

std::string Padded(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// A valid date written with a short date pattern: d, dd, ddd, dddd; M, MM, MMM, MMMM; y, yy,
// yyyy; g, gg (letters in either case); text in single quotes as it stands ('' for a quote);
// any other character as it stands. Names and the era are the locale's; nothing when the
// locale gives none for one of them, so that no half-written date is shown.
std::optional<std::string> FormatDate(const DateParts& d, std::string_view pattern,
                                      Locale& locale) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (c == '\'') {
      size_t j = i + 1;
      if (j < pattern.size() && pattern[j] == '\'') {
        out += '\'';
        i = j + 1;
        continue;
      }
      while (j < pattern.size() && pattern[j] != '\'') out += pattern[j++];
      i = j + 1;
      continue;
    }
    if (lower != 'd' && lower != 'm' && lower != 'y' && lower != 'g') {
      out += c;
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && (pattern[i + run] | 0x20) == lower) ++run;
    i += run;
    std::string name;
    if (lower == 'g') {
      name = locale.EraName(d.year, d.month, d.day);
    } else if (lower == 'y') {
      out += run <= 2 ? Padded(d.year % 100, static_cast<int>(run)) : Padded(d.year, 4);
      continue;
    } else if (run <= 2) {
      out += Padded(lower == 'd' ? d.day : d.month, static_cast<int>(run));
      continue;
    } else if (lower == 'd') {
      name = locale.DayName(DayOfWeek(d), run == 3);
    } else {
      name = locale.MonthName(d.month, run == 3);
    }
    if (name.empty()) return std::nullopt;
    out += name;
  }
  return out;
}

// The text for a date that the user's pattern cannot write, or for a number that is no date.
std::string PlainDateText(DateNumber date, const DateParts& d) {
  if (d.year < 0 || d.month < 0 || d.day < 0) return std::to_string(date);
  return Padded(d.year, 4) + "-" + Padded(d.month, 2) + "-" + Padded(d.day, 2);
}

} // namespace

std::string GetDateSeparator(Locale& locale) { return locale.DateSeparator(); }

std::string GetShortDateFormat(Locale& locale) { return locale.ShortDatePattern(); }

std::string DateText(DateNumber date, Locale& locale) {
  if (date == 0) return "N/A";

  // The parts are split with rounding, not truncation: a day part of 51 to 99 carries into the
  // month, as the program has always shown such numbers.
  DateParts parts;
  parts.day = date % 100;
  int32_t monthYear = ToInt32(date / 100.0);
  parts.month = monthYear % 100;
  parts.year = ToInt32(monthYear / 100.0);

  std::string sepText = GetDateSeparator(locale);
  std::string pattern = GetShortDateFormat(locale);
  if (!IsCalendarDate(parts)) return PlainDateText(date, parts);

  // Which parts the pattern shows next to its separators decides whether it can write a date:
  // the letter before the first separator, then before and after each further one.
  std::u32string sep = Decode(sepText);
  std::u32string pat = Decode(pattern);
  bool selected = false;
  auto test = [&](size_t pos) {
    if (pos >= pat.size()) return;
    char32_t c = pat[pos];
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    if (c == U'd' || c == U'm' || c == U'y') selected = true;
  };
  size_t p = sep.empty() ? std::u32string::npos : pat.find(sep);
  if (p != std::u32string::npos) {
    if (p > 0) test(p - 1);
    while ((p = pat.find(sep, p + 1)) != std::u32string::npos) {
      test(p - 1);
      test(p + 1);
    }
  }
  if (!selected) return PlainDateText(date, parts);
  return FormatDate(parts, pattern, locale).value_or(PlainDateText(date, parts));
}

std::string BrowseForFolder(Dialogs& dialogs, NativeWindow owner, const std::string& prompt) {
  std::string path = dialogs.BrowseForFolder(owner, prompt);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

} // namespace ml
