/*
 * Decides what text typed in the name field asks for. Symbols and folders are tested only through
 * the two callbacks, so the rules run without a dialog or real folders. FolderExists supplies the
 * file-system test.
 */
#include "open_text.h"

#include "desktop/win.h"
#include "text.h"

namespace standin {

namespace {

bool IsAbsolute(const std::wstring& path) {
  // Drive paths such as C:\x and paths starting with a slash or backslash are absolute.
  return (path.size() >= 2 && path[1] == L':') || path.starts_with(L"\\") || path.starts_with(L"/");
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  return folder.empty() ? name : WithBackslash(folder) + name;
}

} // namespace

OpenText ClassifyOpenText(const std::wstring& currentFolder, const std::wstring& typed,
                          const std::function<bool(const std::wstring&)>& hasSymbol,
                          const std::function<bool(const std::wstring&)>& isFolder) {
  std::wstring text = Trim(typed);
  if (text.empty()) return {OpenTextKind::kEmpty, {}};
  // A plain name is tried as a symbol before a subfolder; for example, AAA opens the security even
  // when a subfolder AAA exists.
  bool isPath = text.find_first_of(L"\\/:") != std::wstring::npos;
  if (!isPath) {
    if (hasSymbol(text)) return {OpenTextKind::kSymbol, text};
    if (!currentFolder.empty() && isFolder(Join(currentFolder, text))) {
      return {OpenTextKind::kFolder, WithBackslash(Join(currentFolder, text))};
    }
    return {OpenTextKind::kMissingSymbol, text};
  }
  std::wstring path = IsAbsolute(text) ? text : Join(currentFolder, text);
  if (isFolder(path)) return {OpenTextKind::kFolder, WithBackslash(path)};
  return {OpenTextKind::kMissingFolder, path};
}

bool FolderExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace standin
