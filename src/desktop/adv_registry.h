#pragma once
// ADVRegistry: the registry by full key paths ("HKEY_CURRENT_USER\Software\..."): each operation
// parses the path, opens the key, does one thing and closes the key again. Failures are told by
// the result and, while the display switch is on (the default), by a message box with a fixed
// text for the Windows error code. A path that does not start with "HKEY_" (exact case) or ends
// with a backslash is always refused with the box "Incorrect Format: " (whatever the switch says);
// a hive name outside the table of GetHiveHandle is refused silently. Texts are UTF-8; values are
// stored with the wide registry functions, so they keep the text the caller gave. The operations of
// RegistryAccess reach their key in the view asked (the native one unless told), the others in
// the native view.
#include <cstdint>
#include <string>
#include <variant>

#include "common/ports.h"
#include "desktop/handles.h"
#include "desktop/win.h"

namespace ml::win {

class ADVRegistry : public RegistryAccess {
 public:
  // What GetDWordValue gives: nothing (a refused path), the number, or the text "Error".
  using DWordResult = std::variant<std::monostate, int32_t, std::string>;

  explicit ADVRegistry(Dialogs& dialogs) : dialogs_(dialogs) {}

  // Turns the failure messages of the registry calls on or off (the format box stays).
  void SetDisplayErrorMsg(bool vNewValue) { displayErrors_ = vNewValue; }

  // Writes a REG_DWORD value into an existing key; true when written.
  bool SetDWordValue(const std::string& sKey, const std::string& sKeyName, int32_t KeyValue);
  DWordResult GetDWordValue(const std::string& sKey, const std::string& sKeyName);
  // Writes the bytes of KeyValue as a REG_BINARY value into an existing key.
  bool SetBinaryValue(const std::string& sKey, const std::string& sKeyName,
                      const std::string& KeyValue);
  // The value's bytes, one char per byte; "Error" on a registry failure; "" when the path is
  // refused.
  std::string GetBinaryValue(const std::string& sKey, const std::string& sKeyName);
  // Writes a REG_SZ value into an existing key.
  bool SetStringValue(const std::string& sKey, const std::string& sKeyName,
                      const std::string& KeyValue,
                      RegistryView view = RegistryView::kNative) override;
  // The value's text (at most 254 characters; a longer one fails with error 234); "Error" on a
  // registry failure; "" when the path is refused.
  std::string GetStringValue(const std::string& sKey, const std::string& sKeyName,
                             RegistryView view = RegistryView::kNative) override;
  // Creates the key (or opens an existing one); never shows a failure message.
  bool CreateKey(const std::string& sKey);
  // Deletes a key that has no subkeys.
  bool DeleteKey(const std::string& Keyname);
  // Deletes a value; a key that does not open gives false without a message.
  bool DeleteKeyValue(const std::string& sKeyName, const std::string& sValueName);
  // True when the key opens for reading; never shows a message.
  bool KeyExist(const std::string& sKey, RegistryView view = RegistryView::kNative) override;
  // True when the value can be queried; never shows a message.
  bool KeyValueExist(const std::string& sKey, const std::string& sKeyName);

  // The Windows error code of the last registry call (0 for success).
  long LastResult() const { return lastResult_; }

  // The predefined hive of a hive name spelt exactly as in the table; nullptr for any other.
  static HKEY GetHiveHandle(const std::string& hiveName);
  // The message text for a Windows error code.
  static std::string GetErrorText(long code);

 private:
  // Splits a path into hive and subkey. False when refused (after the format box for a path of
  // the wrong form; silently for an unknown hive).
  bool ParseKey(const std::string& path, HKEY& hive, std::wstring& subKey);
  void ReportFailure();
  bool WriteValue(const std::string& sKey, const std::string& sKeyName, DWORD type,
                  const BYTE* data, DWORD size, RegistryView view = RegistryView::kNative);
  enum class Opened { kRefused, kFailed, kOpen };
  // Opens the key of a path with the access given: kRefused when the path is refused, kFailed
  // when the key does not open (told when reportFailure), kOpen with key set.
  Opened Open(const std::string& sKey, REGSAM access, RegKey& key, bool reportFailure);
  // Ends an operation on key with the registry call's result: closes the key, keeps the result,
  // tells a failure; true on success.
  bool Done(RegKey& key, long result);
  // Queries the value into data (size bytes, set to the bytes read) and ends the operation.
  bool ReadValue(RegKey& key, const std::string& sKeyName, BYTE* data, DWORD& size);
  // What a text read gives when its key does not open: "" for a refused path, else "Error".
  static std::string NotRead(Opened opened) { return opened == Opened::kRefused ? "" : "Error"; }

  Dialogs& dialogs_;
  bool displayErrors_ = true;
  long lastResult_ = 0;
};

} // namespace ml::win
