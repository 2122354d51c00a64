/*
 * Checks that the version key, found only in the 32-bit view of HKEY_LOCAL_MACHINE, decides which
 * version's per-user keys are read and written. It also checks the fallbacks for the program path
 * ("Error" or the default folder) and that the setters fail without creating keys. Each test
 * builds a FakeRegistry and calls the functions directly. It then inspects the fake's keys,
 * values, accessed views and reported failures.
 */
#include "replay/registry_facts.h"

#include <gtest/gtest.h>

#include <string>

#include "common/ports_test_support.h"

namespace ml {
namespace {

const std::string kFilePaths8 = "HKEY_CURRENT_USER\\Software\\Equis\\Common\\8.0\\File Paths";
const std::string kFilePaths9 = "HKEY_CURRENT_USER\\Software\\Equis\\Common\\9.0\\File Paths";
const std::string kDataPath8 = "HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 8.0\\DataPath";
const std::string kDataPath9 = "HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 9.0\\DataPath";
const std::string kOpenFile8 =
    "HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 8.0\\OpenFileData";
const std::string kOpenFile9 =
    "HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro 9.0\\OpenFileData";

// Both versions' keys under HKEY_CURRENT_USER; only the version key decides which are used. It is
// where MetaStock's 32-bit installer writes it: in the 32-bit view only.
FakeRegistry BothVersions(bool version9Installed) {
  FakeRegistry r;
  // All six per-user keys exist for both versions, so only the version key can steer which ones
  // are used.
  r.keys = {kFilePaths8, kFilePaths9, kDataPath8, kDataPath9, kOpenFile8, kOpenFile9};
  if (version9Installed) r.keys32.insert(kMetaStock9Key);
  // Distinct ProgramPath values show which version's File Paths key was read.
  r.values[{kFilePaths8, "ProgramPath"}] = "C:\\MS8";
  r.values[{kFilePaths9, "ProgramPath"}] = "C:\\MS9";
  return r;
}

TEST(RegistryFactsTest, VersionKeyChoosesTheKeysOfThatVersion) {
  struct Case {
    bool version9;
    const char* version;
    const char* programPath;
    std::string dataKey, openKey;
  };
  for (const Case& c : {Case{false, "8", "C:\\MS8", kDataPath8, kOpenFile8},
                        Case{true, "9", "C:\\MS9", kDataPath9, kOpenFile9}}) {
    SCOPED_TRACE(c.version);
    FakeRegistry r = BothVersions(c.version9);
    EXPECT_EQ(GetMetaStockVersion(r), c.version);
    EXPECT_EQ(GetMetaStockProgramPath(r), c.programPath); // no backslash added
    EXPECT_TRUE(SetMetaStockLastPath(r, "C:\\Data\\SET"));
    EXPECT_TRUE(SetMetaStockSmartChartsPath(r, "C:\\Data\\SET"));
    EXPECT_EQ((r.values[{c.dataKey, "LastPath"}]), "C:\\Data\\SET");
    EXPECT_EQ((r.values[{c.openKey, "SmartChartsPath"}]), "C:\\Data\\SET");
    // Four values: the two seeded ProgramPath values plus LastPath and SmartChartsPath under the
    // chosen version only.
    EXPECT_EQ(r.values.size(), 4u); // nothing written under the other version
    EXPECT_TRUE(r.failures.empty());
  }
}

TEST(RegistryFactsTest, MachineKeysAreReadInThe32BitViewUserKeysAsTheyAre) {
  FakeRegistry r = BothVersions(true);
  EXPECT_EQ(GetMetaStockVersion(r), "9");
  EXPECT_EQ(GetMetaStockProgramPath(r), "C:\\MS9");
  EXPECT_TRUE(SetMetaStockLastPath(r, "C:\\Data"));
  EXPECT_TRUE(SetMetaStockSmartChartsPath(r, "C:\\Data"));
  for (const auto& [key, view] : r.accesses) {
    // rfind with position 0 is a prefix test: only machine keys must use the 32-bit view.
    const bool machine = key.rfind("HKEY_LOCAL_MACHINE\\", 0) == 0;
    EXPECT_EQ(view, machine ? RegistryView::k32Bit : RegistryView::kNative) << key;
  }
  EXPECT_TRUE(r.failures.empty());

  // The version key in the 64-bit view alone is not where MetaStock's installer puts it.
  FakeRegistry native = BothVersions(false);
  // The version key placed only in the native view is not seen, so version 8 is reported.
  native.keys.insert(kMetaStock9Key);
  EXPECT_EQ(GetMetaStockVersion(native), "8");
}

TEST(RegistryFactsTest, MissingFilePathsKeyGivesTheDefaultProgramPath) {
  FakeRegistry r = BothVersions(true);
  // With the 9.0 key gone, the default folder is returned rather than the 8.0 path.
  r.keys.erase(kFilePaths9); // the 8.0 key still exists and is not used
  EXPECT_EQ(GetMetaStockProgramPath(r), "C:\\Program Files\\Equis\\MetaStock");
  EXPECT_TRUE(r.failures.empty());
}

TEST(RegistryFactsTest, FilePathsKeyWithoutProgramPathGivesError) {
  FakeRegistry r = BothVersions(false);
  // The key exists but has no readable value, so the result is "Error" with one reported failure.
  r.values.erase({kFilePaths8, "ProgramPath"});
  EXPECT_EQ(GetMetaStockProgramPath(r), "Error");
  EXPECT_EQ(r.failures.size(), 1u);
}

TEST(RegistryFactsTest, SettersWithoutMetaStockKeysFailOnceEach) {
  // An empty registry has no version key, so version 8 is used, and its DataPath and OpenFileData
  // keys are missing.
  FakeRegistry r;
  EXPECT_FALSE(SetMetaStockLastPath(r, "C:\\Data"));
  EXPECT_EQ(r.failures.size(), 1u);
  EXPECT_FALSE(SetMetaStockSmartChartsPath(r, "C:\\Data"));
  EXPECT_EQ(r.failures.size(), 2u);
  EXPECT_TRUE(r.keys.empty()); // no key created
  EXPECT_TRUE(r.values.empty());
}

} // namespace
} // namespace ml
