#include <windows.h>

#include "bardata/file_io.h"
#include "bardata/metastock_errors.h"
#include "common/runtime_error.h"

namespace ml::fileio {

Stamp StampOfHandle(intptr_t handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &info))
    throw RuntimeError(err::kFileAccess, "Cannot read the times of an open data file.");
  auto join = [](DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; };
  return Stamp{join(info.nFileSizeHigh, info.nFileSizeLow),
               join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime),
               join(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime),
               join(info.nFileIndexHigh, info.nFileIndexLow), info.dwVolumeSerialNumber};
}

} // namespace ml::fileio
