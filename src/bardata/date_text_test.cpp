#include "bardata/date_text.h"

#include <gtest/gtest.h>

#include "common/ports_test_support.h"

namespace ml {
namespace {

struct DateCase {
  const char* sep;
  const char* pattern;
  DateNumber date;
  const char* expected;
};

class DateTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, WritesTheUsersShortDate) {
  const DateCase& c = GetParam();
  FakeLocale locale;
  locale.dateSeparator = c.sep;
  locale.shortDatePattern = c.pattern;
  EXPECT_EQ(DateText(c.date, locale), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DateTextTest,
    ::testing::Values(DateCase{"/", "d/M/yyyy", 20051107, "7/11/2005"},
                      DateCase{"/", "dd/MM/yyyy", 20051107, "07/11/2005"},
                      DateCase{"/", "M/d/yyyy", 20051107, "11/7/2005"},
                      DateCase{"/", "M/d/yy", 20051107,
                               "11/7/05"}, // two digits though four were carried
                      DateCase{"-", "yyyy-MM-dd", 20051107, "2005-11-07"},
                      DateCase{".", "dd.MM.yyyy", 20070105, "05.01.2007"},
                      DateCase{"/", "yy/MM/dd", 20000229, "00/02/29"},
                      // A separator of more than one character, as some locales have.
                      DateCase{". ", "yyyy. MM. dd.", 20051107, "2005. 11. 07."},
                      // Quoted text and a separator outside ASCII.
                      DateCase{"\xE2\x88\x95", "d\xE2\x88\x95M\xE2\x88\x95yyyy", 20051107,
                               "7\xE2\x88\x95"
                               "11\xE2\x88\x95"
                               "2005"},
                      DateCase{"/", "yyyy/M/d' r.'", 20051107, "2005/11/7 r."},
                      // A day part of 51 to 99 carries one into the month (rounded, not truncated).
                      DateCase{"/", "d/M/yyyy", 20051051, "2005-11-51"}));

INSTANTIATE_TEST_SUITE_P(UnusablePatterns, DateTextTest,
                         ::testing::Values(
                             // The pattern does not hold the separator.
                             DateCase{"/", "dd.MM.yyyy", 20051107, "2005-11-07"},
                             // The separator query failed.
                             DateCase{"", "d/M/yyyy", 20051107, "2005-11-07"},
                             // The pattern query failed.
                             DateCase{"/", "", 20051107, "2005-11-07"},
                             // Nothing stands next to a separator.
                             DateCase{"/", "/", 20051107, "2005-11-07"},
                             // Numbers that are no calendar date.
                             DateCase{"/", "d/M/yyyy", 20051300, "2005-13-00"},
                             DateCase{"/", "d/M/yyyy", 20050229, "2005-02-29"},
                             DateCase{"/", "d/M/yyyy", 20051200, "2005-12-00"},
                             DateCase{"/", "d/M/yyyy", -8770, "-8770"}));

// Month and day names and the era come from the user's locale, here one with Czech names.
TEST(DateTextTest, NamesAndEraAreTheLocales) {
  FakeLocale locale;
  locale.monthNames[10] = "listopad";
  locale.monthAbbreviations[10] = "lis";
  locale.dayNames[1] = "pond\xC4\x9Bl\xC3\xAD";
  locale.dayAbbreviations[1] = "po";
  locale.eraName = "n. l.";
  const DateCase cases[] = {
      {"-", "dd-MMM-yy", 20051107, "07-lis-05"},
      {" ", "dddd d MMMM yyyy", 20051107, "pond\xC4\x9Bl\xC3\xAD 7 listopad 2005"},
      {"/", "ddd d/M/yyyy", 20051107, "po 7/11/2005"},
      {"/", "gg yyyy/MM/dd", 20051107, "n. l. 2005/11/07"},
      {"/", "d/M/yyyy g", 20051107, "7/11/2005 n. l."},
  };
  for (const DateCase& c : cases) {
    locale.dateSeparator = c.sep;
    locale.shortDatePattern = c.pattern;
    EXPECT_EQ(DateText(c.date, locale), c.expected) << c.pattern;
  }
}

// A name or era that the locale cannot give leaves no half-written date: the date is written as
// for a pattern without its separator.
TEST(DateTextTest, NameOrEraTheLocaleCannotGiveFallsBackToThePlainDate) {
  FakeLocale locale;
  locale.dateSeparator = "/";
  locale.shortDatePattern = "gg yyyy/MM/dd";
  locale.eraName = "";
  EXPECT_EQ(DateText(20051107, locale), "2005-11-07");
  locale.shortDatePattern = "dd/MMMM/yyyy";
  locale.monthNames[10] = "";
  EXPECT_EQ(DateText(20051107, locale), "2005-11-07");
  locale.shortDatePattern = "dd/MM/yyyy";
  EXPECT_EQ(DateText(20051107, locale), "07/11/2005");
}

TEST(DateTextTest, ZeroIsNotApplicableWithoutAskingTheLocale) {
  FakeLocale locale;
  EXPECT_EQ(DateText(0, locale), "N/A");
  EXPECT_EQ(locale.dateQueries, 0);
}

TEST(DateTextTest, AsksTheLocaleAfreshAtEveryCall) {
  FakeLocale locale;
  locale.shortDatePattern = "M/d/yyyy";
  EXPECT_EQ(DateText(20051107, locale), "11/7/2005");
  locale.shortDatePattern = "dd/MM/yyyy";
  EXPECT_EQ(DateText(20051107, locale), "07/11/2005");
  EXPECT_EQ(locale.dateQueries, 4);
}

TEST(DateTextTest, LocaleQueriesPassFailuresOnAsEmptyText) {
  FakeLocale locale;
  locale.dateSeparator = "";
  locale.shortDatePattern = "";
  EXPECT_EQ(GetDateSeparator(locale), "");
  EXPECT_EQ(GetShortDateFormat(locale), "");
}

TEST(BrowseForFolderTest, GivesTheChosenFolderWithoutTrailingBackslash) {
  FakeDialogs dialogs;
  dialogs.folders = {"C:\\", "C:\\MetaStock Data\\Samples"};
  EXPECT_EQ(BrowseForFolder(dialogs, nullptr, "Pick"), "C:");
  EXPECT_EQ(BrowseForFolder(dialogs, nullptr, "Pick"), "C:\\MetaStock Data\\Samples");
  EXPECT_EQ(BrowseForFolder(dialogs, nullptr, "Pick"), ""); // cancelled
  EXPECT_EQ(dialogs.prompts.size(), 3u);
}

} // namespace
} // namespace ml
