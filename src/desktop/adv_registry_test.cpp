/*
 * Tests ADVRegistry against the real registry, with a FakeDialogs recording each message box
 * shown. Each fixture test works in its own key under HKEY_CURRENT_USER, made from the process id,
 * created in SetUp and removed with its whole tree in TearDown. Table-driven cases run once with
 * the display switch on and once off, checking both the returned result and the boxes. A separate
 * test reaches a machine key through the 32-bit view.
 */
#include "desktop/adv_registry.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/ports_test_support.h"
#include "common/utf16.h"

namespace ml::win {
namespace {

// A key of its own per test process (ctest runs the tests in parallel), removed afterwards.
class ADVRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sub_ = "Software\\MarketloomTest\\ADVRegistry" + std::to_string(::GetCurrentProcessId());
    key_ = "HKEY_CURRENT_USER\\" + sub_;
    // The test stops if this fails, because every later write needs the key to exist: the Set
    // methods never create keys.
    ASSERT_TRUE(reg_.CreateKey(key_));
  }
  // Removes the key together with anything a test created below it.
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, Widen(sub_).c_str()); }

  FakeDialogs dialogs_;
  ADVRegistry reg_{dialogs_};
  std::string sub_;
  std::string key_;
};

TEST_F(ADVRegistryTest, RefusedPathsShowTheFormatBoxWhateverTheSwitch) {
  struct Case {
    const char* path;
    bool formatBox;
  };
  // The first four fail the "HKEY_" prefix or trailing-backslash check. The last two pass it but
  // name no known hive.
  const Case cases[] = {
      {"HKEY_CURRENT_USER\\", true},         // trailing backslash
      {"hkey_current_user\\Software", true}, // hive spelt in lower case
      {"Software\\Equis", true},             // no hive at all
      {"", true},
      {"HKEY_NOWHERE\\Software", false}, // unknown hive: refused silently
      {"HKEY_NOWHERE", false},
  };
  // Running with the switch both on and off shows that neither kind of refusal depends on it.
  for (bool display : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.path) + (display ? " (switch on)" : " (switch off)"));
      reg_.SetDisplayErrorMsg(display);
      dialogs_.boxes.clear();
      EXPECT_EQ(reg_.GetStringValue(c.path, "v"), "");
      EXPECT_TRUE(std::holds_alternative<std::monostate>(reg_.GetDWordValue(c.path, "v")));
      EXPECT_FALSE(reg_.SetStringValue(c.path, "v", "x"));
      EXPECT_FALSE(reg_.KeyExist(c.path));
      if (c.formatBox) {
        // Four boxes, one from each of the four calls above, since each call parses the path
        // itself.
        ASSERT_EQ(dialogs_.boxes.size(), 4u);
        EXPECT_EQ(dialogs_.boxes[0].text, std::string("Incorrect Format: \n\n") + c.path);
        EXPECT_EQ(dialogs_.boxes[0].style, mb::kOkOnly);
        EXPECT_EQ(dialogs_.boxes[0].title, "Marketloom");
      } else {
        EXPECT_TRUE(dialogs_.boxes.empty());
      }
    }
  }
}

