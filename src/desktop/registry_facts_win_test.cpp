// The registry facts over the real registry class. HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are
// redirected (for this process only) to fresh keys of the test, so that neither MetaStock's real
// keys nor other tests running at the same time are touched.
#include <gtest/gtest.h>

#include "common/ports_test_support.h"
#include "common/utf16.h"
#include "desktop/adv_registry.h"
#include "desktop/handles.h"
#include "replay/registry_facts.h"

namespace ml::win {
namespace {

// Each test runs with both predefined roots redirected to fresh keys under the real current-user
// root, so every path that the tests write through ADVRegistry lands in the test's own tree.
class RegistryFactsWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps the trees of concurrent test processes apart.
    root_ = L"Software\\MarketloomTest\\Facts" + std::to_wstring(::GetCurrentProcessId());
    // Created under the real current-user root, as the override is not yet in place.
    machine_ = Open(root_ + L"\\Machine");
    user_ = Open(root_ + L"\\User");
    ASSERT_TRUE(machine_ && user_);
    // From here on, this process's uses of the two predefined keys reach the test keys instead.
    ASSERT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_.get()), ERROR_SUCCESS);
    ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, user_.get()), ERROR_SUCCESS);
    // Only an override that completed is undone in TearDown.
    overridden_ = true;
  }
  void TearDown() override {
    // The override is removed first, so that RegDeleteTreeW below resolves HKEY_CURRENT_USER to
    // the real root where root_ lies.
    if (overridden_) {
      ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
      ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    }
    machine_.reset();
    user_.reset();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
  }
  // On failure k stays null, and the ASSERT in SetUp catches the empty RegKey.
  static RegKey Open(const std::wstring& path) {
    HKEY k = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                      nullptr);
    return RegKey(k);
  }
  // An ASSERT in a void helper ends only the helper on failure, not the test.
  void Create(const std::string& fullPath) { ASSERT_TRUE(reg_.CreateKey(fullPath)); }

  std::wstring root_;
  RegKey machine_, user_;
  bool overridden_ = false;
  FakeDialogs dialogs_;
  // The registry class reports through these fake dialogs, so the tests can count its message
  // boxes.
  ADVRegistry reg_{dialogs_};
};

TEST_F(RegistryFactsWinTest, WithoutTheVersionKeyEverythingIsUnder80) {
  // The version key kMetaStock9Key is never created, so every fact is expected from the 8.0 keys.
  Create("HKEY_CURRENT_USER\\Software\\Equis\\Common\\8.0\\File Paths");
  Create("HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 8.0\\DataPath");
  Create("HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 8.0\\OpenFileData");
  ASSERT_TRUE(reg_.SetStringValue("HKEY_CURRENT_USER\\Software\\Equis\\Common\\8.0\\File Paths",
                                  "ProgramPath", "C:\\Equis\\MS8"));
  EXPECT_EQ(GetMetaStockVersion(reg_), "8");
  EXPECT_EQ(GetMetaStockProgramPath(reg_), "C:\\Equis\\MS8");
  EXPECT_TRUE(SetMetaStockLastPath(reg_, "C:\\MetaStock Data\\SET"));
  EXPECT_TRUE(SetMetaStockSmartChartsPath(reg_, "C:\\MetaStock Data\\SET"));
  EXPECT_EQ(reg_.GetStringValue("HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 8.0\\DataPath",
                                "LastPath"),
            "C:\\MetaStock Data\\SET");
  EXPECT_EQ(
      reg_.GetStringValue("HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 8.0\\OpenFileData",
                          "SmartChartsPath"),
      "C:\\MetaStock Data\\SET");
  // The 8.0 path shows no message box.
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(RegistryFactsWinTest, WithTheVersionKeyEverythingIsUnder90) {
  // Creating the version key changes the expected version to 9.
  Create(kMetaStock9Key);
  Create("HKEY_CURRENT_USER\\Software\\Equis\\Common\\8.0\\File Paths");
  Create("HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 9.0\\DataPath");
  EXPECT_EQ(GetMetaStockVersion(reg_), "9");
  // Only the 8.0 "File Paths" key exists: the default folder.
  EXPECT_EQ(GetMetaStockProgramPath(reg_), "C:\\Program Files\\Equis\\MetaStock");
  Create("HKEY_CURRENT_USER\\Software\\Equis\\Common\\9.0\\File Paths");
  // With the 9.0 key present but without ProgramPath, the result is "Error" with one message box.
  EXPECT_EQ(GetMetaStockProgramPath(reg_), "Error"); // key without "ProgramPath"
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].text, "Bad Key Name");
  EXPECT_TRUE(SetMetaStockLastPath(reg_, "D:\\Data"));
  EXPECT_EQ(reg_.GetStringValue("HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 9.0\\DataPath",
                                "LastPath"),
            "D:\\Data");
}

TEST_F(RegistryFactsWinTest, SettersWithoutMetaStockKeysFailWithOneMessageEach) {
  // With no keys at all, the program path still falls back to the default folder, and without a
  // box, as the count of one below shows.
  EXPECT_EQ(GetMetaStockProgramPath(reg_), "C:\\Program Files\\Equis\\MetaStock");
  EXPECT_FALSE(SetMetaStockLastPath(reg_, "C:\\Data"));
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_FALSE(SetMetaStockSmartChartsPath(reg_, "C:\\Data"));
  ASSERT_EQ(dialogs_.boxes.size(), 2u);
  for (const auto& box : dialogs_.boxes) {
    EXPECT_EQ(box.text, "Bad Key Name");
    // Every box is an exclamation box.
    EXPECT_EQ(box.style, mb::kExclamation);
  }
  // The failing setters leave the registry tree untouched.
  EXPECT_FALSE(reg_.KeyExist("HKEY_CURRENT_USER\\Software\\Equis")); // nothing created
}

} // namespace
} // namespace ml::win
