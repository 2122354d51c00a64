#include "setup/startup.h"

#include <gtest/gtest.h>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "common/test_support.h"

namespace ml {
namespace {

using test::ErrorOf;

const NumberSeparators kUs{".", ","};
const NumberSeparators kGerman{",", "."};

TEST(StartupTextsTest, CaptionVersionAndSettingsPlace) {
  EXPECT_EQ(SetupCaption(), "Marketloom1.0 build 20071018");
  EXPECT_EQ(SetupVersionLabel(), "version 1.0");
  FakeSettingsStore store;
  EXPECT_EQ(GetProgramSetting(store, setting::kLastPath, kDefaultDataFolder),
            "C:\\MetaStock Data\\Samples\\");
  SaveProgramSetting(store, setting::kSymbol, "PTT");
  EXPECT_EQ((store.values[{"Marketloom", "Settings", "Symbol"}]), "PTT");
}

TEST(StartupDelayTest, RefreshTextsAsSecondsAndMilliseconds) {
  EXPECT_EQ(RefreshSeconds("3", kUs), 3);
  EXPECT_EQ(RefreshSeconds("2.5", kUs), 2); // halves to even
  EXPECT_EQ(RefreshSeconds("abc", kUs), 0);
  EXPECT_EQ(RefreshSeconds("", kUs), 0);
  EXPECT_EQ(RefreshSeconds("99999", kUs), 0);

  EXPECT_EQ(DelayMilliseconds("3", kUs), 3000);
  EXPECT_EQ(DelayMilliseconds("32", kUs), 32000);
  EXPECT_EQ(DelayMilliseconds("33", kUs), 32000); // longer than a 16-bit wait holds
  EXPECT_EQ(DelayMilliseconds("600", kUs), 32000);
  EXPECT_EQ(ErrorOf([] { DelayMilliseconds("", kUs); }), err::kTypeMismatch);
}

TEST(StartupPlacementTest, FirstRunNumbers) {
  // A setup window 2,865 twips high and a panel 1,155 twips high on a screen 11,520 twips high.
  FirstRunPlacement p = PlaceFirstRun(15360, 11520, 4290, 2865, 1155);
  EXPECT_EQ(p.setupTop, 8155);
  EXPECT_EQ(p.setupLeft, 15360 - 4290 - 50);
  EXPECT_DOUBLE_EQ(p.navTop, 8132.5);
  EXPECT_EQ(p.navLeft, 100);
  EXPECT_EQ(DoubleText(p.navTop, kUs), "8132.5");

  // Screen sizes are taken as 16-bit numbers, halves to even, the oversize ones as the largest.
  EXPECT_EQ(PlaceFirstRun(10000.5, 8000.5, 100, 100, 100).setupTop, 8000 - 100 - 500);
  EXPECT_EQ(PlaceFirstRun(50000, 40000, 4290, 2865, 1155).setupTop, 32767 - 2865 - 500);

  EXPECT_TRUE(IsFirstRun("0"));
  EXPECT_FALSE(IsFirstRun("8155"));
  EXPECT_FALSE(IsFirstRun("")); // not the text "0": read as a position (and refused)
}

TEST(StartupPlacementTest, StoredPositionsAreSixteenBitHalvesToEven) {
  struct Case {
    const char* text;
    int16_t twips;
  } cases[] = {{"8132.5", 8132}, {"8133.5", 8134}, {"100", 100}, {"-45", -45}, {" 15 ", 15}};
  for (const auto& c : cases) {
    EXPECT_EQ(PositionTwips(c.text), c.twips) << c.text;
    EXPECT_EQ(StoredPosition(c.text), c.twips) << c.text;
  }
  EXPECT_EQ(ErrorOf([] { PositionTwips("abc"); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorOf([] { PositionTwips("40000"); }), err::kOverflow);
  // No position: the window is placed as at the first run.
  for (const char* text : {"34500", "-40000", "abc", "", "8,132", "8132,5", "1e9"}) {
    EXPECT_EQ(StoredPosition(text), std::nullopt) << text;
  }
}

TEST(StartupPlacementTest, PositionsAreWrittenAndReadWithOneRuleWhateverTheLocale) {
  EXPECT_EQ(PositionText(8132.5), "8132.5");
  EXPECT_EQ(PositionText(-12345), "-12345");
  EXPECT_EQ(PositionText(12000), "12000"); // no group separator
  EXPECT_EQ(PositionTwips(PositionText(8132.5)), 8132);
}

// A window that does not lie wholly within the work area comes onto it by no more than it must.
TEST(StartupPlacementTest, PlaceWithinMovesAWindowWhollyOntoTheWorkArea) {
  const TwipsRect area{0, 0, 19200, 12000}; // 1280 x 800 pixels
  struct Case {
    TwipsRect window;
    TwipsPlace place;
  };
  const Case cases[] = {
      {{100, 8625, 4260, 1155}, {100, 8625}},      // within: stays
      {{100, 11700, 4260, 1155}, {100, 10845}},    // below the bottom edge: up to it
      {{100, 11700, 4260, 3370}, {100, 8630}},     // a panel with the one docked under it
      {{18000, 500, 4290, 2865}, {14910, 500}},    // beyond the right edge
      {{-300, -45, 4290, 2865}, {0, 0}},           // above and left of the area
      {{15000, 10000, 4290, 2865}, {14910, 9135}}, // beyond both
      {{100, 100, 20000, 13000}, {0, 0}},          // larger than the area
      {{14910, 9135, 4290, 2865}, {14910, 9135}},  // touching the edges from inside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceWithin(c.window, area), c.place)
        << c.window.left << "," << c.window.top << " " << c.window.width << "x" << c.window.height;
  }
  // A work area of another monitor, left of and above the primary one.
  const TwipsRect second{-19200, -3000, 19200, 11400};
  EXPECT_EQ(PlaceWithin({-2000, 8000, 4290, 2865}, second), (TwipsPlace{-4290, 5535}));
}

TEST(MarketPresetTest, WordsInThePathCaseSensitiveInOrder) {
  auto words = [](std::string_view path) {
    std::string out;
    for (const auto& p : MarketPresetsFor(path, kUs)) out += p.word + ";";
    return out;
  };
  EXPECT_EQ(words("D:\\Data\\SET\\"), "SET;");
  EXPECT_EQ(words("D:\\TFEX\\SET\\"), "SET;TFEX;");
  EXPECT_EQ(words("d:\\data\\set\\"), "");
  EXPECT_EQ(words("C:\\ASSETS\\"), "SET;");
  EXPECT_EQ(words("C:\\AFET\\"), "AFET;");
  EXPECT_EQ(words("C:\\MetaStock Data\\Samples\\"), "");

  auto set = MarketPresetsFor("D:\\Data\\SET\\", kUs).at(0);
  EXPECT_EQ(set.contractValue, "100");
  EXPECT_EQ(set.contractVol, "1,000");
  EXPECT_EQ(set.profitPerContract, "1");
  EXPECT_EQ(set.comm, "0.25");
  EXPECT_TRUE(set.showPercent);
  EXPECT_EQ(MarketPresetsFor("D:\\SET", kGerman).at(0).comm, "0,25");
  EXPECT_EQ(MarketPresetsFor("D:\\SET", kGerman).at(0).contractVol, "1.000");
  EXPECT_EQ(MarketPresetsFor("D:\\TFEX", kGerman).at(0).contractValue, "50.000");

  auto afet = MarketPresetsFor("AFET", kUs).at(0);
  EXPECT_EQ(afet.contractValue, "20,000");
  EXPECT_EQ(afet.contractVol, "1");
  EXPECT_EQ(afet.profitPerContract, "5,000");
  EXPECT_EQ(afet.comm, "500");
  EXPECT_FALSE(afet.showPercent);

  auto tfex = MarketPresetsFor("TFEX", kUs).at(0);
  EXPECT_EQ(tfex.contractValue, "50,000");
  EXPECT_EQ(tfex.contractVol, "1");
  EXPECT_EQ(tfex.profitPerContract, "1,000");
  EXPECT_EQ(tfex.comm, "450");
}

TEST(MoneyBoxTest, NumbersFromZeroToTheFloatRangeAreTaken) {
  for (const char* text : {"0", "-0", "2,000,000", " 7 ", "0.25", "3.4E+38", "1e-50"}) {
    EXPECT_EQ(MoneyBoxRefusal(kPortfolioBox, text, kUs), "") << text;
  }
  EXPECT_EQ(MoneyBoxRefusal(kCommissionBox, "0,25", kGerman), "");
  const std::string refusal = "The commission (\"Comm.\") must be a number from 0 to 3.4E+38.";
  for (const char* text : {"", "abc", "12abc", "-1", "-0.01", "3.5E+38", "1E+400", "1,2,3.4.5"}) {
    EXPECT_EQ(MoneyBoxRefusal(kCommissionBox, text, kUs), refusal) << text;
  }
  EXPECT_EQ(MoneyBoxRefusal(kMarginBox, "x", kUs),
            "The initial margin (\"Initial Margin:\") must be a number from 0 to 3.4E+38.");
  EXPECT_EQ(MoneyBoxRefusal(kMarginBox, "3.4E+38", kGerman), // 34E+38 where "." groups
            "The initial margin (\"Initial Margin:\") must be a number from 0 to 3,4E+38.");
}

// A futures commission and the VAT are read by the orders as 16-bit whole numbers: Start takes
// what the orders take, from 0 on.
TEST(MoneyBoxTest, SixteenBitBoxesTakeWhatRoundsToZeroTo32767) {
  for (const char* text : {"0", "450", "32,767", "32767.4", "0.4", "-0"}) {
    EXPECT_EQ(MoneyBoxRefusal(kCommissionPerContractBox, text, kUs), "") << text;
  }
  EXPECT_EQ(MoneyBoxRefusal(kVatBox, "7,4", kGerman), "");
  const std::string refusal = "The commission (\"Comm.\") must be a number from 0 to 32767.";
  for (const char* text : {"40000", "40,000", "32767.5", "-1", "-0.4", "abc", "", "3.4E+38"}) {
    EXPECT_EQ(MoneyBoxRefusal(kCommissionPerContractBox, text, kUs), refusal) << text;
  }
  EXPECT_EQ(MoneyBoxRefusal(kVatBox, "40000", kUs),
            "The VAT (\"VAT\") must be a number from 0 to 32767.");
  EXPECT_EQ(MoneyBoxRefusal(kCommissionBox, "40000", kUs), ""); // a stock market's percentage
}

TEST(StartDateTextTest, StoredByOneRuleAndReadBackWhateverTheLocale) {
  FakeLocale us; // M/d/yyyy
  FakeLocale german;
  german.shortDatePattern = "dd.MM.yyyy";
  german.dateSeparator = ".";

  const CalendarTime t{2024, 3, 1, 19, 5, 9};
  EXPECT_EQ(StoredDateText(t), "2024-03-01 19:05:09");
  EXPECT_EQ(StoredDateText({2024, 3, 1}), "2024-03-01");
  for (FakeLocale* l : {&us, &german}) {
    EXPECT_EQ(ReadStoredDate(StoredDateText(t), *l), t) << l->shortDatePattern;
    EXPECT_EQ(ReadStoredDate(StoredDateText({2024, 3, 1}), *l), (CalendarTime{2024, 3, 1}));
  }

  // Texts of older runs, in the short date pattern of their day.
  struct Case {
    const char* text;
    std::optional<CalendarTime> date; // nothing: the text counts as no stored date
  } cases[] = {
      {"3/15/2024", CalendarTime{2024, 3, 15}},
      {"15/3/2024", CalendarTime{2024, 3, 15}},
      {"15.03.2024", CalendarTime{2024, 3, 15}},
      {"1/1/2024", CalendarTime{2024, 1, 1}},
      {"2024/3/1", CalendarTime{2024, 3, 1}},
      {"3/15/2024 7:42 PM", CalendarTime{2024, 3, 15, 19, 42, 0}},
      {"1/3/2024", std::nullopt}, // 1 March or 3 January
      {"01.03.2024 14:00:00", std::nullopt},
      {"15/3/24", std::nullopt}, // the year is not told
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadStoredDate(c.text, us), c.date) << c.text;
  }
  for (const char* bad : {"abc", "", "13/13/2005", "2/30/2005", "12/3", "2024-02-30",
                          "12/3/2005 25:00", "12/3/2005 foo", "1/3/2024 foo"}) {
    EXPECT_EQ(ErrorOf([&] { ReadStoredDate(bad, us); }), err::kTypeMismatch) << bad;
  }
}

TEST(StartDateTextTest, MinusDaysKeepsTheTimeOfDay) {
  EXPECT_EQ(MinusDays({2026, 12, 12, 19, 36, 48}, 365), (CalendarTime{2025, 12, 12, 19, 36, 48}));
  EXPECT_EQ(MinusDays({2025, 3, 1, 0, 0, 1}, 365), (CalendarTime{2024, 3, 1, 0, 0, 1}));
  EXPECT_EQ(MinusDays({2024, 12, 31}, 365), (CalendarTime{2024, 1, 1})); // a leap year
}

} // namespace
} // namespace ml
