#pragma once
// The working copy that the charting program shows: the folder Simulate inside the data folder
// (state.WorkFolder) with copies of the data folder's index files, its Smart Charts folder and
// the replayed security cut before the start date. The user's data folder is only ever read.
#include <string>

#include "bardata/replay_data.h"

namespace ml {

inline constexpr const char* kFilesInUseMessage = "File is in used!!";

// The working folder of a data folder: its subfolder Simulate, written with the separator that
// the folder's text uses ("C:\\Data\\" and "C:\\Data" give "C:\\Data\\Simulate").
std::string WorkFolderFor(const std::string& dataFolder);

// The start date picker's date as eight digits YYYYMMDD (5 January 2007 gives "20070105").
std::string StartDateText(StartDateView& picker);

// Copies state.Symbol (opened with the period code in force) from state.DataFolder into
// state.WorkFolder, whose index must already list it, keeping only the bars dated before the
// start date. A start date before the first bar keeps no bar; a start date after the last bar
// keeps the bars before bar 250 (before the middle bar of a series of 250 bars or fewer).
// Returns false after telling the user why: "File is in used!!" when another program holds the
// working copy's files (nothing is written then), else the error's number and description.
bool PrepareWorkingCopy(ReplayData& d);

// Deletes every file of state.WorkFolder; subfolders stay. No file to delete, or one that
// cannot be deleted, throws RuntimeError (files deleted before stay deleted).
void ClearWorkFolder(const ReplayState& state);

// Copies every file of source that matches pattern (wildcards * and ?, any case; "*.*" matches
// every name) and is neither hidden nor a system file into target, replacing files of the same
// name; creates target when missing (its parent must exist). Appends a trailing "\" to the
// caller's source and target texts that lack one (on other platforms "/" unless the text holds
// a "\"). A failure throws RuntimeError; files copied before it stay copied.
void CopyFiles(std::string& source, std::string& target, const std::string& pattern);

} // namespace ml
