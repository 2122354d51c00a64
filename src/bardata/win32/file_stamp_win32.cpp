#include <windows.h>

#include "bardata/file_io.h"
#include "bardata/metastock_errors.h"
#include "common/runtime_error.h"

namespace ml::fileio {
namespace {

uint64_t Join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }
uint64_t Join(const FILETIME& t) { return Join(t.dwHighDateTime, t.dwLowDateTime); }

} // namespace

// Only what a path's attributes also give (size, last write and creation), so that the stamps of
// an open file and of its path compare.
Stamp StampOfHandle(intptr_t handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &info))
    throw RuntimeError(err::kFileAccess, "Cannot read the times of an open data file.");
  return Stamp{Join(info.nFileSizeHigh, info.nFileSizeLow), Join(info.ftLastWriteTime),
               Join(info.ftCreationTime), 0, 0};
}

bool StampOfPath(const std::filesystem::path& path, Stamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  stamp = Stamp{Join(data.nFileSizeHigh, data.nFileSizeLow), Join(data.ftLastWriteTime),
                Join(data.ftCreationTime), 0, 0};
  return true;
}

} // namespace ml::fileio
