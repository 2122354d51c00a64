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

namespace {

fs::path DataFileIn(const fs::path& folder, int32_t fileNumber) {
  std::string name = DataFileName(fileNumber);
  fs::path found = fileio::Find(folder, name);
  return found.empty() ? folder / name : found;
}

// Finds a folder's index files and reads each with read(path, file) (file 0 MASTER, 1 EMASTER,
// 2 XMASTER; false when there is no such file); where[file] is the path it was read from, empty
// when it is missing. Raises kNoMetaStockData as LoadFolder says. Returns the folder's path.
template <class Read>
fs::path ReadIndexFiles(const std::string& text, bool requireMaster, fs::path (&where)[3],
                        Read read) {
  fs::path folder = fileio::FolderPath(text);
  std::error_code ec;
  if (text.empty())
    throw RuntimeError(err::kNoMetaStockData,
                       "No folder was given, so it holds no MetaStock data.");
  // The upper-case names first, as MetaStock writes them. Other spellings are looked for by a
  // scan of the folder, unless MASTER itself has its upper-case name: a producer spells all its
  // index files alike, and the scan would cost every opening of a large folder.
  static const char* const kNames[3] = {"MASTER", "EMASTER", "XMASTER"};
  bool scan = true;
  for (int file = 0; file < 3; ++file) {
    fs::path exact = folder / kNames[file];
    if (read(exact, file)) {
      where[file] = exact;
    } else {
      fs::path other = scan ? fileio::FindOtherCase(folder, kNames[file]) : fs::path();
      if (!other.empty() && read(other, file)) where[file] = other;
    }
    if (file == 0) scan = where[0].filename() != "MASTER";
  }
  if (where[0].empty() && !fs::is_directory(folder, ec))
    throw RuntimeError(err::kNoMetaStockData,
                       "The folder " + text + " does not exist, so it holds no MetaStock data.");
  if (requireMaster && where[0].empty())
    throw RuntimeError(err::kNoMetaStockData,
                       "The folder " + text + " holds no MetaStock data (no MASTER file).");
  return folder;
}

// An index file's name for messages: where it was read from, else where it would be.
std::string IndexFileName(const fs::path& folder, const fs::path& where, const char* name) {
  return fileio::Text(where.empty() ? folder / name : where);
}

} // namespace

fs::path Folder::DataFile(const IndexEntry& entry) const {
  return DataFileIn(path, entry.info.FileNumber);
}

void LoadFolder(Folder& folder, const std::string& text, bool requireMaster) {
  folder = Folder{};
  FolderIndex& index = folder.index;
  fs::path where[3];
  std::vector<uint8_t>* bytes[3] = {&index.master, &index.emaster, &index.xmaster};
  folder.path = ReadIndexFiles(text, requireMaster, where, [&](const fs::path& path, int file) {
    return fileio::ReadAll(path, *bytes[file]);
  });
  folder.master = where[0];
  folder.emaster = where[1];
  folder.xmaster = where[2];
  index.hasMaster = !where[0].empty();
  index.hasEmaster = !where[1].empty();
  index.hasXmaster = !where[2].empty();
  ParseIndex(index, IndexFileName(folder.path, where[0], "MASTER"),
             IndexFileName(folder.path, where[1], "EMASTER"),
             IndexFileName(folder.path, where[2], "XMASTER"));
}

fs::path IndexFolder::DataFile(int32_t fileNumber) const { return DataFileIn(path, fileNumber); }

void OpenIndexFolder(IndexFolder& folder, const std::string& text) {
  folder = IndexFolder{};
  fs::path where[3];
  fileio::Bytes* bytes[3] = {&folder.master, &folder.emaster, &folder.xmaster};
  folder.path = ReadIndexFiles(text, true, where, [&](const fs::path& path, int file) {
    return fileio::ReadAll(path, *bytes[file]);
  });
  IndexView& view = folder.view;
  view.master = folder.master.View();
  view.emaster = folder.emaster.View();
  view.xmaster = folder.xmaster.View();
  view.hasMaster = !where[0].empty();
  view.hasEmaster = !where[1].empty();
  view.hasXmaster = !where[2].empty();
  CheckIndex(view, IndexFileName(folder.path, where[0], "MASTER"),
             IndexFileName(folder.path, where[1], "EMASTER"),
             IndexFileName(folder.path, where[2], "XMASTER"));
}

namespace {

// The first entry whose symbol is the one wanted exactly, else the first that matches it
// without surrounding blanks and regardless of case; among those only entries that fit.
template <class SymbolAt, class Fits>
int FirstMatch(size_t count, const std::string& symbol, SymbolAt symbolAt, Fits fits) {
  int loose = -1;
  for (size_t i = 0; i < count; ++i) {
    const std::string& stored = symbolAt(i);
    if (!SameSymbol(stored, symbol) || !fits(i)) continue;
    if (stored == symbol) return static_cast<int>(i);
    if (loose < 0) loose = static_cast<int>(i);
  }
  return loose;
}

} // namespace

int FindSecurity(const FolderIndex& index, const std::string& symbol, int32_t periodicity,
                 int32_t interval) {
  return FirstMatch(
      index.entries.size(), symbol,
      [&](size_t i) -> const std::string& { return index.entries[i].info.Symbol; },
      [&](size_t i) {
        const SecurityInfo& s = index.entries[i].info;
        return Matches(s.Periodicity, s.Interval, periodicity, interval);
      });
}

int FindSecurity(const IndexView& view, const std::string& symbol, int32_t periodicity,
                 int32_t interval) {
  std::string stored;
  return FirstMatch(
      view.count, symbol,
      [&](size_t i) -> const std::string& { return stored = EntrySymbol(view, i); },
      [&](size_t i) {
        return Matches(PeriodicityFromLetter(EntryLetter(view, i)), EntryInterval(view, i),
                       periodicity, interval);
      });
}

int FindSymbol(const FolderIndex& index, const std::string& symbol) {
  for (size_t i = 0; i < index.entries.size(); ++i)
    if (SameSymbol(index.entries[i].info.Symbol, symbol)) return static_cast<int>(i);
  return -1;
}

} // namespace ml::ms
