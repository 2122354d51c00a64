#include "bardata/metastock_folder.h"

#include <string_view>
#include <system_error>

#include "bardata/file_io.h"
#include "bardata/metastock_errors.h"
#include "common/runtime_error.h"

namespace ml::ms {
namespace fs = std::filesystem;
namespace {

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string_view::npos ? std::string_view() : s.substr(b, e - b + 1);
}

bool SameSymbol(std::string_view stored, std::string_view wanted) {
  std::string_view a = Trim(stored), b = Trim(wanted);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

bool Matches(int32_t storedPeriodicity, int32_t storedInterval, int32_t periodicity,
             int32_t interval) {
  if (periodicity == periodicity::kIntraday)
    return storedPeriodicity == periodicity::kIntraday && storedInterval == interval;
  if (interval != kNoInterval) return false;
  if (periodicity == periodicity::kDaily) return storedPeriodicity != periodicity::kIntraday;
  return storedPeriodicity == periodicity;
}

} // namespace

fs::path Folder::DataFile(const IndexEntry& entry) const {
  std::string name = DataFileName(entry.info.FileNumber);
  fs::path found = fileio::Find(path, name);
  return found.empty() ? path / name : found;
}

size_t LoadFolder(Folder& folder, const std::string& text, bool requireMaster, bool decodeEntries) {
  folder = Folder{};
  folder.path = fileio::FolderPath(text);
  std::error_code ec;
  if (text.empty())
    throw RuntimeError(err::kNoMetaStockData,
                       "No folder was given, so it holds no MetaStock data.");
  // The upper-case names first, as MetaStock writes them. Other spellings are looked for by a
  // scan of the folder, unless MASTER itself has its upper-case name: a producer spells all its
  // index files alike, and the scan would cost every opening of a large folder.
  FolderIndex& index = folder.index;
  bool scan = true;
  auto load = [&](const char* name, fs::path& where, std::vector<uint8_t>& bytes) {
    fs::path exact = folder.path / name;
    if (fileio::ReadAll(exact, bytes)) {
      where = exact;
      return true;
    }
    fs::path other = scan ? fileio::FindOtherCase(folder.path, name) : fs::path();
    if (!other.empty() && fileio::ReadAll(other, bytes)) {
      where = other;
      return true;
    }
    return false;
  };
  index.hasMaster = load("MASTER", folder.master, index.master);
  scan = folder.master.filename() != "MASTER";
  index.hasEmaster = load("EMASTER", folder.emaster, index.emaster);
  index.hasXmaster = load("XMASTER", folder.xmaster, index.xmaster);
  if (!index.hasMaster && !fs::is_directory(folder.path, ec))
    throw RuntimeError(err::kNoMetaStockData,
                       "The folder " + text + " does not exist, so it holds no MetaStock data.");
  if (requireMaster && !index.hasMaster)
    throw RuntimeError(err::kNoMetaStockData,
                       "The folder " + text + " holds no MetaStock data (no MASTER file).");
  auto name = [&](const fs::path& p, const char* fallback) {
    return fileio::Text(p.empty() ? folder.path / fallback : p);
  };
  if (!decodeEntries)
    return CheckIndex(index, name(folder.master, "MASTER"), name(folder.emaster, "EMASTER"),
                      name(folder.xmaster, "XMASTER"));
  ParseIndex(index, name(folder.master, "MASTER"), name(folder.emaster, "EMASTER"),
             name(folder.xmaster, "XMASTER"));
  return index.entries.size();
}

int FindSecurity(const FolderIndex& index, const std::string& symbol, int32_t periodicity,
                 int32_t interval) {
  for (size_t i = 0; i < index.entries.size(); ++i) {
    const SecurityInfo& s = index.entries[i].info;
    if (SameSymbol(s.Symbol, symbol) && Matches(s.Periodicity, s.Interval, periodicity, interval))
      return static_cast<int>(i);
  }
  return -1;
}

int FindSecurity(const FolderIndex& index, size_t count, const std::string& symbol,
                 int32_t periodicity, int32_t interval) {
  for (size_t i = 0; i < count; ++i) {
    if (!SameSymbol(EntrySymbol(index, i), symbol)) continue;
    if (Matches(PeriodicityFromLetter(EntryLetter(index, i)), EntryInterval(index, i), periodicity,
                interval))
      return static_cast<int>(i);
  }
  return -1;
}

int FindSymbol(const FolderIndex& index, const std::string& symbol) {
  for (size_t i = 0; i < index.entries.size(); ++i)
    if (SameSymbol(index.entries[i].info.Symbol, symbol)) return static_cast<int>(i);
  return -1;
}

} // namespace ml::ms
