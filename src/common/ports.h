#pragma once
// The platform services that the portable core needs, as small interfaces. Each has one Win32
// implementation (src/desktop) and a fake for tests (ports_test_support.h). Texts are UTF-8
// throughout.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ml {

// An opaque window handle as the core passes it around (an HWND on Windows).
using NativeWindow = void*;

// The user's regional settings, asked afresh at every call. A query that fails gives "".
class Locale {
 public:
  virtual ~Locale() = default;
  virtual std::string DateSeparator() = 0;    // e.g. "/"
  virtual std::string ShortDatePattern() = 0; // e.g. "d/M/yyyy"
  virtual std::string DecimalSeparator() = 0; // e.g. "."
  virtual std::string GroupSeparator() = 0;   // e.g. ","
  // The names a date pattern prints: of month 1 to 12 ("MMMM" "January", "MMM" "Jan") and of
  // the day of the week 0 (Sunday) to 6 ("dddd" "Sunday", "ddd" "Sun"), full or abbreviated.
  virtual std::string MonthName(int month, bool abbreviated) = 0;
  virtual std::string DayName(int dayOfWeek, bool abbreviated) = 0;
  // The era ("gg", "A.D.") of a date of the user's calendar.
  virtual std::string EraName(int year, int month, int day) = 0;
};

// Message box styles and answers; the values are those of the Windows message box.
namespace mb {
inline constexpr unsigned kOkOnly = 0x00;
inline constexpr unsigned kOkCancel = 0x01;
inline constexpr unsigned kYesNo = 0x04;
inline constexpr unsigned kCritical = 0x10;
inline constexpr unsigned kQuestion = 0x20;
inline constexpr unsigned kExclamation = 0x30;
inline constexpr unsigned kInformation = 0x40;
// Modal to the whole program: every window of it refuses input while the box is shown.
inline constexpr unsigned kTaskModal = 0x2000;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
} // namespace mb

// The program's title, shown by a message box without a title of its own.
inline constexpr const char* kProgramTitle = "Marketloom";

// Modal questions to the user. Tests record them instead of showing them.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows text with the style bits of mb (buttons | icon); returns the button pressed (mb::kOk...).
  int ShowMessage(const std::string& text, unsigned style,
                  const std::string& title = kProgramTitle) {
    return Show(text, style, title);
  }
  // The shell's folder chooser: only file-system folders, owned by owner, prompt as its title
  // line. Returns the chosen folder without a trailing backslash, or "" when cancelled.
  virtual std::string BrowseForFolder(NativeWindow owner, const std::string& prompt) = 0;

 protected:
  virtual int Show(const std::string& text, unsigned style, const std::string& title) = 0;
};

// The application and section under which the program keeps its per-user settings.
inline constexpr const char* kSettingsApp = "Marketloom";
inline constexpr const char* kSettingsSection = "Settings";

// Per-user settings by application, section and key (texts). A missing key gives the default.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::string GetSetting(const std::string& app, const std::string& section,
                                 const std::string& key, const std::string& defaultValue = "") = 0;
  virtual void SaveSetting(const std::string& app, const std::string& section,
                           const std::string& key, const std::string& value) = 0;
};

// The message-pumping wait: the time passes while every window message of the thread is
// dispatched, so the user's clicks run inside it.
class Waiter {
 public:
  virtual ~Waiter() = default;
  // Waits that many milliseconds; a requested 0 becomes 1,000, written back into milliseconds.
  virtual void Delay(int16_t& milliseconds) = 0;
};

// Which view of the registry a key is reached in. On 64-bit Windows a 32-bit program's machine
// keys (HKEY_LOCAL_MACHINE\SOFTWARE\...) live in the 32-bit view, apart from the 64-bit view that
// this program sees by default; per-user keys are the same in both.
enum class RegistryView {
  kNative, // as the platform gives keys to this program
  k32Bit,  // as a 32-bit program sees them (KEY_WOW64_32KEY)
};

// What the charting application's registry facts need of the registry. Keys are full paths: a
// hive name ("HKEY_CURRENT_USER"), a backslash and the subkey, reached in the view given. Failures
// are reported to the user by the implementation (message boxes) as well as by the results.
class RegistryAccess {
 public:
  virtual ~RegistryAccess() = default;
  // True when the key opens for reading; never reports anything.
  virtual bool KeyExist(const std::string& key, RegistryView view) = 0;
  // The text of a string value; "Error" when it cannot be read; "" for a path that is rejected.
  virtual std::string GetStringValue(const std::string& key, const std::string& valueName,
                                     RegistryView view) = 0;
  // Writes a string value into an existing key; true when written.
  virtual bool SetStringValue(const std::string& key, const std::string& valueName,
                              const std::string& value, RegistryView view) = 0;
};

// The charting application as the replay drives it from outside, the way a user would: by window
// titles, its command line and keystrokes. Failures are numbered RuntimeErrors.
class ChartApp {
 public:
  virtual ~ChartApp() = default;
  // Brings to the foreground the top-level window whose title equals title, or, when none
  // does, one whose title begins with it. None: RuntimeError 5.
  virtual void AppActivate(const std::string& title) = 0;
  // Starts commandLine (a program path, a blank and its arguments) with a normal window that
  // takes the focus; the process is not tracked. Failure: RuntimeError 53.
  virtual void Shell(const std::string& commandLine) = 0;
  // Types keys into the active window and returns once it has processed them. Notation: "%"
  // holds Alt and "^" Ctrl and "+" Shift for the next key or (group); a key name in braces
  // ("{ENTER}", "{TAB}", "{SPACE}", "{END}", "{+}", "{{}"...); "~" is Enter; any other character
  // is typed as itself. A notation it cannot read: RuntimeError 5, nothing typed.
  virtual void SendKeys(const std::string& keys) = 0;
  // As SendKeys, with beforeKey asked before each key (a key with the modifiers held around it):
  // when it answers false, that key and the rest are not typed and the result is false.
  virtual bool SendKeysChecked(const std::string& keys, const std::function<bool()>& beforeKey) = 0;
  // True when the foreground window belongs to the process of the window that AppActivate(title)
  // would bring forward (its dialogs included); false when there is no such window.
  virtual bool ForegroundIsOf(const std::string& title) = 0;
  // The top-level windows, topmost first, as the platform lists them.
  virtual std::vector<NativeWindow> TopLevelWindows() = 0;
  // The window's whole title ("" for none or a window that is gone).
  virtual std::string WindowTitle(NativeWindow window) = 0;
  virtual bool IsWindowVisible(NativeWindow window) = 0;
  // The window's owner, nullptr for none.
  virtual NativeWindow WindowOwner(NativeWindow window) = 0;
  // The top-level window of that class and exact title, nullptr for none.
  virtual NativeWindow FindTopWindow(const std::string& className, const std::string& title) = 0;
  // Reads the window's placement and writes it back with the show state maximised; false when
  // either fails.
  virtual bool Maximize(NativeWindow window) = 0;
};

} // namespace ml
