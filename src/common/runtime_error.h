#pragma once
// The program's numbered run-time errors: one exception type carrying the error's number and
// description. Conversions raise 13 (type mismatch) and 6 (overflow); the data library its own
// numbers (1604, 1617, 1659, ...); the database SQLite's result code and message.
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
inline constexpr int kOverflow = 6;
inline constexpr int kTypeMismatch = 13;
} // namespace err

} // namespace ml
