#pragma once
// Fakes of the platform ports for tests: fixed regional settings, recorded message boxes with
// scripted answers, settings in a map, a wait that runs queued clicks instead of sleeping.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/ports.h"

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

  int Show(const std::string& text, unsigned style, const std::string& title) override {
    boxes.push_back({text, style, title});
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

} // namespace ml
