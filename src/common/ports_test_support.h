#pragma once
// Fakes of the platform ports for tests: fixed regional settings, recorded message boxes with
// scripted answers, settings in a map, a wait that runs queued clicks instead of sleeping, a
// registry in memory, and a recording charting application.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/ports.h"
#include "common/runtime_error.h"

namespace ml {

class FakeLocale : public Locale {
 public:
  std::string dateSeparator = "/";
  std::string shortDatePattern = "M/d/yyyy";
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  int dateQueries = 0; // how often the date items were asked

  std::string DateSeparator() override {
    ++dateQueries;
    return dateSeparator;
  }
  std::string ShortDatePattern() override {
    ++dateQueries;
    return shortDatePattern;
  }
  std::string DecimalSeparator() override { return decimalSeparator; }
  std::string GroupSeparator() override { return groupSeparator; }

  // English names unless a test sets others; "" stands for a query that fails.
  std::vector<std::string> monthNames = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
  std::vector<std::string> monthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::vector<std::string> dayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
  std::vector<std::string> dayAbbreviations = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::string eraName = "A.D.";

  std::string MonthName(int month, bool abbreviated) override {
    return (abbreviated ? monthAbbreviations : monthNames).at(static_cast<size_t>(month - 1));
  }
  std::string DayName(int dayOfWeek, bool abbreviated) override {
    return (abbreviated ? dayAbbreviations : dayNames).at(static_cast<size_t>(dayOfWeek));
  }
  std::string EraName(int, int, int) override { return eraName; }
};

class FakeDialogs : public Dialogs {
 public:
  struct Box {
    std::string text;
    unsigned style;
    std::string title;
  };
  std::vector<Box> boxes;           // every message box, in order
  std::deque<int> answers;          // answers to give; mb::kOk when empty
  std::vector<std::string> prompts; // every folder-browser prompt, in order
  std::deque<std::string> folders;  // folders to choose; "" (cancel) when empty
  std::function<void()> onShow;     // runs while a message box is shown (a click meanwhile)

  int Show(const std::string& text, unsigned style, const std::string& title) override {
    boxes.push_back({text, style, title});
    if (onShow) onShow();
    if (answers.empty()) return mb::kOk;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string BrowseForFolder(NativeWindow, const std::string& prompt) override {
    prompts.push_back(prompt);
    if (folders.empty()) return "";
    std::string f = folders.front();
    folders.pop_front();
    return f;
  }
};

class FakeSettingsStore : public SettingsStore {
 public:
  std::map<std::tuple<std::string, std::string, std::string>, std::string> values;

  std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                         const std::string& defaultValue) override {
    auto it = values.find({app, section, key});
    return it == values.end() ? defaultValue : it->second;
  }
  void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                   const std::string& value) override {
    values[{app, section, key}] = value;
  }
};

// A wait that does not sleep: each Delay records the (written-back) milliseconds, then runs the
// next queued click, if any, as a handler dispatched during that wait would run. An empty entry
// stands for a wait during which nothing is clicked. A click may itself call Delay (re-entry); the
// nested Delay takes the next entry.
class FakeWaiter : public Waiter {
 public:
  std::vector<int16_t> delays;              // every wait, in the order they started
  std::deque<std::function<void()>> clicks; // one per wait, in order

  void Delay(int16_t& milliseconds) override {
    if (milliseconds == 0) milliseconds = 1000;
    delays.push_back(milliseconds);
    if (clicks.empty()) return;
    std::function<void()> click = std::move(clicks.front());
    clicks.pop_front();
    if (click) click();
  }
};

// The registry as keys and string values in memory. Only the keys of the view asked exist, and
// none is ever created: machine keys (HKEY_LOCAL_MACHINE) are in keys for the native view and in
// keys32 for the 32-bit view; any other key is in keys for both. Values are shared by the views.
// Reading a value that is missing gives "Error", writing into a key that is missing gives false;
// each such failure is recorded in failures as the registry class reports it to the user. Every
// call records its key and view in accesses.
class FakeRegistry : public RegistryAccess {
 public:
  std::set<std::string> keys;
  std::set<std::string> keys32;
  std::map<std::pair<std::string, std::string>, std::string> values; // (key, value name): text
  std::vector<std::string> failures;
  std::vector<std::pair<std::string, RegistryView>> accesses;

  bool KeyExist(const std::string& key, RegistryView view) override {
    accesses.emplace_back(key, view);
    return Exists(key, view);
  }
  std::string GetStringValue(const std::string& key, const std::string& name,
                             RegistryView view) override {
    accesses.emplace_back(key, view);
    auto it = values.find({key, name});
    if (!Exists(key, view) || it == values.end()) {
      failures.push_back("Bad Key Name");
      return "Error";
    }
    return it->second;
  }
  bool SetStringValue(const std::string& key, const std::string& name, const std::string& value,
                      RegistryView view) override {
    accesses.emplace_back(key, view);
    if (!Exists(key, view)) {
      failures.push_back("Bad Key Name");
      return false;
    }
    values[{key, name}] = value;
    return true;
  }

