#include "bardata/file_io.h"

#include <cstdio>
#include <memory>
#include <system_error>

#include "bardata/metastock_errors.h"
#include "common/runtime_error.h"

namespace ml::fileio {
namespace fs = std::filesystem;
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

// Opens with the C runtime, which on Windows shares the file for reading and writing.
File Open(const fs::path& path, const char* mode) {
#ifdef _WIN32
  std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
  return File(_wfopen(path.c_str(), wmode.c_str()));
#else
  return File(std::fopen(path.c_str(), mode));
#endif
}

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  throw RuntimeError(err::kFileAccess, "Cannot " + what + " the file " + Text(path) + ".");
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

} // namespace

fs::path FolderPath(const std::string& folder) {
  std::string text = folder;
#ifndef _WIN32
  for (char& c : text)
    if (c == '\\') c = '/';
#endif
  fs::path path(std::u8string(text.begin(), text.end()));
  return path;
}

std::string Text(const fs::path& path) {
  auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

fs::path Find(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  fs::path exact = folder / name;
  if (fs::is_regular_file(exact, ec)) return exact;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameName(Text(it->path().filename()), name) && it->is_regular_file(ec)) return it->path();
  }
  return {};
}

bool ReadAll(const fs::path& path, std::vector<uint8_t>& out) {
  File f = Open(path, "rb");
  if (!f) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return false;
    Fail("open", path);
  }
  out.clear();
  if (std::fseek(f.get(), 0, SEEK_END) != 0) Fail("read", path);
  long size = std::ftell(f.get());
  if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) Fail("read", path);
  out.resize(static_cast<size_t>(size));
  if (size > 0 && std::fread(out.data(), 1, out.size(), f.get()) != out.size()) Fail("read", path);
  return true;
}

InputFile::~InputFile() {
  if (file_) std::fclose(file_);
}

bool InputFile::Open(const fs::path& path) {
  path_ = path;
  File f = ::ml::fileio::Open(path, "rb");
  if (!f) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return false;
    Fail("open", path);
  }
  if (std::fseek(f.get(), 0, SEEK_END) != 0) Fail("read", path);
  long size = std::ftell(f.get());
  if (size < 0) Fail("read", path);
  size_ = static_cast<uint64_t>(size);
  file_ = f.release();
  return true;
}

void InputFile::Read(uint64_t offset, uint8_t* out, size_t length) {
  if (!file_ || offset + length > size_ ||
      std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fread(out, 1, length, file_) != length)
    Fail("read", path_);
}

int64_t ReadAt(const fs::path& path, uint64_t offset, uint8_t* out, size_t length) {
  File f = Open(path, "rb");
  if (!f) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return -1;
    Fail("open", path);
  }
  if (std::fseek(f.get(), 0, SEEK_END) != 0) Fail("read", path);
  long size = std::ftell(f.get());
  if (size < 0) Fail("read", path);
  if (offset < static_cast<uint64_t>(size) && length > 0) {
    if (std::fseek(f.get(), static_cast<long>(offset), SEEK_SET) != 0) Fail("read", path);
    size_t n = std::min<uint64_t>(length, static_cast<uint64_t>(size) - offset);
    if (std::fread(out, 1, n, f.get()) != n) Fail("read", path);
  }
  return size;
}

void WriteRegions(const fs::path& path, const std::vector<Region>& regions, bool create,
                  int64_t newSize) {
  File f = Open(path, "r+b");
  if (!f && create) f = Open(path, "w+b");
  if (!f) Fail("open for writing", path);
  for (const Region& r : regions) {
    if (std::fseek(f.get(), static_cast<long>(r.offset), SEEK_SET) != 0) Fail("write", path);
    if (r.length > 0 && std::fwrite(r.data, 1, r.length, f.get()) != r.length) Fail("write", path);
  }
  if (std::fflush(f.get()) != 0) Fail("write", path);
  f.reset();
  if (newSize >= 0) {
    std::error_code ec;
    if (fs::file_size(path, ec) != static_cast<uintmax_t>(newSize) || ec) {
      fs::resize_file(path, static_cast<uintmax_t>(newSize), ec);
      if (ec) Fail("shorten", path);
    }
  }
}

} // namespace ml::fileio
