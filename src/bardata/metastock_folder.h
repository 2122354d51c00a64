#pragma once
// A MetaStock folder as the reader and writer open it: where its index files are, their decoded
// contents, and how a security is looked up.
#include <filesystem>
#include <string>

#include "bardata/file_io.h"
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
void LoadFolder(Folder& folder, const std::string& text, bool requireMaster);

// A folder as the reader keeps it: its index files' bytes, checked whole but not decoded.
struct IndexFolder {
  std::filesystem::path path;
  fileio::Bytes master, emaster, xmaster;
  IndexView view; // of the bytes above

  std::filesystem::path DataFile(int32_t fileNumber) const;
};

// LoadFolder with requireMaster for an IndexFolder: the same errors, but no entry decoded.
void OpenIndexFolder(IndexFolder& folder, const std::string& text);

// The position in entries of the security matching symbol, periodicity and interval as
// BarReader::OpenSecurity describes, or -1.
int FindSecurity(const FolderIndex& index, const std::string& symbol, int32_t periodicity,
                 int32_t interval);
// The same over an index that was only checked, each entry compared straight from its bytes.
int FindSecurity(const IndexView& view, const std::string& symbol, int32_t periodicity,
                 int32_t interval);
// The position of the first security of that symbol, or -1.
int FindSymbol(const FolderIndex& index, const std::string& symbol);

} // namespace ml::ms
