#pragma once
// The Open dialog (window class "#32770", title "Open"): the name field takes a folder, which
// then lists its securities, or the symbol of a security of the folder shown, which opens it.
#include <string>

#include "chart_data.h"
#include "desktop/win.h"

namespace standin {

inline constexpr const wchar_t* kOpenTitle = L"Open";

// Control identifiers of the dialog.
inline constexpr int kIdFolderText = 1001;
inline constexpr int kIdSecurityList = 1002;
inline constexpr int kIdName = 1003;
inline constexpr int kIdType = 1004;

struct OpenChoice {
  std::wstring folder; // ends with "\"
  SecurityEntry security;
};

// Shows the dialog modally, starting in startFolder (may be empty). Returns true and the choice
// when a security was opened, false when the user cancelled.
bool ShowOpenDialog(HWND owner, const std::wstring& startFolder, OpenChoice* choice);

} // namespace standin
