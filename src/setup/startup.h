#pragma once
// The portable rules of the program's start-up and shut-down: the settings keys and their
// defaults, the fixed texts, the placement of the setup window and the navigation panel, the
// market presets that follow the data folder's path, and the start date's text as it is stored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/conversions.h"
#include "common/ports.h"

namespace ml {

// The complete list of settings keys (spelled as stored).
namespace setting {
inline constexpr const char* kSymbol = "Symbol";
inline constexpr const char* kRefresh = "Refresh"; // seconds between replayed bars
inline constexpr const char* kTop = "Top";         // setup window, twips
inline constexpr const char* kLeft = "Left";
inline constexpr const char* kNavTop = "NavTop"; // navigation panel, twips
inline constexpr const char* kNavLeft = "NavLeft";
inline constexpr const char* kSelectDate = "SelectDate"; // "" means today minus 365 days
inline constexpr const char* kLastPath = "LastPath";     // the data folder
inline constexpr const char* kPorfolioTransparent = "PorfolioTransparent";
inline constexpr const char* kControlPannelTransparent = "ControlPannelTransparent";
} // namespace setting

inline constexpr const char* kDefaultRefresh = "3";
inline constexpr const char* kDefaultPosition = "0"; // not placed yet
inline constexpr const char* kDefaultDataFolder = "C:\\MetaStock Data\\Samples\\";
inline constexpr const char* kDefaultSymbol = "SET";
inline constexpr const char* kChartAppTitle = "MetaStock";
inline constexpr const char* kWorkFolderSuffix = "\\Simulate";

// Fixed texts of the setup window.
inline constexpr const char* kProductName = "Marketloom";
inline constexpr const char* kProductVersion = "1.0";
inline constexpr const char* kBuildNumber = "20071018";
std::string SetupCaption();      // "Marketloom1.0 build 20071018"
std::string SetupVersionLabel(); // "version 1.0"

// A settings value of the program's section.
std::string GetProgramSetting(SettingsStore& store, const std::string& key,
                              const std::string& defaultValue);
void SaveProgramSetting(SettingsStore& store, const std::string& key, const std::string& value);

// The delay between bars as stored ("Refresh", seconds) read as a 16-bit whole number; a text
// that is no number gives 0.
int16_t RefreshSeconds(const std::string& text, const NumberSeparators& seps);
// The delay list's text (seconds) as milliseconds. A delay longer than the longest wait that the
// replay can hold (32 seconds) gives that longest wait, 32,000 ms; a text that is no number raises
// RuntimeError 13.
int16_t DelayMilliseconds(const std::string& secondsText, const NumberSeparators& seps);

// Where the setup window and the navigation panel go at the first run (twips).
struct FirstRunPlacement {
  int16_t setupTop = 0;
  int16_t setupLeft = 0;
  double navTop = 0; // may end in .5; the panel itself is placed at its 16-bit rounding
  int16_t navLeft = 100;
};
// screenWidth and screenHeight are the screen's size in twips; each is first taken as a 16-bit
// signed integer (halves to even; a screen beyond 32,767 twips counts as 32,767). The setup window
// sits 500 twips above the bottom and 50 twips left of the right edge; the panel 500 twips above
// 2.5 times its own height from the bottom, 100 twips from the left.
FirstRunPlacement PlaceFirstRun(double screenWidth, double screenHeight, int setupWidth,
                                int setupHeight, int navHeight);
// True when the stored setup window top means "not placed yet".
inline bool IsFirstRun(const std::string& topText) { return topText == kDefaultPosition; }

// A window's place and size, or a monitor's work area, in twips of the screen.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
struct TwipsPlace {
  int left = 0;
  int top = 0;
  bool operator==(const TwipsPlace&) const = default;
};
// Where window goes so that it lies wholly within area: its own place when it does; else moved
// onto the area, in each direction by no more than it must (a stored place below a shorter screen
// comes up to its bottom edge). A window wider or taller than the area lines up with the area's
// left or top edge.
TwipsPlace PlaceWithin(const TwipsRect& window, const TwipsRect& area);

// Window positions (the settings "Top", "Left", "NavTop", "NavLeft" and WindowPositions) are
// written and read with one rule whatever the user's locale: a "." before the decimals and no
// group separators ("8132.5", "-100").
inline const NumberSeparators kPositionSeparators{".", ""};
// A position in twips as such a text.
std::string PositionText(double twips);
// A position text as twips: a 16-bit signed integer, halves to even. RuntimeError 13 for a text
// that is no number by that rule, 6 for one beyond 16 bits.
int16_t PositionTwips(const std::string& text);
// A stored position as twips, or nothing when the text is no position (not a number by that rule,
// or beyond 16 bits): the window is then placed as at the first run.
std::optional<int16_t> StoredPosition(const std::string& text);

// The texts that one market preset puts into the money boxes.
struct MarketPresetTexts {
  std::string word; // "SET", "AFET", "TFEX"
  std::string contractValue;
  std::string contractVol;
  std::string profitPerContract;
  std::string comm;
  bool showPercent = false; // shows the "%" after the commission box; others leave it alone
};
// The presets whose word the data folder's path contains (case-sensitive), in the order in which
// they are applied ("SET", "AFET", "TFEX"); a later one overwrites the texts of an earlier one.
// Every figure is written as the user's locale writes numbers ("50,000" or "50.000"; the stock
// commission "0.25" or "0,25"), so that the boxes are read back as the same figures.
std::vector<MarketPresetTexts> MarketPresetsFor(std::string_view path,
                                                const NumberSeparators& seps);

// A money box of the setup window as Start checks it: what it holds, in words, its caption, and
// whether the orders read it as a 16-bit whole number (rounded, halves to even) rather than as a
// 32-bit float.
struct MoneyBox {
  const char* what;
  const char* caption;
  bool sixteenBit = false;
};
inline constexpr MoneyBox kPortfolioBox{"initial portfolio", "Portfolio"};
inline constexpr MoneyBox kMarginBox{"initial margin", "Initial Margin:"};
inline constexpr MoneyBox kPointValueBox{"money per point", "Profit/Contract"};
// The commission of a stock market (percent of the amount), and of a futures market (money per
// contract).
inline constexpr MoneyBox kCommissionBox{"commission", "Comm."};
inline constexpr MoneyBox kCommissionPerContractBox{"commission", "Comm.", true};
inline constexpr MoneyBox kVatBox{"VAT", "VAT", true};
// "" when text is a number from 0 to the largest 32-bit float as the user's locale reads it
// (group separators allowed), or for a sixteen-bit box one that rounds to 0 to 32767; else the
// message that refuses it, naming the box and its largest figure (a float's written with the
// user's decimal separator):
// The commission ("Comm.") must be a number from 0 to 3.4E+38.
// The commission ("Comm.") must be a number from 0 to 32767.
std::string MoneyBoxRefusal(const MoneyBox& box, std::string_view text,
                            const NumberSeparators& seps);

// A date and time of day as the date picker holds it.
struct CalendarTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  bool operator==(const CalendarTime&) const = default;
};
// The start date as it is stored under "SelectDate", by one rule whatever the user's locale:
// year-month-day ("2024-03-01"), followed by the time of day as " HH:mm:ss" when it is not
// midnight ("2024-03-01 14:05:09").
std::string StoredDateText(const CalendarTime& t);
// A stored start date read back: a text of that rule, or the date text of an older run, which
// followed the user's short date pattern then (its parts apart by any of the user's date
// separator, "/", "-" and ".", and a time H:mm or H:mm:ss with AM or PM after it). A date whose
// four-digit year comes first reads as year-month-day; one whose four-digit year comes last is
// read only where its day and month cannot be taken the other way round (15/3/2024, 3/15/2024,
// 1/1/2024). Nothing for a date that reads either way (1/3/2024: 1 March or 3 January) or whose
// year is not told by four digits at one end: it counts as no stored date. Anything that is no
// date raises RuntimeError 13.
std::optional<CalendarTime> ReadStoredDate(const std::string& text, Locale& locale);
// t minus that many days, the time of day kept.
CalendarTime MinusDays(const CalendarTime& t, int days);

} // namespace ml
