#include "bardata/file_use.h"

namespace ml {
namespace {
class PosixProbe : public FileUseProbe {
 public:
  bool InUse(const std::string&) override { return false; }
};
} // namespace
FileUseProbe& SystemFileUseProbe() {
  static PosixProbe probe;
  return probe;
}
} // namespace ml
