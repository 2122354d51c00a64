#pragma once
// The registry facts by which the trading simulator finds this charting application: the version
// key under the machine hive, the program path and the two data-path keys under the user's hive.
#include <string>

#include "desktop/win.h"

namespace standin {

inline constexpr const wchar_t* kVersionKey =
    L"SOFTWARE\\Equis International\\MetaStock Professional\\9.0";
inline constexpr const wchar_t* kFilePathsKey = L"Software\\Equis\\Common\\9.0\\File Paths";
inline constexpr const wchar_t* kProgramPathValue = L"ProgramPath";
inline constexpr const wchar_t* kDataPathKey = L"Software\\Equis\\MetaStock Pro 9.0\\DataPath";
inline constexpr const wchar_t* kLastPathValue = L"LastPath";
inline constexpr const wchar_t* kOpenFileDataKey =
    L"Software\\Equis\\MetaStock Pro 9.0\\OpenFileData";

// The two hives written to; tests point them at scratch keys.
struct RegistryRoots {
  HKEY currentUser = HKEY_CURRENT_USER;
  HKEY localMachine = HKEY_LOCAL_MACHINE;
};

// Creates the version key (in the 32-bit view of the registry, where the real program's 32-bit
// installer puts it), the "File Paths" key with "ProgramPath" = programFolder (always
// rewritten, so the simulator starts this copy), and the "DataPath" and "OpenFileData" keys
// (existing values are kept). Every fact is attempted; returns false and a readable reason for
// each one that could not be written (the machine hive needs administrator rights on Windows).
bool RegisterFacts(const RegistryRoots& roots, const std::wstring& programFolder,
                   std::wstring* errors);

// The last data folder that the simulator wrote ("LastPath"), or "" when there is none.
std::wstring ReadLastDataPath(HKEY currentUser = HKEY_CURRENT_USER);

// The folder of this program's own executable, without a trailing backslash.
std::wstring OwnFolder();

} // namespace standin
