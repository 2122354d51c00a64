#include "replay/registry_facts.h"

namespace ml {

namespace {
// MetaStock is a 32-bit program: its installer writes its machine keys into the 32-bit view of the
// registry, which a 64-bit program reaches only when it asks for that view. Its per-user keys are
// the same in both views and are reached as they are.
RegistryView ViewOf(const std::string& key) {
  return key.rfind("HKEY_LOCAL_MACHINE\\", 0) == 0 ? RegistryView::k32Bit : RegistryView::kNative;
}

std::string VersionKey(RegistryAccess& registry) {
  return GetMetaStockVersion(registry) == "9" ? "9.0" : "8.0";
}
} // namespace

std::string GetMetaStockVersion(RegistryAccess& registry) {
  return registry.KeyExist(kMetaStock9Key, ViewOf(kMetaStock9Key)) ? "9" : "8";
}

std::string GetMetaStockProgramPath(RegistryAccess& registry) {
  const std::string key =
      "HKEY_CURRENT_USER\\Software\\Equis\\Common\\" + VersionKey(registry) + "\\File Paths";
  if (!registry.KeyExist(key, ViewOf(key))) return kDefaultMetaStockProgramPath;
  return registry.GetStringValue(key, "ProgramPath", ViewOf(key));
}

bool SetMetaStockLastPath(RegistryAccess& registry, const std::string& Path) {
  const std::string key =
      "HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro " + VersionKey(registry) + "\\DataPath";
  return registry.SetStringValue(key, "LastPath", Path, ViewOf(key));
}

bool SetMetaStockSmartChartsPath(RegistryAccess& registry, const std::string& Path) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro " +
                          VersionKey(registry) + "\\OpenFileData";
  return registry.SetStringValue(key, "SmartChartsPath", Path, ViewOf(key));
}

} // namespace ml
