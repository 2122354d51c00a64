#pragma once
// The replay: bars of one security appended to the working copy one at a time, MetaStock's
// charts redrawn after each, on the user-interface thread. The feed loop runs inside the start
// call and lets window messages run at the top of every bar and during every wait, so Pause, the
// steps and the orders are clicked while it runs.
//
// Overlaps with a running feed: a loop always goes on with the bar after ReplayState.CurrentBar,
// so a step taken during its wait (Next, Last, Previous, First) is never undone or repeated and
// the working copy keeps holding the bars 0 to CurrentBar; a start made during its wait takes the
// feed over, and the older loop ends quietly once that start returns, writing nothing more. No
// start is made while another one still prepares its feed or tells the user why it stopped,
// unless Close & Return has cancelled that one.
#include <cstdint>
#include <optional>
#include <string>

#include "common/conversions.h"
#include "common/runtime_error.h"
#include "replay/replay_views.h"

namespace ml {

inline constexpr const char* kNoSymbolMessage = "Plase specificy Symbol to simulate!";
inline constexpr const char* kBadDelayMessage =
    "The delay between bars must be a whole number of seconds from 0 to 32.";
inline constexpr const char* kChartAppMissingMessage =
    "MetaStock could not be brought to the front: no window titled \"MetaStock\" is open. Start "
    "MetaStock (or start the replay afresh from the setup window) and press Play again.";
// The status line of a start that did not reach its feed.
inline constexpr const char* kNotStartedStatus = "The replay did not start.";
// Begins the message of a bar that the working copy could not take; the error's text follows.
inline constexpr const char* kFeedStoppedMessage = "The replay stopped: ";
// The name of the window whose Start makes a fresh start.
inline constexpr const char* kFreshStartCaller = "Form1";
// Bars moved by First and Last.
inline constexpr int kFastStep = 30;

// The delay list's text as BarDelay's milliseconds: a whole number of seconds from 0 to 32
// (halves to the even neighbour), nullopt for any other text. Every path that takes the delay
// (the start, the delay list's own handlers) keeps the delay in force and tells the user
// kBadDelayMessage when this gives none.
std::optional<int16_t> DelayFromText(const std::string& text, const NumberSeparators& seps);
// The refusals of a fresh start, and the message of a trade table that cannot be emptied (the
// database file and the error's description).
std::string IntervalNotReplayableMessage(const std::string& symbol, const std::string& code);
std::string NoBarsMessage(const std::string& symbol);
std::string TradeTableNotEmptiedMessage(const std::string& file, const RuntimeError& e);

// Whether a fresh start can be made with the setup window as it stands: a symbol chosen, a delay
// that DelayFromText takes (an empty delay list counts as "3"), a period code that the period rule
// opens, a security that holds bars in the data folder, and, when the trade table is to be
// emptied, a database file that opens (a closed connection is opened again, Reconnect) and lets
// the table be emptied now (CheckDeleteAll). Tells the user what stands in the way and returns
// false; changes nothing else.
bool CheckFreshStart(ReplayContext& c);

// Starts a replay and feeds bars until the data end or a Pause. frmName is the name of the window
// that asks: "Form1" (the setup window) makes a fresh start, any other name continues after the
// current bar, unless the last fresh start failed, which makes this one fresh too.
//
// A fresh start first makes the checks of CheckFreshStart, then takes the working folder from the
// data folder chosen now (WorkFolderFor), opens the chart, rebuilds the working copy and, right
// before the first bar, empties the trade table when the setup window asks for it (a continued
// start never does). When it cannot (MetaStock missing, the chart not opened, the working copy not
// built, the trade table not emptied) the user is told what failed, the panels go idle and the
// setup window comes back, ready for the next start, and the trade table is as it was.
//
// A delay that is no whole number of seconds up to 32, MetaStock missing when it is to be brought
// to the front at a continued start (also when the feed finds it closed), or a bar that the
// working copy cannot take, is told to the user and leaves the windows idle, as a Pause does.
// A start that fails before its feed says kNotStartedStatus on the status line.
// After each activation of MetaStock the panels are put back above it.
void StartSimulation(ReplayContext& c, const std::string& frmName);

// Pause: the running feed stops after its current bar; the windows go back to their idle state.
void StopSimulation(ReplayContext& c);
// Close & Return: a Pause after which the running feed appends no further bar and writes nothing
// more. A start still preparing its feed ends at its next wait, typing, copying and writing
// nothing more (the next start is fresh if it was), and the next start is made at once.
void StopSimulationNow(ReplayContext& c);

// The four steps: one bar forward or back, thirty bars forward or back, each with its status
// text and a refresh of the charts.
void GotoNextDate(ReplayContext& c);
void FastForward(ReplayContext& c);
void GotoPreviousDate(ReplayContext& c);
void FastRewind(ReplayContext& c);

} // namespace ml
