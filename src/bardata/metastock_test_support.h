#pragma once
// Helpers for the data library's tests: whole-file bytes and copies of sample folders.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/test_support.h"

namespace ml::test {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The shared sample folder of that name, or an empty path when it is absent.
inline std::filesystem::path SampleFolder(const std::string& name) {
  auto path = FixturesDir() / "metastock" / name;
  std::error_code ec;
  return std::filesystem::is_directory(path, ec) ? path : std::filesystem::path();
}

// Copies the MetaStock files of a folder (not its notes) into target, writable.
inline void CopyMetaStockFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    auto ext = entry.path().extension().string();
    if (ext == ".md" || ext == ".source") continue;
    WriteBytes(to / entry.path().filename(), ReadBytes(entry.path()));
  }
}

} // namespace ml::test
