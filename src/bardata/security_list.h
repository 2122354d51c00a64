#pragma once
// The security list of the setup window and the loading of one security's bars, both read
// from a MetaStock data folder with the data library's reader.
#include <cstdint>
#include <string>

#include "bardata/replay_data.h"

namespace ml {

// The prompt of the folder chooser, and the message shown when a folder holds no MetaStock data.
inline constexpr const char* kSelectFolderPrompt =
    "Select a directory that contains MetaStock files!";
inline constexpr const char* kNoMetaStockDataMessage =
    "Directory not contain a  Meta Stock's Data. Click OK to select a new one.";

// symbol without leading and trailing blanks, in upper case, as securities are looked up.
void NormalizeSymbol(std::string& symbol);

// Refills the security list and state.PeriodCodes (one code per listed security, plus a last
// empty entry) from state.DataFolder, then selects the first entry, to which the window reacts
// as to a click. A folder without MetaStock data is reported and the user asked for another
// one, until the folder has data or the user cancels the chooser. Any other failure ends the
// listing quietly, keeping the entries added so far; an empty folder thus leaves the list empty
// and the symbol and period as they were.
void ListSecurities(ReplayData& d);

// Loads every bar of symbol in folder, found with the period code in force, into d.bars and
// returns the last bar index (-1 for a security without bars). Normalizes the caller's symbol
// (NormalizeSymbol). Sets state.SymbolInterval to the interval text of every entry visited, and
// state.LoadedInterval to the interval of the security whose bars it loads.
// Returns 0 and leaves d.bars alone when the symbol is not there with the wanted interval, when
// the code in force opens nothing, or when reading fails.
int32_t LoadBars(ReplayData& d, std::string& symbol, const std::string& folder);

// Asks the user for another data folder. When one is chosen it goes into the folder box,
// state.DataFolder and the "LastPath" setting, and the result is true; a cancel changes nothing.
bool SelectDataFolder(ReplayData& d);

} // namespace ml
