#include "bardata/file_use.h"
#include "desktop/win.h"

namespace ml {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// A file is held by another program when it cannot be opened for reading and writing without
// sharing it: the other program's open refuses that share.
class Win32Probe : public FileUseProbe {
 public:
  bool InUse(const std::string& path) override {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    CloseHandle(h);
    return false;
  }
};

} // namespace

FileUseProbe& SystemFileUseProbe() {
  static Win32Probe probe;
  return probe;
}

} // namespace ml
