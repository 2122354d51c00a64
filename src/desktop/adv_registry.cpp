/*
 * Carries out each registry operation on a full key path in the same steps. ParseKey splits the
 * path into a predefined hive and a wide subkey, and Open opens the key with the rights asked,
 * adding the 32-bit view flag through InView when asked. One registry call then runs, and Done
 * closes the key, keeps the Windows result in lastResult_ and reports a failure. ReportFailure
 * shows GetErrorText's text only while displayErrors_ is set. Reads give "Error" on a registry
 * failure and "" or monostate when the path is refused.
 */
#include "desktop/adv_registry.h"

#include <array>

#include "common/utf16.h"
#include "desktop/handles.h"

namespace ml::win {

namespace {
constexpr REGSAM kRead = KEY_READ;   // 0x20019
constexpr REGSAM kWrite = KEY_WRITE; // 0x20006
// Characters of the string buffer: a value of up to 254 characters and its terminating NUL.
constexpr DWORD kStringBufferChars = 255;
} // namespace

HKEY ADVRegistry::GetHiveHandle(const std::string& hiveName) {
  // The match is exact and case-sensitive against these seven names, so mixed case or a trailing
  // blank gives nullptr.
  static const std::array<std::pair<const char*, HKEY>, 7> kHives = {{
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
      {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {"HKEY_USERS", HKEY_USERS},
      {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
      {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
      {"HKEY_DYN_DATA", HKEY_DYN_DATA},
  }};
  for (const auto& [name, hive] : kHives) {
    if (hiveName == name) return hive;
  }
  return nullptr;
}

std::string ADVRegistry::GetErrorText(long code) {
  switch (code) {
    case 2:
    case 1010:
      return "Bad Key Name";
    case 4:
    case 1012:
      return "Can't Read Key";
    case 5:
      return "Access To this key Is Denied";
    case 8:
    case 14:
      return "Out Of memory";
    case 87:
      return "Invalid Parameter";
    case 234:
      return "There Is More Data Than The Buffer Has Been Allocated To Hold";
    case 1009:
    case 1015:
      return "The Registry Database Is Corrupt!";
    case 1011:
      return "Can't Open Key";
    case 1013:
      return "Can't Write Key";
    // For example, 1014 gives "Undefined Error Code :  1014" with two blanks, and -3 gives
    // "Undefined Error Code : -3".
    default:
      // A number written with a blank where a plus sign would stand.
      return "Undefined Error Code : " + std::string(code < 0 ? "" : " ") + std::to_string(code);
  }
}

bool ADVRegistry::ParseKey(const std::string& path, HKEY& hive, std::wstring& subKey) {
  // This check comes before the hive lookup. A path not starting with "HKEY_" (the empty path too)
  // or ending in a backslash shows the format box even while displayErrors_ is off.
  if (path.rfind("HKEY_", 0) != 0 || (!path.empty() && path.back() == '\\')) {
    dialogs_.ShowMessage("Incorrect Format: \n\n" + path, mb::kOkOnly);
    return false;
  }
  const size_t slash = path.find('\\');
  // A hive name alone addresses the hive itself: the subkey stays empty, and the open then gives a
  // handle to the hive.
  if (slash == std::string::npos) {
    hive = GetHiveHandle(path);
    subKey.clear();
  } else {
    hive = GetHiveHandle(path.substr(0, slash));
    subKey = Widen(path.substr(slash + 1));
  }
  return hive != nullptr;
}

void ADVRegistry::ReportFailure() {
  if (displayErrors_)
    dialogs_.ShowMessage(GetErrorText(lastResult_), mb::kOkOnly | mb::kExclamation);
}

namespace {
// The access rights with the view's flag: KEY_WOW64_32KEY for the 32-bit view.
REGSAM InView(REGSAM access, RegistryView view) {
  return view == RegistryView::k32Bit ? access | KEY_WOW64_32KEY : access;
}
} // namespace

bool ADVRegistry::SetDWordValue(const std::string& sKey, const std::string& sKeyName,
                                int32_t KeyValue) {
  return WriteValue(sKey, sKeyName, REG_DWORD, reinterpret_cast<const BYTE*>(&KeyValue),
                    sizeof(KeyValue));
}

bool ADVRegistry::SetBinaryValue(const std::string& sKey, const std::string& sKeyName,
                                 const std::string& KeyValue) {
  return WriteValue(sKey, sKeyName, REG_BINARY, reinterpret_cast<const BYTE*>(KeyValue.data()),
                    static_cast<DWORD>(KeyValue.size()));
}

bool ADVRegistry::SetStringValue(const std::string& sKey, const std::string& sKeyName,
                                 const std::string& KeyValue, RegistryView view) {
  const std::wstring text = Widen(KeyValue);
  // The size counts the terminating NUL, so an empty text is stored as that one NUL, two bytes.
  return WriteValue(sKey, sKeyName, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), view);
}

ADVRegistry::Opened ADVRegistry::Open(const std::string& sKey, REGSAM access, RegKey& key,
                                      bool reportFailure) {
  HKEY hive = nullptr;
  std::wstring subKey;
  if (!ParseKey(sKey, hive, subKey)) return Opened::kRefused;
  HKEY raw = nullptr;
  lastResult_ = ::RegOpenKeyExW(hive, subKey.c_str(), 0, access, &raw);
  // On failure the key is reset to nullptr rather than to whatever raw holds.
  key.reset(lastResult_ == ERROR_SUCCESS ? raw : nullptr);
  if (lastResult_ == ERROR_SUCCESS) return Opened::kOpen;
  if (reportFailure) ReportFailure();
  return Opened::kFailed;
}

bool ADVRegistry::Done(RegKey& key, long result) {
  // The key is closed before a failure is told: no key stays open behind the box.
  lastResult_ = result;
  key.reset();
  if (lastResult_ == ERROR_SUCCESS) return true;
  ReportFailure();
  return false;
}

bool ADVRegistry::WriteValue(const std::string& sKey, const std::string& sKeyName, DWORD type,
                             const BYTE* data, DWORD size, RegistryView view) {
  RegKey key;
  // A missing key is not created here: the open fails and, with the switch on, the box for code 2
  // appears.
  if (Open(sKey, InView(kWrite, view), key, true) != Opened::kOpen) return false;
  return Done(key, ::RegSetValueExW(key.get(), Widen(sKeyName).c_str(), 0, type, data, size));
}

bool ADVRegistry::ReadValue(RegKey& key, const std::string& sKeyName, BYTE* data, DWORD& size) {
  return Done(
      key, ::RegQueryValueExW(key.get(), Widen(sKeyName).c_str(), nullptr, nullptr, data, &size));
}

ADVRegistry::DWordResult ADVRegistry::GetDWordValue(const std::string& sKey,
                                                    const std::string& sKeyName) {
  RegKey key;
  if (const Opened opened = Open(sKey, kRead, key, true); opened != Opened::kOpen) {
    // A refused path yields monostate and a registry failure the text "Error", so callers can tell
    // both apart from a number.
    if (opened == Opened::kRefused) return std::monostate{};
    return std::string("Error");
  }
  int32_t value = 0;
  DWORD size = sizeof(value);
  if (!ReadValue(key, sKeyName, reinterpret_cast<BYTE*>(&value), size)) {
    return std::string("Error");
  }
  return value;
}

std::string ADVRegistry::GetBinaryValue(const std::string& sKey, const std::string& sKeyName) {
  RegKey key;
  if (const Opened opened = Open(sKey, kRead, key, true); opened != Opened::kOpen) {
    return NotRead(opened);
  }
  // The first query only learns the size; the second one counts.
  BYTE probe[1] = {};
  // For a value longer than one byte the query fails with more data yet sets size to the full
  // length, e.g. 5 for five stored bytes. Its result is ignored, because a missing value fails
  // again in ReadValue, which reports it.
  DWORD size = 1;
  ::RegQueryValueExW(key.get(), Widen(sKeyName).c_str(), nullptr, nullptr, probe, &size);
  std::string buffer(size, ' ');
  DWORD got = size;
  if (!ReadValue(key, sKeyName, reinterpret_cast<BYTE*>(buffer.data()), got)) return "Error";
  return buffer;
}

std::string ADVRegistry::GetStringValue(const std::string& sKey, const std::string& sKeyName,
                                        RegistryView view) {
  RegKey key;
  if (const Opened opened = Open(sKey, InView(kRead, view), key, true); opened != Opened::kOpen) {
    return NotRead(opened);
  }
  // Holds 255 wide characters, so a 254-character value plus its NUL fits. A 255-character one
  // fails with code 234, which is reported and returned as "Error".
  std::wstring buffer(kStringBufferChars, L' ');
  DWORD size = kStringBufferChars * sizeof(wchar_t);
  if (!ReadValue(key, sKeyName, reinterpret_cast<BYTE*>(buffer.data()), size)) return "Error";
  // The value as stored, without its terminating NUL: blanks at either end are part of it.
  size_t chars = size / sizeof(wchar_t);
  // Storing "abc" gives size 8 bytes, so chars is 4, and the NUL at index 3 is dropped, leaving 3.
  if (chars > 0 && buffer[chars - 1] == L'\0') --chars;
  buffer.resize(chars);
  return Narrow(buffer);
}

bool ADVRegistry::CreateKey(const std::string& sKey) {
  HKEY hive = nullptr;
  std::wstring subKey;
  if (!ParseKey(sKey, hive, subKey)) return false;
  HKEY raw = nullptr;
  // This also opens an existing key. A failure here is never shown, whatever the switch says, and
  // only lastResult_ keeps it.
  lastResult_ = ::RegCreateKeyW(hive, subKey.c_str(), &raw);
  if (lastResult_ != ERROR_SUCCESS) return false;
  RegKey key(raw);
  return true;
}

bool ADVRegistry::DeleteKey(const std::string& Keyname) {
  HKEY hive = nullptr;
  std::wstring subKey;
  if (!ParseKey(Keyname, hive, subKey)) return false;
  // No key is opened first: the delete acts on the hive and the subkey directly, and a failure
  // goes through ReportFailure.
  lastResult_ = ::RegDeleteKeyW(hive, subKey.c_str());
  if (lastResult_ != ERROR_SUCCESS) {
    ReportFailure();
    return false;
  }
  return true;
}

bool ADVRegistry::DeleteKeyValue(const std::string& sKeyName, const std::string& sValueName) {
  RegKey key;
  // The key opens without reporting, so a missing key gives false silently, while a missing value
  // in an existing key is reported by Done.
  if (Open(sKeyName, kWrite, key, false) != Opened::kOpen) return false;
  return Done(key, ::RegDeleteValueW(key.get(), Widen(sValueName).c_str()));
}

bool ADVRegistry::KeyExist(const std::string& sKey, RegistryView view) {
  RegKey key;
  // A refused path still shows the format box. The view flag lets the same path be checked in the
  // 32-bit view.
  return Open(sKey, InView(kRead, view), key, false) == Opened::kOpen;
}

bool ADVRegistry::KeyValueExist(const std::string& sKey, const std::string& sKeyName) {
  RegKey key;
  if (Open(sKey, kRead, key, false) != Opened::kOpen) return false;
  DWORD size = 0;
  // The value is queried with no buffer, only to learn whether it exists. The result is kept in
  // lastResult_ but never reported.
  lastResult_ =
      ::RegQueryValueExW(key.get(), Widen(sKeyName).c_str(), nullptr, nullptr, nullptr, &size);
  return lastResult_ == ERROR_SUCCESS;
}

} // namespace ml::win
