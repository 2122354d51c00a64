#pragma once
// Pieces that the floors of both benchmark programs share, made of the calls of floor_io.h.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace floorio {

// Buffers a floor keeps across its runs, one per file it reads whole (grown, never zero-filled,
// when too small).
class Kept {
 public:
  // The whole file at path read into the buffer of slot (0 .. 2); returns its size.
  size_t Read(int slot, const std::filesystem::path& path);

 private:
  std::unique_ptr<uint8_t[]> buffers_[3];
  size_t capacity_[3] = {};
};

// The index files' part of a change to the bars of a folder's first security: MASTER and
// EMASTER read whole, as opening the folder reads them, and the security's records written back,
// as the change writes them (the writer has them from that read).
class IndexFloor {
 public:
  // Keeps the security's records, untimed.
  explicit IndexFloor(const std::filesystem::path& folder);
  void Read();
  void WriteRecords() const;

 private:
  std::filesystem::path master_, emaster_;
  uint8_t masterRecord_[53] = {}, emasterRecord_[192] = {};
  Kept kept_;
};

} // namespace floorio
