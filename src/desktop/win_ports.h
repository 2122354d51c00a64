#pragma once
// The Win32 implementations of the platform ports of common/ports.h.
#include <string>

#include "common/ports.h"

namespace ml::win {

// Message boxes (owned by the active window of the thread; a task-modal one also keeps the thread's
// other windows from input while it is shown) and the shell's folder chooser.
class Win32Dialogs : public Dialogs {
 public:
  std::string BrowseForFolder(NativeWindow owner, const std::string& prompt) override;

 protected:
  int Show(const std::string& text, unsigned style, const std::string& title) override;
};

// The regional settings of the user's default locale, asked afresh at every call.
class Win32Locale : public Locale {
 public:
  std::string DateSeparator() override;
  std::string ShortDatePattern() override;
  std::string DecimalSeparator() override;
  std::string GroupSeparator() override;
  std::string MonthName(int month, bool abbreviated) override;
  std::string DayName(int dayOfWeek, bool abbreviated) override;
  // "" for a date that the system's calendar does not take (before 1601).
  std::string EraName(int year, int month, int day) override;
};

// The per-user settings store: REG_SZ values under
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>\<section>.
class RegistrySettingsStore : public SettingsStore {
 public:
  std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                         const std::string& defaultValue = "") override;
  // Creates the application's and section's keys when missing. A failure to create or write
  // raises RuntimeError 5 ("Invalid procedure call or argument").
  void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                   const std::string& value) override;
};

} // namespace ml::win
