#pragma once
// Feeds arbitrary bytes to the MetaStock data library as a folder's index and data files. The
// library may refuse the input with a numbered error; any other outcome (a crash, a read past a
// buffer, another exception) is a fault. Shared by the fuzzer and the regression test.
#include <cstddef>
#include <cstdint>

namespace ml::fuzz {

// Input layout: three little-endian 16-bit lengths (MASTER, EMASTER, XMASTER; 0xFFFF = file
// absent), those files' bytes, and the rest as the bytes of every data file.
void RunMetaStockInput(const uint8_t* data, size_t size);

} // namespace ml::fuzz
