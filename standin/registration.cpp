/*
 * Writes the registry keys and values by which this program is found, and reads one value back.
 * Every write goes through WriteKey, which appends a readable line per failure to a shared text.
 * This lets RegisterFacts attempt every fact and report all failures together.
 */
#include "registration.h"

#include <vector>

namespace standin {

namespace {

std::wstring ErrorText(LONG code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // A code with no system message becomes "error " plus its number.
  std::wstring text = n ? std::wstring(buffer, n) : L"error " + std::to_wstring(code);
  if (buffer) LocalFree(buffer);
  // System messages end in a line break; trimming keeps each failure on one line.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return text;
}

// Creates (or opens) root\subKey in the registry view of view (0 for the native one, or
// KEY_WOW64_32KEY) and, when name is given, sets that text value.
bool WriteKey(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::wstring* value,
              std::wstring* errors, REGSAM view = 0) {
  HKEY key = nullptr;
  // An existing key is opened with its values left alone, so only the value written next changes.
  // view selects the registry view.
  LONG rc = RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE | KEY_QUERY_VALUE | view, nullptr, &key, nullptr);
  // With no name or value, only the key's existence is wanted.
  if (rc == ERROR_SUCCESS && name && value) {
    rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                        static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
  }
  if (key) RegCloseKey(key);
  if (rc == ERROR_SUCCESS) return true;
  if (errors) {
    *errors += std::wstring(subKey) + (name ? std::wstring(L" (") + name + L")" : L"") + L": " +
               ErrorText(rc) + L"\n";
  }
  return false;
}

} // namespace

bool RegisterFacts(const RegistryRoots& roots, const std::wstring& programFolder,
                   std::wstring* errors) {
  // &= evaluates every WriteKey even after a failure, unlike &&, so every fact is attempted.
  bool ok = true;
  // The real program is a 32-bit one: its installer's machine key is in the 32-bit view.
  ok &= WriteKey(roots.localMachine, kVersionKey, nullptr, nullptr, errors, KEY_WOW64_32KEY);
  ok &= WriteKey(roots.currentUser, kFilePathsKey, kProgramPathValue, &programFolder, errors);
  ok &= WriteKey(roots.currentUser, kDataPathKey, nullptr, nullptr, errors);
  ok &= WriteKey(roots.currentUser, kOpenFileDataKey, nullptr, nullptr, errors);
  return ok;
}

std::wstring ReadLastDataPath(HKEY currentUser) {
  DWORD bytes = 0;
  // The first call asks only for the size in bytes, terminator included; less than one character
  // counts as absent.
  if (RegGetValueW(currentUser, kDataPathKey, kLastPathValue, RRF_RT_REG_SZ, nullptr, nullptr,
                   &bytes) != ERROR_SUCCESS ||
      bytes < sizeof(wchar_t)) {
    return {};
  }
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  // If the value grew between the two calls, this read fails and the result is empty.
  if (RegGetValueW(currentUser, kDataPathKey, kLastPathValue, RRF_RT_REG_SZ, nullptr, text.data(),
                   &bytes) != ERROR_SUCCESS) {
    return {};
  }
  // Cuts at the first zero, dropping the terminator that the byte count included.
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

std::wstring OwnFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // A truncated path returns the buffer size, so n below the size means the whole path fit. For
    // example, a 300-character path fails at 260 and fits at 520 after one doubling.
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      std::wstring path(buffer.data(), n);
      size_t slash = path.find_last_of(L"\\/");
      // Drops the final separator and the file name.
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

} // namespace standin
