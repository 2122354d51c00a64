#include "desktop/win_ports.h"

#include "desktop/win.h"

#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/handles.h"

namespace ml::win {

int Win32Dialogs::Show(const std::string& text, unsigned style, const std::string& title) {
  // The program's windows are topmost: the box is owned by the active window so that it stays
  // above it, and is topmost itself when no window of ours is active (else it could open hidden
  // behind them and the program would seem to hang).
  HWND owner = ::GetActiveWindow();
  const UINT flags = (style & ~UINT{MB_TASKMODAL}) | (owner == nullptr ? MB_TOPMOST : 0u);
  // Task-modal: the box keeps every window of the program from input, not only its owner, so that
  // no click on another window runs a command inside the box's message loop. The system does that
  // only for a box without an owner (and Wine then leaves the active window enabled), so the box
  // stays owned and modal to its owner while the program's other windows are disabled here.
  std::vector<HWND> disabled;
  if (style & MB_TASKMODAL) {
    struct Walk {
      HWND owner;
      std::vector<HWND>* disabled;
    } walk{owner, &disabled};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM data) -> BOOL {
          auto* walk = reinterpret_cast<Walk*>(data);
          if (w != walk->owner && ::IsWindowEnabled(w)) {
            ::EnableWindow(w, FALSE);
            walk->disabled->push_back(w);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
  }
  const int answer = ::MessageBoxW(owner, Widen(text).c_str(), Widen(title).c_str(), flags);
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it) {
    if (::IsWindow(*it)) ::EnableWindow(*it, TRUE);
  }
  return answer;
}

std::string Win32Dialogs::BrowseForFolder(NativeWindow owner, const std::string& prompt) {
  // The shell's chooser needs COM on this thread; balance only what we started here.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring title = Widen(prompt);
  BROWSEINFOW bi{};
  bi.hwndOwner = static_cast<HWND>(owner);
  bi.pidlRoot = nullptr;
  bi.pszDisplayName = nullptr;
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  std::wstring path;
  if (PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&bi)) {
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    ::SHGetPathFromIDListW(item, buffer.data());
    ::CoTaskMemFree(item);
    buffer.back() = L'\0';
    path = buffer.data();
    if (!path.empty() && path.back() == L'\\') path.pop_back();
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return Narrow(path);
}

namespace {
// Asks the size first, then fills a buffer of that size; "" when either query fails.
std::string LocaleItem(LCTYPE item) {
  int needed = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, item, nullptr, 0);
  if (needed <= 0) return "";
  std::wstring buffer(static_cast<size_t>(needed), L' ');
  int got = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, item, buffer.data(), needed);
  if (got <= 0) return "";
  buffer.resize(static_cast<size_t>(got - 1));
  return Narrow(buffer);
}
} // namespace

std::string Win32Locale::DateSeparator() { return LocaleItem(LOCALE_SDATE); }
std::string Win32Locale::ShortDatePattern() { return LocaleItem(LOCALE_SSHORTDATE); }
std::string Win32Locale::DecimalSeparator() { return LocaleItem(LOCALE_SDECIMAL); }
std::string Win32Locale::GroupSeparator() { return LocaleItem(LOCALE_STHOUSAND); }

std::string Win32Locale::MonthName(int month, bool abbreviated) {
  if (month < 1 || month > 12) return "";
  LCTYPE first = abbreviated ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1;
  return LocaleItem(first + static_cast<LCTYPE>(month - 1));
}

std::string Win32Locale::DayName(int dayOfWeek, bool abbreviated) {
  if (dayOfWeek < 0 || dayOfWeek > 6) return "";
  // The locale's day names run from Monday (1) to Sunday (7).
  LCTYPE first = abbreviated ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1;
  return LocaleItem(first + static_cast<LCTYPE>((dayOfWeek + 6) % 7));
}

std::string Win32Locale::EraName(int year, int month, int day) {
  SYSTEMTIME date = {};
  date.wYear = static_cast<WORD>(year);
  date.wMonth = static_cast<WORD>(month);
  date.wDay = static_cast<WORD>(day);
  int needed = ::GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, L"gg", nullptr, 0);
  if (needed <= 0) return "";
  std::wstring buffer(static_cast<size_t>(needed), L' ');
  int got = ::GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, L"gg", buffer.data(), needed);
  if (got <= 0) return "";
  buffer.resize(static_cast<size_t>(got - 1));
  return Narrow(buffer);
}

namespace {
std::wstring SettingsKey(const std::string& app, const std::string& section) {
  return L"Software\\VB and VBA Program Settings\\" + Widen(app) + L"\\" + Widen(section);
}
} // namespace

std::string RegistrySettingsStore::GetSetting(const std::string& app, const std::string& section,
                                              const std::string& key,
                                              const std::string& defaultValue) {
  const std::wstring path = SettingsKey(app, section);
  const std::wstring name = Widen(key);
  // The value may grow between the size query and the read; ask again then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD bytes = 0;
    LSTATUS rc = ::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ,
                                nullptr, nullptr, &bytes);
    if (rc != ERROR_SUCCESS) return defaultValue;
    std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    rc = ::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                        buffer.data(), &size);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) return defaultValue;
    buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
    return Narrow(buffer);
  }
  return defaultValue;
}

void RegistrySettingsStore::SaveSetting(const std::string& app, const std::string& section,
                                        const std::string& key, const std::string& value) {
  HKEY raw = nullptr;
  LSTATUS rc = ::RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey(app, section).c_str(), 0, nullptr,
                                 0, KEY_WRITE, nullptr, &raw, nullptr);
  RegKey k(raw);
  if (rc == ERROR_SUCCESS) {
    const std::wstring text = Widen(value);
    rc = ::RegSetValueExW(k.get(), Widen(key).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  if (rc != ERROR_SUCCESS) err::ThrowInvalidProcedureCall();
}

} // namespace ml::win
