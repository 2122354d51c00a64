#pragma once
// Fakes of the platform ports for tests: fixed regional settings, recorded message boxes with
// scripted answers, settings in a map.
#include <deque>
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

} // namespace ml
