#pragma once
// File access of the data library: folder texts to paths, case-insensitive file names, whole-file
// reads and positioned writes. Failures raise ml::RuntimeError kFileAccess naming the file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ml::fileio {

// A folder text ("\" or "/" separators, trailing separator or not) as a path.
std::filesystem::path FolderPath(const std::string& folder);

// The text of a path for messages (UTF-8).
std::string Text(const std::filesystem::path& path);

// The file of that name in folder, matched without regard to case (an exact match first).
// Returns an empty path when there is none.
std::filesystem::path Find(const std::filesystem::path& folder, const std::string& name);

// The same, without trying the exact name first.
std::filesystem::path FindOtherCase(const std::filesystem::path& folder, const std::string& name);

// Reads a whole file, opened read-only and shared. Returns false when it does not exist.
bool ReadAll(const std::filesystem::path& path, std::vector<uint8_t>& out);

// A whole file's bytes in a buffer that is not zeroed before it is read into: the reader keeps
// the index files so, because zeroing them first costs about half of what reading them does.
struct Bytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  std::span<const uint8_t> View() const { return {data.get(), size}; }
};
bool ReadAll(const std::filesystem::path& path, Bytes& out);

// What tells one state of a file from another without reading it: its size, the times the
// file system gives its last writes and the file's identity. A file written in between has
// another stamp, as far as the file system's clock can tell two writes apart.
struct Stamp {
  uint64_t size = 0, modified = 0, changed = 0, id = 0, device = 0;
  bool operator==(const Stamp&) const = default;
};

// The stamp of the file at path without opening it; false when it does not exist.
bool StampOf(const std::filesystem::path& path, Stamp& stamp);

// One open file, shared with other programs.
class File {
 public:
  enum Mode { kRead, kUpdate, kCreate };
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // False when the file does not exist (and the mode does not create it); raises kFileAccess
  // when it cannot be opened.
  bool Open(const std::filesystem::path& path, Mode mode);
  uint64_t Size();
  Stamp StampNow();
  // Exactly length bytes at offset, or kFileAccess.
  void Read(uint64_t offset, uint8_t* out, size_t length);
  void Write(uint64_t offset, const uint8_t* data, size_t length);
  // Cuts the file to newSize bytes when newSize >= 0, and closes it, raising kFileAccess when
  // the written bytes could not be kept. stamp, when given, receives the file's stamp as the
  // changes leave it.
  void Finish(int64_t newSize, Stamp* stamp = nullptr);

 private:
  std::filesystem::path path_;
#ifdef _WIN32
  std::FILE* file_ = nullptr;
#else
  int fd_ = -1;
#endif
};

class InputFile {
 public:
  InputFile();
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  // False when the file does not exist; raises kFileAccess when it cannot be opened.
  bool Open(const std::filesystem::path& path);
  uint64_t Size() const { return size_; }
  // Reads exactly length bytes at offset (kFileAccess when they are not there).
  void Read(uint64_t offset, uint8_t* out, size_t length);

 private:
  std::unique_ptr<File> handle_;
  uint64_t size_ = 0;
  std::filesystem::path path_;
};

// Reads up to `length` bytes at offset; returns the file's size, or -1 when it does not exist.
int64_t ReadAt(const std::filesystem::path& path, uint64_t offset, uint8_t* out, size_t length);

// One run of bytes to write at an offset.
struct Region {
  uint64_t offset;
  const uint8_t* data;
  size_t length;
};

// Writes the regions into an existing file, or into a new one when create is set; then, when
// newSize >= 0, cuts the file to newSize bytes. stamp, when given, receives the stamp the changes
// leave.
void WriteRegions(const std::filesystem::path& path, const std::vector<Region>& regions,
                  bool create = false, int64_t newSize = -1, Stamp* stamp = nullptr);

#ifdef _WIN32
// The stamp of an open file by its operating-system handle, and of a file by its path (win32/).
Stamp StampOfHandle(intptr_t handle);
bool StampOfPath(const std::filesystem::path& path, Stamp& stamp);
#endif

} // namespace ml::fileio
