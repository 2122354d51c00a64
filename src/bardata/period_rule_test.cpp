/*
 * Checks the three period rules against their stated tables: codes from intervals, openings from
 * codes (including texts that must open nothing), and the interval text sought in a folder.
 */
#include "bardata/period_rule.h"

#include <gtest/gtest.h>

namespace ml {
namespace {

TEST(PeriodRuleTest, CodeFromInterval) {
  EXPECT_EQ(PeriodCodeFor(-1), "D");
  EXPECT_EQ(PeriodCodeFor(5), "5");
  EXPECT_EQ(PeriodCodeFor(60), "60");
  EXPECT_EQ(PeriodCodeFor(0), "0");
  EXPECT_EQ(PeriodCodeFor(1), "1");
}

TEST(PeriodRuleTest, OpeningOfEachCode) {
  EXPECT_EQ(OpeningFor("D"), (PeriodOpening{1, -1}));
  for (int m : {5, 10, 15, 30, 60}) {
    EXPECT_EQ(OpeningFor(std::to_string(m)), (PeriodOpening{0, m})) << m;
  }
  // Listed codes outside the table, other spellings and other texts open nothing.
  for (const char* code : {"0", "1", "6", "20", "120", "d", "05", " 5", "5 ", "", "-1"}) {
    // This includes "0" and "1", which PeriodCodeFor does produce, and "-1", the interval text of
    // "D".
    EXPECT_FALSE(OpeningFor(code).has_value()) << '"' << code << '"';
  }
}

TEST(PeriodRuleTest, WantedIntervalText) {
  EXPECT_EQ(WantedIntervalText("D"), "-1");
  EXPECT_EQ(WantedIntervalText("5"), "5");
  // Only "D" is translated; any other text, even lowercase "d", passes through as it is.
  EXPECT_EQ(WantedIntervalText("d"), "d");
}

} // namespace
} // namespace ml
