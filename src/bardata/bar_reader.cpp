#include "bardata/bar_reader.h"

#include "common/runtime_error.h"

namespace ml {
namespace {
[[noreturn]] void NotYet() { throw RuntimeError(err::kFileAccess, "not available yet"); }
} // namespace
struct BarReader::Folder {};
BarReader::BarReader() = default;
BarReader::~BarReader() = default;
void BarReader::OpenDirectory(const std::string&) { NotYet(); }
void BarReader::CloseDirectory() {}
int32_t BarReader::SecurityCount() const { NotYet(); }
int32_t BarReader::EntriesLeft() const { NotYet(); }
void BarReader::NextEntry() { NotYet(); }
std::string BarReader::Symbol() const { NotYet(); }
int32_t BarReader::Interval() const { NotYet(); }
int32_t BarReader::Periodicity() const { NotYet(); }
const SecurityInfo& BarReader::Entry() const { NotYet(); }
void BarReader::OpenSecurity(const std::string&, int32_t, int32_t) { NotYet(); }
void BarReader::CloseSecurity() {}
const SecurityInfo& BarReader::Security() const { NotYet(); }
int32_t BarReader::BarCount() { NotYet(); }
void BarReader::ReadAllBars() { NotYet(); }
void BarReader::SeekDate(int32_t, int32_t) { NotYet(); }
void BarReader::SeekDate(const std::string&, int32_t) { NotYet(); }
void BarReader::MoveFirst() { NotYet(); }
void BarReader::MoveToEnd() { NotYet(); }
void BarReader::MoveBy(int32_t) { NotYet(); }
void BarReader::ReadRecord() { NotYet(); }
int32_t BarReader::RecordDate() const { NotYet(); }
int32_t BarReader::RecordTime() const { NotYet(); }
const Bar& BarReader::Record() const { NotYet(); }
} // namespace ml
