#pragma once
// The numbered errors of the MetaStock data library (raised as ml::RuntimeError). Callers handle
// 1617, 1659 and 1604 themselves; every other number is a failure whose description names the
// file and what is wrong with it.

namespace ml::err {
inline constexpr int kNoFolderOpen = 1601;     // an operation needs an open folder
inline constexpr int kNoSecurityOpen = 1602;   // an operation needs an open security
inline constexpr int kSecurityNotFound = 1603; // no security of that symbol, periodicity, interval
inline constexpr int kSeekPastEnd = 1604;      // the seek date lies after the last bar, or no bar
inline constexpr int kFileAccess = 1605;       // a file or folder cannot be opened, read or written
inline constexpr int kBadIndex = 1606;         // MASTER, EMASTER or XMASTER is damaged
inline constexpr int kBadDataFile = 1607;      // a data file is missing, short or damaged
inline constexpr int kBadBar = 1608;           // a bar or argument cannot be stored
inline constexpr int kNoRecord = 1609;         // the position is not on a bar / no bar was read
inline constexpr int kTooManyBars = 1610;      // more than 65,500 bars in one security
inline constexpr int kNoMoreEntries = 1611;    // NextEntry after the last entry
inline constexpr int kSecurityExists = 1612;   // creating a security that the folder already has
inline constexpr int kFolderFull = 1613;       // no file number left for a new security
inline constexpr int kNoMetaStockData = 1617;  // the folder is missing or holds no MASTER
inline constexpr int kSeekBeforeFirst = 1659;  // the seek date lies before the first bar
} // namespace ml::err
