#pragma once
// The program's numbered run-time errors: one exception type carrying the error's number and
// description, the numbers the program raises (err::k...) and throw helpers for the errors whose
// description is always the same. The data library's own numbers (1604, 1617, 1659, ...) are in
// bardata/metastock_errors.h; the database raises SQLite's result code and message as well.
#include <stdexcept>
#include <string>

namespace ml {

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, std::string description)
      : std::runtime_error(std::to_string(number) + ": " + description),
        number_(number),
        description_(std::move(description)) {}

  int Number() const noexcept { return number_; }
  const std::string& Description() const noexcept { return description_; }

 private:
  int number_;
  std::string description_;
};

namespace err {
inline constexpr int kInvalidProcedureCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7; // also a window or control that cannot be created
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDiskFull = 61;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kInvalidUseOfNull = 94;
inline constexpr int kResourceNotFound = 326;
inline constexpr int kInvalidPropertyValue = 380; // also a list entry that does not exist
inline constexpr int kInvalidPicture = 481;
inline constexpr int kPrinterError = 482;
inline constexpr int kCantOpenClipboard = 521;
// The database objects' misuse.
inline constexpr int kNoCurrentRecord = 3021;
inline constexpr int kItemNotFound = 3265; // no field with that position
inline constexpr int kObjectClosed = 3704;
inline constexpr int kObjectOpen = 3705;
// A common dialog cancelled by the user.
inline constexpr int kCancelError = 32755;
// The score's upload.
inline constexpr int kNetworkUnavailable = 35750;
inline constexpr int kServerUnreachable = 35754;

[[noreturn]] inline void ThrowInvalidProcedureCall() {
  throw RuntimeError(kInvalidProcedureCall, "Invalid procedure call or argument");
}
[[noreturn]] inline void ThrowOverflow() { throw RuntimeError(kOverflow, "Overflow"); }
[[noreturn]] inline void ThrowOutOfMemory() { throw RuntimeError(kOutOfMemory, "Out of memory"); }
[[noreturn]] inline void ThrowSubscriptOutOfRange() {
  throw RuntimeError(kSubscriptOutOfRange, "Subscript out of range");
}
[[noreturn]] inline void ThrowTypeMismatch() { throw RuntimeError(kTypeMismatch, "Type mismatch"); }
[[noreturn]] inline void ThrowFileNotFound() {
  throw RuntimeError(kFileNotFound, "File not found");
}
[[noreturn]] inline void ThrowDiskFull() { throw RuntimeError(kDiskFull, "Disk full"); }
[[noreturn]] inline void ThrowPathFileAccess() {
  throw RuntimeError(kPathFileAccess, "Path/File access error");
}
[[noreturn]] inline void ThrowPathNotFound() {
  throw RuntimeError(kPathNotFound, "Path not found");
}
[[noreturn]] inline void ThrowInvalidUseOfNull() {
  throw RuntimeError(kInvalidUseOfNull, "Invalid use of Null");
}
[[noreturn]] inline void ThrowInvalidPropertyValue() {
  throw RuntimeError(kInvalidPropertyValue, "Invalid property value");
}
[[noreturn]] inline void ThrowInvalidPicture() {
  throw RuntimeError(kInvalidPicture, "Invalid picture");
}
[[noreturn]] inline void ThrowCantOpenClipboard() {
  throw RuntimeError(kCantOpenClipboard, "Can't open Clipboard");
}
[[noreturn]] inline void ThrowNoCurrentRecord() {
  throw RuntimeError(kNoCurrentRecord,
                     "Either BOF or EOF is True, or the current record has been deleted. "
                     "Requested operation requires a current record.");
}
[[noreturn]] inline void ThrowItemNotFound() {
  throw RuntimeError(kItemNotFound,
                     "Item cannot be found in the collection corresponding to the requested "
                     "name or ordinal.");
}
[[noreturn]] inline void ThrowObjectClosed() {
  throw RuntimeError(kObjectClosed, "Operation is not allowed when the object is closed.");
}
[[noreturn]] inline void ThrowObjectOpen() {
  throw RuntimeError(kObjectOpen, "Operation is not allowed when the object is open.");
}
[[noreturn]] inline void ThrowCancelError() {
  throw RuntimeError(kCancelError, "Cancel was selected.");
}
[[noreturn]] inline void ThrowNetworkUnavailable() {
  throw RuntimeError(kNetworkUnavailable, "The network is not available.");
}
[[noreturn]] inline void ThrowServerUnreachable() {
  throw RuntimeError(kServerUnreachable, "The score server cannot be reached.");
}
} // namespace err

} // namespace ml
