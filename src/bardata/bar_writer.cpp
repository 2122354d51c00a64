#include "bardata/bar_writer.h"

#include "common/runtime_error.h"

namespace ml {
namespace {
[[noreturn]] void NotYet() { throw RuntimeError(err::kFileAccess, "not available yet"); }
} // namespace
struct BarWriter::State {};
BarWriter::BarWriter(FileUseProbe* probe) : probe_(probe) {}
BarWriter::~BarWriter() = default;
void BarWriter::OpenDirectory(const std::string&) { NotYet(); }
void BarWriter::CloseDirectory() {}
bool BarWriter::FilesInUse(const std::string&) { NotYet(); }
bool BarWriter::SecurityExists(const std::string&) const { NotYet(); }
void BarWriter::OpenSecurity(const std::string&, int32_t, int32_t) { NotYet(); }
void BarWriter::CloseSecurity() {}
void BarWriter::CreateSecurity(const NewSecurity&) { NotYet(); }
void BarWriter::WriteBars(const std::vector<int32_t>&, const std::vector<int32_t>&,
                          const std::vector<float>&, const std::vector<float>&,
                          const std::vector<float>&, const std::vector<float>&,
                          const std::vector<float>&, const std::vector<float>&) {
  NotYet();
}
void BarWriter::WriteBar(int32_t, int32_t, float, float, float, float, float, float) { NotYet(); }
void BarWriter::DeleteRange(int32_t, int32_t) { NotYet(); }
bool BarWriter::DailyBarExists(int32_t) { NotYet(); }
void BarWriter::DeleteDailyBar(int32_t) { NotYet(); }
bool BarWriter::IntradayBarExists(int32_t, int32_t) { NotYet(); }
void BarWriter::DeleteIntradayBar(int32_t, int32_t) { NotYet(); }
} // namespace ml
