/*
 * Opens, sizes, reads, writes, cuts and stamps files through the C runtime on Windows and through
 * plain descriptors elsewhere, raising RuntimeError kFileAccess naming the file for every failure
 * except a missing file. File holds one open handle; InputFile owns one and checks each read
 * against the size taken when it opened. ReadAll, ReadAt and WriteRegions each open a File, use it
 * and let it close. Writes end in Finish, which cuts, stamps and then closes, so the stamp
 * describes the file as the changes leave it.
 */
#include "bardata/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "bardata/metastock_errors.h"
#include "common/runtime_error.h"

namespace ml::fileio {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  throw RuntimeError(err::kFileAccess, "Cannot " + what + " the file " + Text(path) + ".");
}

// Only ASCII letters are folded, so non-ASCII bytes must match exactly.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

} // namespace

// On Windows the C runtime opens files shared for reading and writing; elsewhere plain
// descriptors keep each operation to the system calls it needs.
bool File::Open(const fs::path& path, Mode mode) {
  path_ = path;
#ifdef _WIN32
  const wchar_t* how = mode == kRead ? L"rb" : L"r+b";
  file_ = _wfopen(path.c_str(), how);
  // kCreate first opens with "r+b" so an existing file keeps its bytes; "w+b", which would empty a
  // file, is used only when the file is missing.
  if (!file_ && mode == kCreate && errno == ENOENT) file_ = _wfopen(path.c_str(), L"w+b");
  // Unbuffered: each read or write is one call of the system, whatever its size, as elsewhere.
  if (file_ && std::setvbuf(file_, nullptr, _IONBF, 0) != 0) Fail("open", path);
  if (file_) return true;
#else
  // There is no O_TRUNC, so kCreate leaves an existing file's contents in place; the 0666 mode is
  // further narrowed by the umask.
  int flags = (mode == kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC | (mode == kCreate ? O_CREAT : 0);
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ >= 0) return true;
#endif
  // errno is the one the failed open left: a missing file or a path part that is no folder gives
  // false, anything else raises.
  if (errno == ENOENT || errno == ENOTDIR) return false;
  Fail(mode == kRead ? "open" : "open for writing", path);
}
File::~File() {
#ifdef _WIN32
  if (file_) std::fclose(file_);
#else
  if (fd_ >= 0) ::close(fd_);
#endif
}
uint64_t File::Size() {
#ifdef _WIN32
  // Size moves the stream position to the end; Read and Write on Windows seek before every
  // transfer, so this does not disturb them.
  if (_fseeki64(file_, 0, SEEK_END) != 0) Fail("read", path_);
  int64_t size = _ftelli64(file_);
  if (size < 0) Fail("read", path_);
  return static_cast<uint64_t>(size);
#else
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail("read", path_);
  return static_cast<uint64_t>(st.st_size);
#endif
}
#ifndef _WIN32
namespace {
Stamp StampOfStat(const struct stat& st) {
  auto ns = [](const timespec& t) {
    // Seconds and nanoseconds become one count, e.g. 2 s and 5 ns give 2000000005.
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
  };
  return Stamp{static_cast<uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
               static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_dev)};
}
} // namespace
#endif

Stamp File::StampNow() {
#ifdef _WIN32
  if (std::fflush(file_) != 0) Fail("write", path_);
  return StampOfHandle(_get_osfhandle(_fileno(file_)));
#else
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail("read", path_);
  return StampOfStat(st);
#endif
}

bool StampOf(const fs::path& path, Stamp& stamp) {
#ifdef _WIN32
  return StampOfPath(path, stamp);
#else
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp = StampOfStat(st);
  return true;
#endif
}
void File::Read(uint64_t offset, uint8_t* out, size_t length) {
#ifdef _WIN32
  if (_fseeki64(file_, static_cast<int64_t>(offset), SEEK_SET) != 0 ||
      std::fread(out, 1, length, file_) != length)
    Fail("read", path_);
#else
  while (length > 0) {
    ssize_t n = ::pread(fd_, out, length, static_cast<off_t>(offset));
    // pread returning 0 means the file ended before length bytes, which raises; EINTR retries the
    // same call.
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      Fail("read", path_);
    }
    // A short read advances all three, e.g. 100 of 300 bytes leaves 200 to fetch from offset +
    // 100.
    out += n;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<size_t>(n);
  }
