#pragma once
// What a text typed into the Open dialog's name field asks for.
#include <functional>
#include <string>

namespace standin {

enum class OpenTextKind {
  kEmpty,         // nothing but blanks
  kFolder,        // an existing folder: show its securities (text: the folder, ending in "\")
  kSymbol,        // a security of the folder shown (text: the symbol as typed, trimmed)
  kMissingFolder, // a path that names no existing folder (text: that path)
  kMissingSymbol, // a plain name that is neither a security nor a subfolder (text: the name)
};

struct OpenText {
  OpenTextKind kind = OpenTextKind::kEmpty;
  std::wstring text;
};

// Classifies typed text (blanks around it ignored). A text holding "\", "/" or ":" is a path:
// absolute, or relative to currentFolder. A plain name is a security when hasSymbol says so,
// else a subfolder of currentFolder when one exists. isFolder tells whether a path names an
// existing folder.
OpenText ClassifyOpenText(const std::wstring& currentFolder, const std::wstring& typed,
                          const std::function<bool(const std::wstring&)>& hasSymbol,
                          const std::function<bool(const std::wstring&)>& isFolder);

// isFolder for ClassifyOpenText: asks the file system.
bool FolderExists(const std::wstring& path);

} // namespace standin
