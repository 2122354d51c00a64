#pragma once
// What the charts read from a MetaStock data folder, through the project's data library. Every
// call opens the folder's files, reads and closes them again, so the simulator may write them
// between two calls.
#include <string>
#include <vector>

#include "bardata/metastock_types.h"

namespace standin {

// One security of a folder as the Open dialog lists it.
struct SecurityEntry {
  std::string symbol;
  std::string name;
  int32_t periodicity = ml::periodicity::kDaily;
  int32_t interval = ml::kNoInterval;
};

// The securities of the folder (UTF-8), in the folder's order. Raises ml::RuntimeError when the
// folder holds no MetaStock data or its index is damaged.
std::vector<SecurityEntry> ListSecurities(const std::string& folder);

// Every bar of that security, in time order; none while its data file is missing. Raises
// ml::RuntimeError when the security is gone or its data cannot be read.
std::vector<ml::Bar> LoadBars(const std::string& folder, const SecurityEntry& security);

// The first entry whose symbol equals symbol (surrounding blanks ignored, any case), or null.
const SecurityEntry* FindSecurity(const std::vector<SecurityEntry>& entries,
                                  const std::string& symbol);

// "Daily", "Weekly", "Monthly", "Tick" or "5 min" for the entry's periodicity and interval.
std::string PeriodText(const SecurityEntry& security);

} // namespace standin
