#pragma once
// The charting application (MetaStock) driven from outside, as a user would: found by window
// titles, started by its command line, brought to the front and maximised, and sent keystrokes
// that open a security from the working folder and redraw its charts; and the status line
// through which the replay reports progress.
#include <cstdint>
#include <functional>
#include <string>

#include "replay/replay_views.h"

namespace ml {

inline constexpr const char* kLoadingText = "Loading... Please wait.";
// The text that MaximizeMetaStock looks for in window titles.
inline constexpr const char* kMetaStockTitlePart = "MetaStock";
// The charting application's command line after its program folder.
inline constexpr const char* kMetaStockCommand = "MSWIN.EXE /l /e";

// Begins the message of a chart that could not be opened; the step that failed follows.
inline constexpr const char* kChartNotOpenedMessage =
    "The chart could not be opened, so the replay did not start: ";
// The step that failed when another window took the front while MetaStock's keys were typed.
inline constexpr const char* kChartLostFrontStep =
    "Another window came to the front while the keys for MetaStock were typed, and MetaStock "
    "could not be brought back to the front; the rest of the keys were not typed.";

// Prepares a fresh replay: starts MetaStock when no window titled ReplayState.ChartAppTitle can
// be activated (then waits ten seconds), maximises it, closes its charts, empties the working
// folder and copies the data folder's index files and Smart Charts folder into it, then opens
// the symbol from the working folder through MetaStock's Open dialog. Every other failing step
// is skipped; the folder and symbol are typed literally; every wait lets window messages run.
// Every key goes only to a window of MetaStock: one that finds another window in front brings
// MetaStock forward again first.
// Returns "" once the symbol was opened through the Open dialog, else the message (kChartNotOpened-
// Message and the step): when MetaStock cannot be brought to the front (nothing typed, the
// working folder untouched), or cannot be brought back before a key (kChartLostFrontStep: that
// key and the rest not typed), or its Open dialog does not show, or does not close after the
// typing, within c.openDialogTimeoutMs.
// cancelled, when given, is asked after each wait and before each key typed into the Open dialog:
// once it holds, OpenChart ends there, typing, copying and writing nothing more, and returns ""
// (the caller that gave it asks it again).
std::string OpenChart(ReplayContext& c, const std::function<bool()>& cancelled = {});

// After every bar step: redraws MetaStock's chart windows (as many as the chart count says;
// MetaStock is brought to the front before each key, since a click meanwhile takes it away),
// writes the bar's status line, marks the open positions to market, rewrites the position
// texts, brings the setup window back to the front and the panels above MetaStock. Every
// failing step is skipped. Returns whether MetaStock could be brought to the front for the
// redraw. superseded, when given, is asked after each wait: once it holds, the refresh ends
// there, writing nothing more (the chart count is enabled again).
bool RefreshCharts(ReplayContext& c, const std::function<bool()>& superseded = {});

// Puts the program's visible panels and large number windows back above MetaStock, which the
// last activation may have raised over them; the focus stays where it is.
void RaisePanels(ReplayContext& c);

// Maximises every visible, unowned, titled top-level window whose title contains "MetaStock".
void MaximizeMetaStock(ReplayContext& c);
// True when the window has a title, is visible and has no owner.
bool IsAppWindow(ReplayContext& c, NativeWindow hWnd);
// The window's whole title.
std::string WindowTitle(ReplayContext& c, NativeWindow hWnd);
// True when some top-level window's title, hidden windows included, contains Title (only the
// first 255 characters of each title are compared). Leaves the window in c.search.
bool FindWindowByTitlePart(ReplayContext& c, const std::string& Title);
// One window of that search: 0 when its title contains c.search.TitlePart (the window is kept
// and the enumeration ends), else 1.
int32_t EnumWindowsProc(ReplayContext& c, NativeWindow hWnd, intptr_t lParam);

// Sets the status line to Text, or to "Loading... Please wait." for an empty text.
void ShowStatus(ReplayContext& c, const std::string& Text);
// Twice: "Loading... Please wait.", one second, an empty line, one second.
void BlinkLoading(ReplayContext& c);

// The status line of the current bar: "[SET]  Date: 1/3/2005 00:00:00  Close: 12.5". A current
// bar outside the series: RuntimeError 9.
std::string BarStatusText(ReplayContext& c);

} // namespace ml
