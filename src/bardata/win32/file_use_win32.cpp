#include <windows.h>
#include "bardata/file_use.h"

#include "common/utf16.h"

namespace ml {
namespace {

// A file is held by another program when it cannot be opened for reading and writing without
// sharing it: the other program's open refuses that share.
class Win32Probe : public FileUseProbe {
 public:
  bool InUse(const std::string& path) override {
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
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
