/*
 * Maps the floor calls onto Win32 file handles, with the HANDLE carried in Handle. Each read and
 * write passes its offset in an OVERLAPPED structure on a handle opened without
 * FILE_FLAG_OVERLAPPED, so the call completes before it returns. Failures abort except in Close.
 */
#include <windows.h>

#include <cstdlib>

#include "floor_io.h"

namespace floorio {
namespace {

HANDLE Of(Handle file) { return reinterpret_cast<HANDLE>(file); }

// Splits the 64-bit offset into two DWORDs. For example, 0x100000020 gives Offset 0x20 and
// OffsetHigh 1.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

} // namespace

// Shared for reading and writing, as the C runtime opens the data library's files.
Handle Open(const std::filesystem::path& path, Mode mode) {
  DWORD access = mode == kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // kUpdate and kRead use OPEN_EXISTING, so a missing file aborts. kCreate keeps an existing
  // file's contents, and kCreateEmpty empties it.
  DWORD how = mode == kCreate ? OPEN_ALWAYS : mode == kCreateEmpty ? CREATE_ALWAYS : OPEN_EXISTING;
  HANDLE h = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, how,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) std::abort();
  return reinterpret_cast<Handle>(h);
}

uint64_t Size(Handle file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Of(file), &size)) std::abort();
  return static_cast<uint64_t>(size.QuadPart);
}

size_t ReadAt(Handle file, void* out, size_t length, uint64_t offset) {
  OVERLAPPED at = At(offset);
  DWORD read = 0;
  // Reading at or past the end of the file reports ERROR_HANDLE_EOF, which is not treated as a
  // failure; the count read is returned instead. The length is cast to DWORD, as in WriteAt.
  if (!ReadFile(Of(file), out, static_cast<DWORD>(length), &read, &at) &&
      GetLastError() != ERROR_HANDLE_EOF)
    std::abort();
  return read;
}

void WriteAt(Handle file, const void* data, size_t length, uint64_t offset) {
  OVERLAPPED at = At(offset);
  DWORD written = 0;
  if (!WriteFile(Of(file), data, static_cast<DWORD>(length), &written, &at) || written != length)
    std::abort();
}

void Truncate(Handle file, uint64_t size) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(size);
  // The file is cut at the handle's file pointer, so the pointer is moved to size first.
  if (!SetFilePointerEx(Of(file), to, nullptr, FILE_BEGIN) || !SetEndOfFile(Of(file))) std::abort();
}

void Sync(Handle file) {
  if (!FlushFileBuffers(Of(file))) std::abort();
}

// The result of CloseHandle is ignored.
void Close(Handle file) { CloseHandle(Of(file)); }

} // namespace floorio
