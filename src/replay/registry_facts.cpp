#include "replay/registry_facts.h"

namespace ml {

namespace {
std::string VersionKey(RegistryAccess& registry) {
  return GetMetaStockVersion(registry) == "9" ? "9.0" : "8.0";
}
} // namespace

std::string GetMetaStockVersion(RegistryAccess& registry) {
  return registry.KeyExist(kMetaStock9Key) ? "9" : "8";
}

std::string GetMetaStockProgramPath(RegistryAccess& registry) {
  const std::string key =
      "HKEY_CURRENT_USER\\Software\\Equis\\Common\\" + VersionKey(registry) + "\\File Paths";
  if (!registry.KeyExist(key)) return kDefaultMetaStockProgramPath;
  return registry.GetStringValue(key, "ProgramPath");
}

bool SetMetaStockLastPath(RegistryAccess& registry, const std::string& Path) {
  const std::string key =
      "HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro " + VersionKey(registry) + "\\DataPath";
  return registry.SetStringValue(key, "LastPath", Path);
}

bool SetMetaStockSmartChartsPath(RegistryAccess& registry, const std::string& Path) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\Equis\\MetaStock Pro " +
                          VersionKey(registry) + "\\OpenFileData";
  return registry.SetStringValue(key, "SmartChartsPath", Path);
}

} // namespace ml
