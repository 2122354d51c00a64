/*
 * Fakes of the setup window's views keep plain values that tests set before a call and read after
 * it; the list's click handling and the folder box's change handling are callbacks that a harness
 * can wire in.
 */
#pragma once
// The setup window's views for tests: plain values, and the list's click handling as a callback.
#include <functional>
#include <string>
#include <vector>

#include "bardata/views.h"
#include "common/runtime_error.h"

namespace ml {

class FakeSecurityList : public SecurityListView {
 public:
  std::vector<std::string> items;
  // -1 means that no entry is selected; Clear resets it.
  int selected = -1;
  std::function<void(int index, const std::string& text)> onClick; // the window's click handling

  void Clear() override {
    items.clear();
    selected = -1;
  }
  void AddItem(const std::string& symbol) override { items.push_back(symbol); }
  int ItemCount() override { return static_cast<int>(items.size()); }
  // An out-of-range index throws before selected changes and before onClick runs, as the view's
  // contract asks.
  void Select(int index) override {
    if (index < 0 || index >= ItemCount()) {
      throw RuntimeError(err::kInvalidPropertyValue, "Invalid property value");
    }
    selected = index;
    if (onClick) onClick(index, items[index]);
  }
};

class FakePeriodBox : public PeriodBoxView {
 public:
  std::string text = "D";
  // reads counts the calls to Text, since every read goes to the control afresh.
  int reads = 0;
  std::string Text() override {
    ++reads;
    return text;
  }
};

class FakeStartDate : public StartDateView {
 public:
  int year = 2005, month = 12, day = 3;
  int Year() override { return year; }
  int Month() override { return month; }
  int Day() override { return day; }
};

class FakeFolderBox : public FolderBoxView {
 public:
  std::string text;
  std::function<void(const std::string&)> onChange; // the window's change handling
  std::string Text() override { return text; }
  // onChange fires only when the text differs, so setting the same text again runs no handler.
  void SetText(const std::string& t) override {
    bool changed = t != text;
    text = t;
    if (changed && onChange) onChange(text);
  }
};

} // namespace ml