TEST_F(ADVRegistryTest, HiveAloneAddressesTheHive) {
  EXPECT_TRUE(reg_.KeyExist("HKEY_CURRENT_USER"));
  EXPECT_TRUE(reg_.KeyExist("HKEY_CURRENT_USER\\Software"));
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(ADVRegistryTest, FailuresGiveErrorAndTheBoxOnlyWhileTheSwitchIsOn) {
  const std::string missing = key_ + "\\Missing";
  struct Case {
    const char* what;
    std::function<bool(ADVRegistry&)> failed; // true when the result shows the failure
    const char* box;                          // nullptr: never a box
  };
  // Each case uses a well-formed path with only the key or the value missing, so Windows returns
  // 2, whose text is "Bad Key Name".
  const Case cases[] = {
      {"GetStringValue of a missing key",
       [&](ADVRegistry& r) { return r.GetStringValue(missing, "v") == "Error"; }, "Bad Key Name"},
      {"GetStringValue of a missing value",
       [&](ADVRegistry& r) { return r.GetStringValue(key_, "nope") == "Error"; }, "Bad Key Name"},
      {"GetDWordValue of a missing key",
       [&](ADVRegistry& r) {
         auto v = r.GetDWordValue(missing, "v");
         return std::holds_alternative<std::string>(v) && std::get<std::string>(v) == "Error";
       },
       "Bad Key Name"},
      {"GetBinaryValue of a missing value",
       [&](ADVRegistry& r) { return r.GetBinaryValue(key_, "nope") == "Error"; }, "Bad Key Name"},
      {"SetStringValue into a missing key",
       [&](ADVRegistry& r) { return !r.SetStringValue(missing, "v", "x"); }, "Bad Key Name"},
      {"DeleteKey of a missing key", [&](ADVRegistry& r) { return !r.DeleteKey(missing); },
       "Bad Key Name"},
      {"DeleteKeyValue of a missing value",
       [&](ADVRegistry& r) { return !r.DeleteKeyValue(key_, "nope"); }, "Bad Key Name"},
      {"DeleteKeyValue in a missing key",
       [&](ADVRegistry& r) { return !r.DeleteKeyValue(missing, "v"); }, nullptr},
      {"KeyExist of a missing key", [&](ADVRegistry& r) { return !r.KeyExist(missing); }, nullptr},
      {"KeyValueExist of a missing value",
       [&](ADVRegistry& r) { return !r.KeyValueExist(key_, "nope"); }, nullptr},
  };
  for (bool display : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (display ? " (switch on)" : " (switch off)"));
      reg_.SetDisplayErrorMsg(display);
      dialogs_.boxes.clear();
      EXPECT_TRUE(c.failed(reg_));
      // A box appears only with the switch on, and only from calls that report. DeleteKeyValue of
      // a missing key, KeyExist and KeyValueExist never report.
      if (display && c.box != nullptr) {
        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        EXPECT_EQ(dialogs_.boxes[0].text, c.box);
        // Failure boxes carry the exclamation style, unlike the plain OK of the format box.
        EXPECT_EQ(dialogs_.boxes[0].style, mb::kOkOnly | mb::kExclamation);
        EXPECT_EQ(dialogs_.boxes[0].title, "Marketloom");
      } else {
        EXPECT_TRUE(dialogs_.boxes.empty());
      }
    }
  }
}

