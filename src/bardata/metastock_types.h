#pragma once
// Plain values that the MetaStock reader and writer hand to their callers.
#include <cstdint>
#include <string>

namespace ml {

// Periodicity codes of a security: 0 intraday, 1 daily, 2 weekly, 3 monthly. Opening with
// kDaily and interval -1 finds daily, weekly and monthly securities alike (the first of that
// symbol), because callers open every non-intraday security that way.
namespace periodicity {
inline constexpr int32_t kIntraday = 0;
inline constexpr int32_t kDaily = 1;
inline constexpr int32_t kWeekly = 2;
inline constexpr int32_t kMonthly = 3;
} // namespace periodicity

// The interval of every non-intraday security; intraday ones have 0 (tick) or their minutes.
inline constexpr int32_t kNoInterval = -1;

// The most bars that one security may hold.
inline constexpr int32_t kMaxBars = 65500;

// One security as the folder's index describes it.
struct SecurityInfo {
  int32_t FileNumber = 0;       // n of Fn.DAT (n <= 255) or Fn.MWD (n >= 256)
  std::string Symbol;           // without padding
  std::string Name;             // the long name where the index has one
  char PeriodicityLetter = 'D'; // 'D', 'W', 'M' or 'I'
  int32_t Periodicity = 1;      // periodicity:: code of the letter
  int32_t Interval = -1;        // -1 unless intraday
  int32_t FieldCount = 7;       // 4 to 8 fields per bar
  int32_t FirstDate = 0;        // YYYYMMDD as the index states it (advisory)
  int32_t LastDate = 0;         // YYYYMMDD as the index states it (advisory)
};

// What the writer needs to create a security.
struct NewSecurity {
  std::string Symbol; // at most 14 characters
  std::string Name;   // at most 45 characters
  int32_t Periodicity = periodicity::kDaily;
  int32_t Interval = kNoInterval; // minutes for intraday securities (0 = tick)
  int32_t FieldCount = 7;         // 5 to 8; intraday securities need at least 6
};

// One bar. Fields that a security does not store read as 0.
struct Bar {
  int32_t Date = 0; // YYYYMMDD
  int32_t Time = 0; // HHMMSS; 0 for non-intraday securities without a time field
  float Open = 0, High = 0, Low = 0, Close = 0, Volume = 0, OpenInterest = 0;
};

} // namespace ml
