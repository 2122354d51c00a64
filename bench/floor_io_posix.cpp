/*
 * Maps the floor calls onto POSIX descriptors, with the int descriptor carried in Handle. Reads
 * and writes use pread and pwrite at explicit offsets, so no call depends on the descriptor's file
 * position. Every failure aborts except in Close.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "floor_io.h"

namespace floorio {

Handle Open(const std::filesystem::path& path, Mode mode) {
  // Only kRead opens read-only. kUpdate has no O_CREAT, so opening a missing file fails and
  // aborts.
  int flags = mode == kRead ? O_RDONLY : O_RDWR;
  if (mode == kCreate) flags |= O_CREAT;
  if (mode == kCreateEmpty) flags |= O_CREAT | O_TRUNC;
  // The 0644 mode applies only when O_CREAT makes a new file. O_CLOEXEC keeps the descriptor out
  // of child processes.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  return fd;
}

uint64_t Size(Handle file) {
  struct stat st {};
  if (::fstat(static_cast<int>(file), &st) != 0) std::abort();
  return static_cast<uint64_t>(st.st_size);
}

size_t ReadAt(Handle file, void* out, size_t length, uint64_t offset) {
  // A short count at the end of the file is returned, not treated as an error; callers compare it
  // with what they need.
  ssize_t n = ::pread(static_cast<int>(file), out, length, static_cast<off_t>(offset));
  if (n < 0) std::abort();
  return static_cast<size_t>(n);
}

void WriteAt(Handle file, const void* data, size_t length, uint64_t offset) {
  if (::pwrite(static_cast<int>(file), data, length, static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(length))
    std::abort();
}

void Truncate(Handle file, uint64_t size) {
  if (::ftruncate(static_cast<int>(file), static_cast<off_t>(size)) != 0) std::abort();
}

void Sync(Handle file) {
  // fdatasync flushes the data and the size but may leave other metadata such as times unwritten.
  if (::fdatasync(static_cast<int>(file)) != 0) std::abort();
}

// The result of close is ignored.
void Close(Handle file) { ::close(static_cast<int>(file)); }

} // namespace floorio