#endif
}
void File::Write(uint64_t offset, const uint8_t* data, size_t length) {
#ifdef _WIN32
  if (_fseeki64(file_, static_cast<int64_t>(offset), SEEK_SET) != 0 ||
      std::fwrite(data, 1, length, file_) != length)
    Fail("write", path_);
#else
  while (length > 0) {
    ssize_t n = ::pwrite(fd_, data, length, static_cast<off_t>(offset));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      Fail("write", path_);
    }
    data += n;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<size_t>(n);
  }
#endif
}
void File::Finish(int64_t newSize, Stamp* stamp) {
#ifdef _WIN32
  if (std::fflush(file_) != 0) Fail("write", path_);
  // The flush comes first so written bytes reach the file before it is cut.
  if (newSize >= 0 && _chsize_s(_fileno(file_), newSize) != 0) Fail("shorten", path_);
  // Taken after the cut and before the close, so it matches the final size.
  if (stamp) *stamp = StampNow();
  int closed = std::fclose(file_);
  // Cleared before a failed close raises, so the destructor does not close the stream again.
  file_ = nullptr;
  if (closed != 0) Fail("write", path_);
#else
  if (newSize >= 0 && ::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) Fail("shorten", path_);
  if (stamp) *stamp = StampNow();
  int closed = ::close(fd_);
  // Cleared for the same reason as on Windows: the destructor must not close the descriptor a
  // second time.
  fd_ = -1;
  if (closed != 0) Fail("write", path_);
#endif
}

fs::path FolderPath(const std::string& folder) {
  std::string text = folder;
#ifndef _WIN32
  // Backslashes become slashes so that a text like "C:\Data\" splits into path parts outside
  // Windows.
  for (char& c : text)
    if (c == '\\') c = '/';
#endif
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Text(const fs::path& path) {
  auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

fs::path Find(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  fs::path exact = folder / name;
  // A query error lands in ec and counts as no exact match.
  if (fs::is_regular_file(exact, ec)) return exact;
  return FindOtherCase(folder, name);
}

fs::path FindOtherCase(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  // An error stops the scan quietly; the first name matching without regard to case, in directory
  // order, wins.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameName(Text(it->path().filename()), name) && it->is_regular_file(ec)) return it->path();
  }
  return {};
}

bool ReadAll(const fs::path& path, std::vector<uint8_t>& out) {
  File h;
  if (!h.Open(path, File::kRead)) return false;
  out.resize(static_cast<size_t>(h.Size()));
  // An empty file makes no read call.
  if (!out.empty()) h.Read(0, out.data(), out.size());
  return true;
}

bool ReadAll(const fs::path& path, Bytes& out) {
  File h;
  if (!h.Open(path, File::kRead)) return false;
  auto size = static_cast<size_t>(h.Size());
  // The buffer starts unset; Read fills every byte or raises.
  auto data = std::make_unique_for_overwrite<uint8_t[]>(size);
  if (size > 0) h.Read(0, data.get(), size);
  out.data = std::move(data);
  out.size = size;
  return true;
}

InputFile::InputFile() = default;
InputFile::~InputFile() = default;

bool InputFile::Open(const fs::path& path) {
  path_ = path;
  auto handle = std::make_unique<File>();
  if (!handle->Open(path, File::kRead)) return false;
  // The size is taken once, so bytes added to the file later lie beyond what Read allows.
  size_ = handle->Size();
  handle_ = std::move(handle);
  return true;
}

void InputFile::Read(uint64_t offset, uint8_t* out, size_t length) {
  // The check is against the opening size, e.g. offset 90 and length 20 on 100 bytes raise instead
  // of reading.
  if (!handle_ || offset + length > size_) Fail("read", path_);
  handle_->Read(offset, out, length);
}

int64_t ReadAt(const fs::path& path, uint64_t offset, uint8_t* out, size_t length) {
  File h;
  if (!h.Open(path, File::kRead)) return -1;
  uint64_t size = h.Size();
  // The read is clamped, e.g. offset 90, length 20, size 100 reads 10 bytes; an offset at or past
  // the end reads none, and the returned size lets the caller tell how many came.
  if (offset < size && length > 0)
    h.Read(offset, out, static_cast<size_t>(std::min<uint64_t>(length, size - offset)));
  return static_cast<int64_t>(size);
}

void WriteRegions(const fs::path& path, const std::vector<Region>& regions, bool create,
                  int64_t newSize, Stamp* stamp) {
  File h;
  // Unlike File::Open, a missing file here raises.
  if (!h.Open(path, create ? File::kCreate : File::kUpdate)) Fail("open for writing", path);
  for (const Region& r : regions)
    if (r.length > 0) h.Write(r.offset, r.data, r.length);
  h.Finish(newSize, stamp);
}

} // namespace ml::fileio
