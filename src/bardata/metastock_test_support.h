#pragma once
// Helpers for the data library's tests: whole-file bytes and copies of sample folders.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bardata/metastock_format.h"
#include "bardata/metastock_types.h"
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

// A data file holding these bars in this stored order, whatever their order: records of
// `fields` fields laid out as MASTER's count and periodicity letter say.
inline void WriteDataFile(const std::filesystem::path& path, int fields, char letter,
                          const std::vector<Bar>& stored) {
  ms::Layout layout;
  ms::LayoutFromCount(fields, letter, layout);
  auto length = static_cast<size_t>(layout.RecordLength());
  std::vector<uint8_t> bytes((stored.size() + 1) * length);
  ms::EncodeHeader(static_cast<int32_t>(stored.size()), layout, bytes.data());
  for (size_t i = 0; i < stored.size(); ++i)
    ms::EncodeBar(stored[i], layout, bytes.data() + (i + 1) * length);
  WriteBytes(path, bytes);
}

} // namespace ml::test
