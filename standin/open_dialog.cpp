/*
 * Shows a modal Open dialog built from an in-memory template rather than a resource, and runs it
 * through DialogProc. DialogProc keeps a DialogState that it reaches through DWLP_USER. ShowFolder
 * fills the folder line and the security list. Picking in the list copies a symbol into the name
 * field and remembers its index. OnOpen passes the name field's text to ClassifyOpenText, then
 * switches folder, complains, or writes the folder and security into the caller's OpenChoice and
 * ends with IDOK. ShowOpenDialog returns true only for that ending.
 */
#include "open_dialog.h"

#include <vector>

#include "common/runtime_error.h"
#include "open_text.h"
#include "text.h"

namespace standin {

namespace {

// Builds an in-memory dialog template (DLGTEMPLATE with DS_SETFONT, then its items), so the
// dialog is a real dialog of the system's dialog class.
class TemplateBuilder {
 public:
  // Writes the header fields in the order the dialog manager reads them: style, extended style,
  // item count, rectangle in dialog units, menu, class and title. Because DS_SETFONT is set, the
  // point size and face name follow.
  TemplateBuilder(const wchar_t* title, short cx, short cy) {
    DWORD style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AddDword(style);
    AddDword(0); // extended style
    // An index is kept, not a pointer, because later pushes may move the buffer.
    countAt_ = words_.size();
    words_.push_back(0); // item count, patched as items are added
    AddShorts({0, 0, cx, cy});
    words_.push_back(0); // no menu
    words_.push_back(0); // the system's dialog class
    AddText(title);
    words_.push_back(8); // point size
    AddText(L"MS Shell Dlg");
  }

  // Appends one item: style (always made a visible child), extended style, rectangle, a 16-bit id,
  // the class as 0xFFFF followed by a class atom, the text and a zero creation-data size. An id of
  // -1 becomes 0xFFFF in the WORD.
  void Add(WORD classAtom, const wchar_t* text, int id, DWORD style, short x, short y, short cx,
           short cy) {
    // For example, after 9 words one padding word is added, so the item starts at byte 20.
    if (words_.size() % 2) words_.push_back(0); // items start on a DWORD boundary
    AddDword(style | WS_CHILD | WS_VISIBLE);
    AddDword(0);
    AddShorts({x, y, cx, cy});
    words_.push_back(static_cast<WORD>(id));
    words_.push_back(0xFFFF);
    words_.push_back(classAtom);
    AddText(text);
    words_.push_back(0); // no creation data
    // The item count is bumped by index, since the pushes above may have reallocated the buffer.
    ++words_[countAt_];
  }

  // The pointer is valid only while the builder lives and no more items are added.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  // The low word goes first, matching the little-endian layout of a DWORD.
  void AddDword(DWORD v) {
    words_.push_back(LOWORD(v));
    words_.push_back(HIWORD(v));
  }
  void AddShorts(std::initializer_list<short> values) {
    for (short v : values) words_.push_back(static_cast<WORD>(v));
  }
  // Copies the text as UTF-16 words plus a terminating zero, so an empty text is a single zero
  // word.
  void AddText(const wchar_t* text) {
    for (; *text; ++text) words_.push_back(static_cast<WORD>(*text));
    words_.push_back(0);
  }

  std::vector<WORD> words_;
  size_t countAt_ = 0;
};

// These are the system's ordinal class values for button, edit, static, list box and combo box,
// written after 0xFFFF in each item.
constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083,
               kComboBox = 0x0085;

// Lives on ShowOpenDialog's stack for the whole modal loop.
struct DialogState {
  std::wstring folder;
  std::vector<SecurityEntry> securities;
  // Written only when a security is opened.
  OpenChoice* choice = nullptr;
  int picked = -1; // the list entry whose symbol the list last put into the name field
};

// Trims the string to the count that GetWindowTextW actually copied, which can be less than the
// length reported first.
std::wstring ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  int n = GetWindowTextLengthW(item);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(item, text.data(), n + 1)));
  return text;
}

