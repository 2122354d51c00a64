/*
 * Fills the setup window's security list from the data folder, and loads one security's bars into
 * the shared series. Both work through a BarReader that is opened, walked entry by entry and
 * closed. ListSecurities records each entry's period code in PeriodCodes at the same index as the
 * list entry; the list's click uses that to set the period box. LoadBars then matches the symbol
 * and the period box's interval text. Both swallow every std::exception, so what was done before a
 * failure stays.
 */
#include "bardata/security_list.h"

#include <exception>
#include <utility>

#include "bardata/bar_reader.h"
#include "bardata/date_text.h"
#include "bardata/period_rule.h"
#include "common/runtime_error.h"

namespace ml {

// Trims spaces only (not tabs) from both ends and uppercases ASCII letters. For example, " abc "
// becomes "ABC", and an all-blank symbol becomes empty.
void NormalizeSymbol(std::string& symbol) {
  size_t first = symbol.find_first_not_of(' ');
  if (first == std::string::npos) {
    symbol.clear();
    return;
  }
  symbol = symbol.substr(first, symbol.find_last_not_of(' ') - first + 1);
  for (char& c : symbol) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void ListSecurities(ReplayData& d) {
  // The list is filled as far as the folder allows: whatever fails, the setup window goes on
  // with the entries it has.
  try {
    d.securityList.Clear();
    BarReader reader;
    // Only kNoMetaStockData leads to the message and the chooser. Any other error reaches the
    // outer catch with the list already cleared.
    for (;;) {
      try {
        reader.OpenDirectory(d.state.DataFolder);
        break;
      } catch (const RuntimeError& e) {
        if (e.Number() != err::kNoMetaStockData) throw;
      }
      d.dialogs.ShowMessage(kNoMetaStockDataMessage, mb::kOkOnly | mb::kInformation);
      // A cancelled chooser ends the listing; asking again on the same folder would never end.
      if (!SelectDataFolder(d)) return;
    }

    // There is one slot per security plus one. If there are more entries than that, at() throws
    // into the outer catch.
    d.state.PeriodCodes.assign(static_cast<size_t>(reader.SecurityCount()) + 1, std::string());
    for (size_t i = 0; reader.EntriesLeft() >= 1; ++i) {
      reader.NextEntry();
      d.state.PeriodCodes.at(i) = PeriodCodeFor(reader.Interval());
      d.securityList.AddItem(reader.Symbol());
      reader.CloseSecurity();
    }
    d.securityList.Select(0);
    reader.CloseDirectory();
  } catch (const std::exception&) {
  }
}

int32_t LoadBars(ReplayData& d, std::string& symbol, const std::string& folder) {
  int32_t result = 0;
  try {
    NormalizeSymbol(symbol);
    BarReader reader;
    reader.OpenDirectory(folder);
    // For example, "5" looks for "5" and "D" looks for "-1", compared with the decimal text of
    // each entry's interval.
    const std::string wanted = WantedIntervalText(d.periodBox.Text());
    bool found = false;
    int32_t interval = -1;
    while (reader.EntriesLeft() >= 1) {
      reader.NextEntry();
      interval = reader.Interval();
      // On no match this is left as the last entry's interval, or unchanged when the folder has no
      // entries.
      d.state.SymbolInterval = std::to_string(interval);
      if (d.state.SymbolInterval == wanted && reader.Symbol() == symbol) {
        found = true;
        break;
      }
    }
    // If the current code opens nothing (e.g. "0"), bars and LoadedInterval keep their old values
    // and 0 is returned.
    if (found) {
      // The code is read again: the user may have changed the period box meanwhile.
      if (auto opening = OpeningFor(d.periodBox.Text())) {
        reader.OpenSecurity(symbol, opening->periodicity, opening->interval);
        reader.ReadAllBars();
        BarSeries loaded{reader.Dates(), reader.Times(),  reader.Opens(),   reader.Highs(),
                         reader.Lows(),  reader.Closes(), reader.Volumes(), reader.OpenInterest()};
        d.bars = std::move(loaded);
        d.state.LoadedInterval = interval;
        // result stays 0 when no entry matched or anything threw.
        result = d.bars.LastIndex();
      }
    }
    reader.CloseSecurity();
    reader.CloseDirectory();
  } catch (const std::exception&) {
  }
  return result;
}

// Returns false when the chooser gives an empty path. Otherwise DataFolder and the saved
// "LastPath" are read back from the folder box after setting it, so they hold the box's text.
bool SelectDataFolder(ReplayData& d) {
  std::string folder = BrowseForFolder(d.dialogs, d.setupWindow, kSelectFolderPrompt);
  if (folder.empty()) return false;
  d.folderBox.SetText(folder);
  d.state.DataFolder = d.folderBox.Text();
  d.settings.SaveSetting(kSettingsApp, kSettingsSection, "LastPath", d.folderBox.Text());
  return true;
}

} // namespace ml