 private:
  bool Exists(const std::string& key, RegistryView view) const {
    const bool machine = key.rfind("HKEY_LOCAL_MACHINE", 0) == 0;
    return (machine && view == RegistryView::k32Bit ? keys32 : keys).count(key) > 0;
  }
};

// The charting application's windows as a list, and every call recorded in log as one line:
// "activate <title>", "shell <command line>", "keys <keys>", "maximize <title>". Activation
// follows the platform's rule (equal title, else a title beginning with it; none: error 5) and
// makes that window the active one. onShell and onKeys let a test play the application's answer
// (a window appearing, the Open dialog showing).
class FakeChartApp : public ChartApp {
 public:
  struct Win {
    std::string title;
    std::string className = "MetaStockFrame";
    bool visible = true;
    NativeWindow owner = nullptr;
    int maximized = 0; // how often maximised
    int process = 1;   // the charting application's windows share one process
  };
  std::deque<Win> windows; // topmost first; a window's handle is its address
  std::vector<std::string> log;
  std::string active; // title of the active window
  bool shellFails = false;
  // While set, activation finds its window but leaves the active one in front (another window
  // holds the foreground).
  bool frontLocked = false;
  std::function<void(const std::string&)> onShell;
  std::function<void(const std::string&)> onKeys;
  // The title of the active window that each keys line was typed into.
  std::vector<std::string> typedInto;

  // Adds a window at the bottom and returns its handle.
  NativeWindow Add(Win w) {
    windows.push_back(std::move(w));
    return &windows.back();
  }

  void AppActivate(const std::string& title) override {
    log.push_back("activate " + title);
    const Win* hit = nullptr;
    for (const Win& w : windows) {
      if (w.title == title) {
        hit = &w;
        break;
      }
    }
    if (!hit) {
      for (const Win& w : windows) {
        if (w.title.compare(0, title.size(), title) == 0) {
          hit = &w;
          break;
        }
      }
    }
    if (!hit) throw RuntimeError(5, "Invalid procedure call or argument");
    if (!frontLocked) active = hit->title;
  }
  void Shell(const std::string& commandLine) override {
    log.push_back("shell " + commandLine);
    if (shellFails) throw RuntimeError(53, "File not found");
    if (onShell) onShell(commandLine);
  }
  void SendKeys(const std::string& keys) override {
    log.push_back("keys " + keys);
    typedInto.push_back(active);
    if (onKeys) onKeys(keys);
  }
  // beforeKey is asked once for the whole text: the fake types a text as one key.
  bool SendKeysChecked(const std::string& keys, const std::function<bool()>& beforeKey) override {
    if (beforeKey && !beforeKey()) {
      log.push_back("refused " + keys);
      return false;
    }
    SendKeys(keys);
    return true;
  }
  bool ForegroundIsOf(const std::string& title) override {
    const Win* front = nullptr;
    const Win* app = nullptr;
    for (const Win& w : windows) {
      if (!front && w.title == active) front = &w;
      if (!app && w.title == title) app = &w;
    }
    for (const Win& w : windows) {
      if (!app && w.title.compare(0, title.size(), title) == 0) app = &w;
    }
    return front && app && front->process == app->process;
  }
  std::vector<NativeWindow> TopLevelWindows() override {
    std::vector<NativeWindow> all;
    for (Win& w : windows) all.push_back(&w);
    return all;
  }
  std::string WindowTitle(NativeWindow window) override {
    Win* w = Find(window);
    return w ? w->title : "";
  }
  bool IsWindowVisible(NativeWindow window) override {
    Win* w = Find(window);
    return w && w->visible;
  }
  NativeWindow WindowOwner(NativeWindow window) override {
    Win* w = Find(window);
    return w ? w->owner : nullptr;
  }
  NativeWindow FindTopWindow(const std::string& className, const std::string& title) override {
    for (Win& w : windows) {
      if (w.className == className && w.title == title) return &w;
    }
    return nullptr;
  }
  bool Maximize(NativeWindow window) override {
    Win* w = Find(window);
    if (!w) return false;
    ++w->maximized;
    log.push_back("maximize " + w->title);
    return true;
  }

  // The log lines that begin with prefix ("keys "), without it.
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : log) {
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
    }
    return out;
  }

 private:
  Win* Find(NativeWindow window) {
    for (Win& w : windows) {
      if (&w == window) return &w;
    }
    return nullptr;
  }
};

} // namespace ml
