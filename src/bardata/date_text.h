#pragma once
// Bar dates as the user reads them, and the folder chooser of the setup window.
#include <string>

#include "common/ports.h"
#include "common/records.h"

namespace ml {

// The user's date separator ("/"), asked afresh at every call; "" when the query fails.
std::string GetDateSeparator(Locale& locale);
// The user's short date pattern ("d/M/yyyy"), asked afresh at every call; "" when it fails.
std::string GetShortDateFormat(Locale& locale);

// date (YYYYMMDD) in the user's short date format, the pattern's widths deciding leading zeros
// and the year's width: 20051107 gives "11/7/2005" with M/d/yyyy, "07/11/2005" with dd/MM/yyyy.
// "N/A" for 0, without asking the locale. Month and day names ("MMM", "dddd") and the era
// ("gg") are the user's locale's. When the pattern is unusable (no separator in it, no day,
// month or year before or after one), or the locale gives no name or era that the pattern
// asks for, the valid date is written as yyyy-MM-dd; a number that is no calendar date is
// written as its year, month and day parts joined by "-" (or as the plain number when a part
// is negative). The result is never empty.
std::string DateText(DateNumber date, Locale& locale);

// The shell's folder chooser for file-system folders, owned by owner, prompt as its title line.
// The chosen folder without a trailing backslash, or "" when the user cancels.
std::string BrowseForFolder(Dialogs& dialogs, NativeWindow owner, const std::string& prompt);

} // namespace ml
