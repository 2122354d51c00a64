#pragma once
// MetaStock's installation facts in the registry: which version is installed (8 or 9), where its
// program lives, and the two values in which it keeps its last data path and its Smart Charts
// path. The version is asked afresh at every call; the registry class reports its own failures.
// MetaStock's machine keys are reached in the 32-bit view of the registry, where its (32-bit)
// installer writes them; its per-user keys as they are.
#include <string>

#include "common/ports.h"

namespace ml {

// The key whose existence marks version 9 (in the 32-bit view).
inline constexpr const char* kMetaStock9Key =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Equis International\\MetaStock Professional\\9.0";
// The program folder when the "File Paths" key of the version is missing.
inline constexpr const char* kDefaultMetaStockProgramPath = "C:\\Program Files\\Equis\\MetaStock";

// "9" when the version 9.0 key exists, else "8".
std::string GetMetaStockVersion(RegistryAccess& registry);
// "ProgramPath" of the version's "File Paths" key as the registry gives it ("Error" when the key
// exists without a readable value), or the default program folder when the key is missing.
std::string GetMetaStockProgramPath(RegistryAccess& registry);
// Writes Path as "LastPath" of the version's "DataPath" key; false (and the registry's failure
// message) when that key is missing. No key is created.
bool SetMetaStockLastPath(RegistryAccess& registry, const std::string& Path);
// Writes Path as "SmartChartsPath" of the version's "OpenFileData" key; as above.
bool SetMetaStockSmartChartsPath(RegistryAccess& registry, const std::string& Path);

} // namespace ml
