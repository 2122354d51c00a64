/*
 * Reads and writes the index files with the bare calls of floor_io.h. IndexFloor copies one record
 * from MASTER and one from EMASTER when it is built. Each Read then loads both files whole into
 * kept slots 0 and 1. WriteRecords writes the stored records back where they came from, so a floor
 * can repeat Read and WriteRecords without reopening anything itself.
 */
#include "floor_index.h"

#include <cstdlib>

#include "floor_io.h"

namespace floorio {
namespace {

// Reads the length bytes that start at offset length, the record just after the first length-sized
// slot. It aborts when the file ends before that record is complete.
void ReadRecord(const std::filesystem::path& path, uint8_t* record, size_t length) {
  Handle file = Open(path, kRead);
  if (ReadAt(file, record, length, length) != length) std::abort();
  Close(file);
}

// kUpdate does not create the file, so a missing file aborts inside Open.
void WriteRecord(const std::filesystem::path& path, const uint8_t* record, size_t length) {
  Handle file = Open(path, kUpdate);
  WriteAt(file, record, length, length);
  Close(file);
}

} // namespace

size_t Kept::Read(int slot, const std::filesystem::path& path) {
  Handle file = Open(path, kRead);
  auto size = static_cast<size_t>(Size(file));
  // The buffer only grows and is never shrunk. A larger file drops the old bytes and allocates an
  // uninitialized buffer of exactly its size.
  if (size > capacity_[slot]) {
    buffers_[slot] = std::make_unique_for_overwrite<uint8_t[]>(size);
    capacity_[slot] = size;
  }
  if (ReadAt(file, buffers_[slot].get(), size, 0) != size) std::abort();
  Close(file);
  return size;
}

IndexFloor::IndexFloor(const std::filesystem::path& folder)
    : master_(folder / "MASTER"), emaster_(folder / "EMASTER") {
  ReadRecord(master_, masterRecord_, sizeof masterRecord_);
  ReadRecord(emaster_, emasterRecord_, sizeof emasterRecord_);
}

void IndexFloor::Read() {
  kept_.Read(0, master_);
  kept_.Read(1, emaster_);
}

void IndexFloor::WriteRecords() const {
  WriteRecord(master_, masterRecord_, sizeof masterRecord_);
  WriteRecord(emaster_, emasterRecord_, sizeof emasterRecord_);
}

} // namespace floorio
