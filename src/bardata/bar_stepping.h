#pragma once
// The replay's steps: bars of d.bars appended to and removed from the working copy of symbol in
// state.WorkFolder, one or thirty at a time, so that the working copy keeps holding the bars 0
// to the current bar. Each call normalizes the caller's symbol (NormalizeSymbol), takes an
// index below 0 as 0 (in the caller's variable), and opens and closes the working copy itself,
// the security by the period code in force. Failures of the data library (a symbol missing
// from the working copy, a code that opens nothing) and an index past the bars of d.bars throw
// RuntimeError and end the step where they happen.
#include <cstdint>
#include <string>

#include "bardata/replay_data.h"

namespace ml {

// Appends bar index (moving index back to the last bar, writing nothing, when it lies beyond)
// and makes it current: state.CurrentPrice, CurrentDateText, CurrentTimeText.
void FeedBar(ReplayData& d, int32_t& index, std::string& symbol);

// Appends up to thirty bars after index, stopping at the last bar; returns the new index,
// which is also left in index, and makes that bar current as FeedBar does.
int32_t FeedBars(ReplayData& d, int32_t& index, std::string& symbol);

// Removes bar index from the working copy and moves index back by one (to -1 from bar 0);
// state.CurrentPrice follows when a bar remains current. An index past the last bar removes
// nothing and becomes 0.
void RemoveBar(ReplayData& d, int32_t& index, std::string& symbol);

// Removes up to thirty bars, index down to index - 29, never bar 0, and returns the new index
// (the larger of index - 30 and 0); the caller's index stays as it is. state.CurrentPrice
// becomes the close of the bar returned.
int32_t RemoveBars(ReplayData& d, int32_t& index, std::string& symbol);

} // namespace ml
