#pragma once
// A MetaStock folder as the reader and writer open it: where its index files are, their decoded
// contents, and how a security is looked up.
#include <filesystem>
#include <string>

#include "bardata/metastock_format.h"

namespace ml::ms {

struct Folder {
  std::filesystem::path path;
  std::filesystem::path master, emaster, xmaster; // empty when absent
  FolderIndex index;

  std::filesystem::path DataFile(const IndexEntry& entry) const;
};

// Reads the folder's index files. Raises kNoMetaStockData (1617) when the folder does not
// exist or (with requireMaster) holds no MASTER; kBadIndex when an index file is damaged.
// Returns the number of securities. With decodeEntries false the index is only checked
// (CheckIndex) and index.entries stays empty.
size_t LoadFolder(Folder& folder, const std::string& text, bool requireMaster,
                  bool decodeEntries = true);

// The position in entries of the first security matching symbol, periodicity and interval as
// BarReader::OpenSecurity describes, or -1.
int FindSecurity(const FolderIndex& index, const std::string& symbol, int32_t periodicity,
                 int32_t interval);
// The same over the first `count` entries of an index that was only checked, each compared
// straight from the index bytes.
int FindSecurity(const FolderIndex& index, size_t count, const std::string& symbol,
                 int32_t periodicity, int32_t interval);
// The position of the first security of that symbol, or -1.
int FindSymbol(const FolderIndex& index, const std::string& symbol);

} // namespace ml::ms
