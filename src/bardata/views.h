#pragma once
// What the bar data operations read and write on the setup window, as thin views that the
// window implements. Every read goes to the control afresh.
#include <string>

namespace ml {

// The security list (Combo1): symbols in the order they were added, not sorted.
class SecurityListView {
 public:
  virtual ~SecurityListView() = default;
  virtual void Clear() = 0;
  virtual void AddItem(const std::string& symbol) = 0;
  virtual int ItemCount() = 0;
  // Selects entry index; the window reacts as to the user's click (its symbol becomes the
  // current symbol, its period code goes into the period box). An index without an entry
  // throws RuntimeError kInvalidPropertyValue and selects nothing.
  virtual void Select(int index) = 0;
};

// The period box (cbxPeriod): its text is the period code in force.
class PeriodBoxView {
 public:
  virtual ~PeriodBoxView() = default;
  virtual std::string Text() = 0;
};

// The start date picker (DTPicker1).
class StartDateView {
 public:
  virtual ~StartDateView() = default;
  virtual int Year() = 0;
  virtual int Month() = 0; // 1 to 12
  virtual int Day() = 0;   // 1 to 31
};

// The data folder box (Text3). Setting its text runs the window's own change handling.
class FolderBoxView {
 public:
  virtual ~FolderBoxView() = default;
  virtual std::string Text() = 0;
  virtual void SetText(const std::string& text) = 0;
};

} // namespace ml