TEST_F(ADVRegistryTest, StringValuesUpTo254CharactersComeBackWhole) {
  struct Case {
    std::string value;
    bool fits;
  };
  // The cases cover blanks at either end, the empty text, non-ASCII text, and both sides of the
  // 254-character limit of the read buffer.
  const Case cases[] = {
      {"C:\\MetaStock Data\\SET", true},
      {"ends with blanks   ", true},
      {"   begins with blanks", true},
      {"", true},
      {"\xE0\xB8\x81\xE0\xB8\xB2\xE0\xB8\xA3 caf\xC3\xA9", true}, // non-ASCII text
      {std::string(254, 'a'), true},
      {std::string(255, 'a'), false},
      {std::string(1000, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.size());
    dialogs_.boxes.clear();
    // Writing succeeds for any length; only reading runs into the 255-character buffer.
    ASSERT_TRUE(reg_.SetStringValue(key_, "Text", c.value));
    if (c.fits) {
      // Blanks and the empty text come back unchanged, because GetStringValue drops only the one
      // terminating NUL.
      EXPECT_EQ(reg_.GetStringValue(key_, "Text"), c.value);
      EXPECT_TRUE(dialogs_.boxes.empty());
    } else {
      EXPECT_EQ(reg_.GetStringValue(key_, "Text"), "Error");
      // 234 is the Windows more-data code; the read returns "Error" and shows its box.
      EXPECT_EQ(reg_.LastResult(), 234);
      ASSERT_EQ(dialogs_.boxes.size(), 1u);
      EXPECT_EQ(dialogs_.boxes[0].text,
                "There Is More Data Than The Buffer Has Been Allocated To Hold");
    }
  }
}

TEST_F(ADVRegistryTest, NumbersBytesKeysAndValuesRoundTrip) {
  ASSERT_TRUE(reg_.SetDWordValue(key_, "Number", -123456));
  EXPECT_EQ(std::get<int32_t>(reg_.GetDWordValue(key_, "Number")), -123456);

  // Five bytes with an embedded NUL and 0xFF, so a value that text handling would cut short at the
  // NUL must come back whole.
  const std::string bytes("a\0\xFF b", 5);
  ASSERT_TRUE(reg_.SetBinaryValue(key_, "Bytes", bytes));
  EXPECT_EQ(reg_.GetBinaryValue(key_, "Bytes"), bytes);
  // An empty binary value reads back empty: the size probe sets size to 0, so the buffer is made
  // zero long.
  ASSERT_TRUE(reg_.SetBinaryValue(key_, "Empty", ""));
  EXPECT_EQ(reg_.GetBinaryValue(key_, "Empty"), "");

  EXPECT_TRUE(reg_.KeyValueExist(key_, "Number"));
  EXPECT_TRUE(reg_.DeleteKeyValue(key_, "Number"));
  EXPECT_FALSE(reg_.KeyValueExist(key_, "Number"));

  const std::string child = key_ + "\\Child";
  EXPECT_TRUE(reg_.CreateKey(child));
  EXPECT_TRUE(reg_.CreateKey(child)); // an existing key opens
  EXPECT_TRUE(reg_.KeyExist(child));
  // The child has no subkeys, so DeleteKey can remove it. No box appears anywhere in this test.
  EXPECT_TRUE(reg_.DeleteKey(child));
  EXPECT_FALSE(reg_.KeyExist(child));
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST(ADVRegistryTextTest, ErrorTexts) {
  // The default text pads non-negative numbers with a blank, hence two blanks before 1014 and 0
  // but one before -3.
  const std::pair<long, const char*> cases[] = {
      {2, "Bad Key Name"},
      {1010, "Bad Key Name"},
      {4, "Can't Read Key"},
      {1012, "Can't Read Key"},
      {5, "Access To this key Is Denied"},
      {8, "Out Of memory"},
      {14, "Out Of memory"},
      {87, "Invalid Parameter"},
      {234, "There Is More Data Than The Buffer Has Been Allocated To Hold"},
      {1009, "The Registry Database Is Corrupt!"},
      {1015, "The Registry Database Is Corrupt!"},
      {1011, "Can't Open Key"},
      {1013, "Can't Write Key"},
      {1014, "Undefined Error Code :  1014"},
      {0, "Undefined Error Code :  0"},
      {-3, "Undefined Error Code : -3"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ADVRegistry::GetErrorText(code), text) << code;
}

TEST(ADVRegistryTextTest, HiveNamesAreExact) {
  EXPECT_EQ(ADVRegistry::GetHiveHandle("HKEY_LOCAL_MACHINE"), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(ADVRegistry::GetHiveHandle("HKEY_DYN_DATA"), HKEY_DYN_DATA);
  // Mixed case and a trailing blank both fail the exact match.
  EXPECT_EQ(ADVRegistry::GetHiveHandle("HKEY_Local_Machine"), nullptr);
  EXPECT_EQ(ADVRegistry::GetHiveHandle("HKEY_LOCAL_MACHINE "), nullptr);
}

// A machine key that only a 32-bit program's installer wrote (on 64-bit Windows under
// Wow6432Node): reached in the 32-bit view and not in the native one.
TEST(ADVRegistryViewTest, The32BitViewReachesWhatA32BitProgramWrote) {
  const std::wstring sub =
      L"SOFTWARE\\MarketloomTestView" + std::to_wstring(::GetCurrentProcessId());
  HKEY raw = nullptr;
  // Creates the key in the 32-bit view with the raw API, so that ADVRegistry's own view handling
  // is what gets tested. Writing under HKEY_LOCAL_MACHINE needs the rights to do so.
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  RegKey created(raw);
  const std::string path = "HKEY_LOCAL_MACHINE\\" + Narrow(sub);
  FakeDialogs dialogs;
  ADVRegistry reg(dialogs);
  EXPECT_TRUE(reg.KeyExist(path, RegistryView::k32Bit));
  // The same path in the native view fails silently, since KeyExist never shows a box.
  EXPECT_FALSE(reg.KeyExist(path));
  EXPECT_TRUE(reg.SetStringValue(path, "ProgramPath", "C:\\MS", RegistryView::k32Bit));
  EXPECT_EQ(reg.GetStringValue(path, "ProgramPath", RegistryView::k32Bit), "C:\\MS");
  EXPECT_TRUE(dialogs.boxes.empty());
  // The handle is closed before the key is deleted. The delete names the 32-bit view too, or it
  // would look in the native one.
  created.reset();
  ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), KEY_WOW64_32KEY, 0);
}

} // namespace
} // namespace ml::win
