#include "bardata/working_copy.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "bardata/bar_reader.h"
#include "bardata/bar_writer.h"
#include "bardata/period_rule.h"
#include "common/conversions.h"
#include "common/runtime_error.h"

#ifdef _WIN32
#include <io.h>
#endif

namespace fs = std::filesystem;

namespace ml {
namespace {

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

struct FolderEntry {
  std::string name;
  bool folder;
  bool hiddenOrSystem;
};

#ifdef _WIN32
// The C runtime's own search, so that patterns and the hidden and system attributes mean what
// they mean to Windows. A folder that does not exist holds no entries.
std::vector<FolderEntry> ListFolder(const std::string& folderWithSeparator,
                                    const std::string& pattern) {
  std::vector<FolderEntry> entries;
  std::wstring spec = PathOf(folderWithSeparator + pattern).wstring();
  _wfinddata64_t found;
  intptr_t handle = _wfindfirst64(spec.c_str(), &found);
  if (handle == -1) return entries;
  do {
    entries.push_back({Utf8Of(fs::path(found.name)), (found.attrib & _A_SUBDIR) != 0,
                       (found.attrib & (_A_HIDDEN | _A_SYSTEM)) != 0});
  } while (_wfindnext64(handle, &found) == 0);
  _findclose(handle);
  return entries;
}
#else
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Windows' wildcard matching for the names of a folder: any case, "*" any run, "?" one
// character, and "*.*" also matching names without a dot.
bool Matches(const std::string& name, const std::string& pattern) {
  if (pattern == "*.*") return true;
  size_t n = 0, p = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Names beginning with a dot are this platform's hidden files.
std::vector<FolderEntry> ListFolder(const std::string& folderWithSeparator,
                                    const std::string& pattern) {
  std::vector<FolderEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(PathOf(folderWithSeparator), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = Utf8Of(it->path().filename());
    if (!Matches(name, pattern)) continue;
    std::error_code typeError;
    entries.push_back({name, it->is_directory(typeError), name.front() == '.'});
  }
  return entries;
}
#endif

// The separator that ends a folder text: "\" on Windows; elsewhere "/" unless the text is
// written in Windows' style.
char SeparatorFor(const std::string& text) {
#ifdef _WIN32
  return '\\';
#else
  return text.find('\\') != std::string::npos ? '\\' : '/';
#endif
}

void EndWithSeparator(std::string& folder) {
  char sep = SeparatorFor(folder);
  if (folder.empty() || folder.back() != sep) folder += sep;
}

// Takes the reader to the first bar to cut off when the start date lies after the last bar:
// bar 250, or the middle bar (rounded half to even) of a series of up to 250 bars.
void MoveToFallbackCut(BarReader& reader) {
  int32_t last = static_cast<int32_t>(reader.Dates().size()) - 1;
  reader.MoveFirst();
  reader.MoveBy(last > 250 ? 250 : ToInt32(last / 2.0));
}

void CloseQuietly(BarReader& reader, BarWriter& writer) {
  try {
    reader.CloseSecurity();
    reader.CloseDirectory();
  } catch (const RuntimeError&) {
  }
  try {
    writer.CloseSecurity();
    writer.CloseDirectory();
  } catch (const RuntimeError&) {
  }
}

} // namespace

std::string WorkFolderFor(const std::string& dataFolder) {
  const bool slashes =
      dataFolder.find('/') != std::string::npos && dataFolder.find('\\') == std::string::npos;
  std::string folder = dataFolder;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder + (slashes ? "/" : "\\") + "Simulate";
}

std::string StartDateText(StartDateView& picker) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d%02d%02d", picker.Year(), picker.Month(), picker.Day());
  return buf;
}

bool PrepareWorkingCopy(ReplayData& d) {
  const std::string startDate = StartDateText(d.startDate);
  BarReader reader;
  BarWriter writer(d.fileUse);
  try {
    reader.OpenDirectory(d.state.DataFolder);
    if (writer.FilesInUse(d.state.WorkFolder)) {
      d.dialogs.ShowMessage(kFilesInUseMessage, mb::kOkOnly);
      reader.CloseDirectory();
      return false;
    }
    writer.OpenDirectory(d.state.WorkFolder);

    // The code in force opens nothing when it is outside the period rule; reading then fails
    // and is reported like any other failure.
    if (auto opening = OpeningFor(d.periodBox.Text())) {
      reader.OpenSecurity(d.state.Symbol, opening->periodicity, opening->interval);
      writer.OpenSecurity(d.state.Symbol, opening->periodicity, opening->interval);
    }
    reader.ReadAllBars();
    writer.WriteBars(reader.Dates(), reader.Times(), reader.Opens(), reader.Highs(), reader.Lows(),
                     reader.Closes(), reader.Volumes(), reader.OpenInterest());

    try {
      reader.SeekDate(startDate, 0);
    } catch (const RuntimeError& e) {
      if (e.Number() == err::kSeekBeforeFirst) {
        reader.MoveFirst(); // every bar is cut off
      } else if (e.Number() == err::kSeekPastEnd) {
        MoveToFallbackCut(reader);
      } else {
        throw;
      }
    }
    reader.ReadRecord();
    const int32_t firstDate = reader.RecordDate();
    reader.MoveToEnd();
    reader.MoveBy(-1);
    reader.ReadRecord();
    const int32_t lastDate = reader.RecordDate();
    writer.DeleteRange(firstDate, lastDate);

    reader.CloseSecurity();
    reader.CloseDirectory();
    writer.CloseSecurity();
    writer.CloseDirectory();
    return true;
  } catch (const RuntimeError& e) {
    CloseQuietly(reader, writer);
    d.dialogs.ShowMessage(std::to_string(e.Number()) + "\r" + e.Description(), mb::kOkOnly);
    return false;
  }
}

void ClearWorkFolder(const ReplayState& state) {
  // An empty text would name the current drive's root.
  if (state.WorkFolder.empty()) err::ThrowPathNotFound();
  std::string folder = state.WorkFolder + SeparatorFor(state.WorkFolder);
  bool deleted = false;
  for (const FolderEntry& e : ListFolder(folder, "*.*")) {
    if (e.folder) continue;
    std::error_code ec;
    if (!fs::remove(PathOf(folder + e.name), ec) || ec) {
      throw RuntimeError(err::kPathFileAccess, "Path/File access error: " + folder + e.name);
    }
    deleted = true;
  }
  if (!deleted) throw RuntimeError(err::kFileNotFound, "File not found: " + folder);
}

void CopyFiles(std::string& source, std::string& target, const std::string& pattern) {
  EndWithSeparator(source);
  EndWithSeparator(target);
  std::error_code ec;
  if (!fs::exists(PathOf(target), ec)) {
    if (!fs::create_directory(PathOf(target), ec) || ec) {
      throw RuntimeError(err::kPathNotFound, "Path not found: " + target);
    }
  }
  for (const FolderEntry& e : ListFolder(source, pattern)) {
    if (e.folder || e.hiddenOrSystem) continue;
    // The old file is removed first: overwriting in place is not reliable with every standard
    // library (MinGW's takes any two files for the same one).
    const fs::path to = PathOf(target + e.name);
    fs::remove(to, ec);
    if (ec || !fs::copy_file(PathOf(source + e.name), to, ec) || ec) {
      throw RuntimeError(err::kPathFileAccess, "Path/File access error: " + source + e.name);
    }
  }
}

} // namespace ml
