// libFuzzer entry: arbitrary bytes as a MetaStock folder's index and data files.
#include <cstddef>
#include <cstdint>

#include "metastock_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ml::fuzz::RunMetaStockInput(data, size);
  return 0;
}