// Resets the list and the picked index before loading, so an old index never points into the new
// list. An empty folder shows a placeholder. A folder rejected with a runtime error gets a note
// and an empty list.
void ShowFolder(HWND dialog, DialogState& state, const std::wstring& folder) {
  state.folder = folder;
  state.securities.clear();
  state.picked = -1;
  std::wstring shown = folder.empty() ? L"(no folder)" : folder;
  try {
    if (!folder.empty()) state.securities = ListSecurities(Narrow(folder));
  } catch (const ml::RuntimeError&) {
    shown += L"  (no securities)";
  }
  SetDlgItemTextW(dialog, kIdFolderText, shown.c_str());
  HWND list = GetDlgItem(dialog, kIdSecurityList);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const auto& s : state.securities) {
    // The lines are tab-separated to match the tab stops set in WM_INITDIALOG.
    std::wstring line = Widen(s.symbol) + L"\t" + Widen(s.name) + L"\t" + Widen(PeriodText(s));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

// Returns focus to the name field with all of its text selected, so the next typing replaces it.
void Complain(HWND dialog, const std::wstring& text) {
  MessageBoxW(dialog, text.c_str(), L"MetaStock", MB_OK | MB_ICONEXCLAMATION);
  HWND name = GetDlgItem(dialog, kIdName);
  SetFocus(name);
  SendMessageW(name, EM_SETSEL, 0, -1);
}

// The default button: act on the name field's text.
void OnOpen(HWND dialog, DialogState& state) {
  // A plain name counts as a symbol only when it is among the securities of the folder shown.
  OpenText typed = ClassifyOpenText(
      state.folder, ItemText(dialog, kIdName),
      [&](const std::wstring& s) { return FindSecurity(state.securities, Narrow(s)) != nullptr; },
      FolderExists);
  HWND name = GetDlgItem(dialog, kIdName);
  switch (typed.kind) {
    case OpenTextKind::kEmpty:
      SetFocus(name);
      return;
    case OpenTextKind::kFolder:
      ShowFolder(dialog, state, typed.text);
      // Clears the field so the folder path is not mistaken for a symbol on the next Enter.
      SetWindowTextW(name, L"");
      SetFocus(name);
      return;
    case OpenTextKind::kSymbol: {
      // A symbol that several securities share (daily and intraday, say) opens the one picked
      // in the list, else the first.
      const SecurityEntry* entry = FindSecurity(state.securities, Narrow(typed.text));
      // The picked entry is tested alone against the typed symbol. For example, with AAA at
      // indexes 1 and 2 and picked 2, typing AAA opens entry 2, while typing BBB ignores the pick.
      // entry is non-null here, because kSymbol comes only when the same FindSecurity found the
      // symbol.
      if (state.picked >= 0 &&
          FindSecurity({state.securities[static_cast<size_t>(state.picked)]}, Narrow(typed.text))) {
        entry = &state.securities[static_cast<size_t>(state.picked)];
      }
      state.choice->folder = state.folder;
      state.choice->security = *entry;
      EndDialog(dialog, IDOK);
      return;
    }
    case OpenTextKind::kMissingFolder:
      Complain(dialog, L"The folder \"" + typed.text + L"\" does not exist.");
      return;
    case OpenTextKind::kMissingSymbol:
      // With no folder shown the list is empty, so every plain name lands here.
      Complain(dialog, state.folder.empty()
                           ? L"Choose a data folder first: type its path and press Enter."
                           : L"The security \"" + typed.text + L"\" was not found in \"" +
                                 state.folder + L"\".");
      return;
  }
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // DWLP_USER holds zero until WM_INITDIALOG stores the state pointer.
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  try {
    switch (message) {
      case WM_INITDIALOG: {
        state = reinterpret_cast<DialogState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        HWND list = GetDlgItem(dialog, kIdSecurityList);
        // Tab stops are in dialog units for the symbol, name and period columns.
        int tabs[] = {60, 200};
        SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(tabs));
        HWND type = GetDlgItem(dialog, kIdType);
        SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Securities"));
        // A single entry, selected so that the drop-down list shows a value.
        SendMessageW(type, CB_SETCURSEL, 0, 0);
        // The start folder was already normalised by ShowOpenDialog.
        ShowFolder(dialog, *state, state->folder);
        SetFocus(GetDlgItem(dialog, kIdName));
        return FALSE; // focus set here
      }
      case WM_COMMAND:
        switch (LOWORD(wParam)) {
          // Enter in the name field arrives here too, because Open is the default button.
          case IDOK:
            OnOpen(dialog, *state);
            return TRUE;
          case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
          case kIdSecurityList: {
            // LBS_NOTIFY makes the list send these notifications; lParam is the list's handle.
            int index =
                static_cast<int>(SendMessageW(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0));
            // No selection (LB_ERR) or an index past the securities is ignored.
            if (index < 0 || index >= static_cast<int>(state->securities.size())) return TRUE;
            if (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK) {
              std::wstring symbol = Widen(state->securities[static_cast<size_t>(index)].symbol);
              SetDlgItemTextW(dialog, kIdName, symbol.c_str());
              state->picked = index;
            }
            // The field already holds the clicked symbol when OnOpen reads it.
            if (HIWORD(wParam) == LBN_DBLCLK) OnOpen(dialog, *state);
            return TRUE;
          }
        }
        break;
    }
  } catch (const std::exception& e) {
    // Exceptions are stopped here rather than passing through the system's dialog code; the
    // message counts as handled.
    MessageBoxW(dialog, Widen(e.what()).c_str(), L"MetaStock", MB_OK | MB_ICONERROR);
    return TRUE;
  }
  // FALSE leaves the message to the dialog manager's default handling.
  return FALSE;
}

} // namespace

bool ShowOpenDialog(HWND owner, const std::wstring& startFolder, OpenChoice* choice) {
  TemplateBuilder t(kOpenTitle, 280, 163);
  t.Add(kStatic, L"Look &in:", -1, SS_LEFT, 7, 9, 40, 9);
  t.Add(kStatic, L"", kIdFolderText, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 50, 9, 223, 9);
  t.Add(kListBox, L"", kIdSecurityList,
        LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
        7, 22, 266, 96);
  // The name field is followed in tab order by the type list, so that Tab from the name field
  // and a letter typed there change nothing that matters.
  t.Add(kStatic, L"Security &name:", -1, SS_LEFT, 7, 127, 58, 9);
  t.Add(kEdit, L"", kIdName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 68, 125, 145, 13);
  t.Add(kStatic, L"Files of &type:", -1, SS_LEFT, 7, 145, 58, 9);
  t.Add(kComboBox, L"", kIdType, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 68, 143, 145, 60);
  t.Add(kButton, L"&Open", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 221, 124, 52, 14);
  t.Add(kButton, L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 221, 142, 52, 14);

  DialogState state;
  // An empty or missing start folder leaves the dialog with no folder. An existing one gets a
  // trailing backslash, so the caller's folder ends in one.
  state.folder =
      startFolder.empty() || !FolderExists(startFolder) ? L"" : WithBackslash(startFolder);
  state.choice = choice;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
  INT_PTR result = DialogBoxIndirectParamW(instance, t.Get(), owner, DialogProc,
                                           reinterpret_cast<LPARAM>(&state));
  // Cancel, Escape, the close box and a failed DialogBoxIndirectParamW all give false.
  return result == IDOK;
}

} // namespace standin
