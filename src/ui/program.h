#pragma once
// The program: its shared records, the platform services, and its windows. One Program exists per
// run, created in main and passed by reference to whatever needs it; tests build a fresh one.
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/ports.h"
#include "common/records.h"
#include "desktop/form.h"
#include "portfoliodb/portfolio_db.h"
#include "portfoliodb/report_queries.h"
#include "trading/position_book.h"

namespace ml {

class Program;

// The program's windows, each created at its first touch and loaded (Get), unloaded on request
// (Unload). An unloaded form's object is kept until no handler of it can still be running
// (CollectGarbage, called by the main message loop), since a form often unloads itself from one
// of its own handlers.
class Forms {
 public:
  explicit Forms(Program& program) : program_(program) {}
  ~Forms() = default;
  Forms(const Forms&) = delete;
  Forms& operator=(const Forms&) = delete;

  // The form F, loaded first when it is not (F is constructed from the Program and loaded; a
  // failing load step leaves the form loaded and goes to the caller).
  template <class F>
  F& Get() {
    auto& slot = forms_[std::type_index(typeid(F))];
    if (slot) return static_cast<F&>(*slot);
    auto form = std::make_unique<F>(program_);
    F& ref = *form;
    ref.requestUnload = [this] { Unload<F>(); };
    slot = std::move(form);
    ref.Load();
    return ref;
  }

  // The form F when it is loaded, else nullptr; never loads it.
  template <class F>
  F* IfLoaded() {
    auto it = forms_.find(std::type_index(typeid(F)));
    return it == forms_.end() || !it->second ? nullptr : static_cast<F*>(it->second.get());
  }

  // Runs F's unload step and destroys its window; the next Get loads it afresh. While its unload
  // step runs the form is still loaded: what the step touches (a window whose load step reads
  // this one) finds it, and a second Unload of it does nothing.
  template <class F>
  void Unload() {
    const std::type_index key(typeid(F));
    auto it = forms_.find(key);
    if (it == forms_.end() || !it->second) return;
    win::Form* form = it->second.get();
    if (!unloading_.insert(form).second) return;
    auto retire = [this, key, form] {
      unloading_.erase(form);
      auto at = forms_.find(key);
      if (at != forms_.end() && at->second.get() == form) {
        graveyard_.push_back(std::move(at->second));
        forms_.erase(at);
      }
    };
    try {
      form->Unload();
    } catch (...) {
      retire();
      throw;
    }
    retire();
  }

  // Frees the objects of unloaded forms; only where no form handler is running.
  void CollectGarbage();

 private:
  Program& program_;
  std::unordered_map<std::type_index, std::unique_ptr<win::Form>> forms_;
  std::vector<std::unique_ptr<win::Form>> graveyard_;
  std::unordered_set<win::Form*> unloading_;
};

// The platform services the program uses, implemented for Win32 in main and faked in tests.
struct Platform {
  Locale& locale;
  Dialogs& dialogs;
  SettingsStore& settings;
  Waiter& waiter;
  // The charting application, driven by window titles and keystrokes.
  ChartApp& chartApp;
  // The registry class, created on first use and kept for the rest of the run.
  std::function<RegistryAccess&()> registry;
};

class Program {
 public:
  explicit Program(Platform platform) : platform(std::move(platform)) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() = default;

  Platform platform;

  // The shared records.
  BarSeries Bars;
  ReplayState Replay;
  PositionBook Book;
  ReportSummary Summary;
  WindowPositions Positions;
  PortfolioDb Db;

  // Declared last: its forms are unloaded before the records they use go away.
  Forms forms{*this};
};

} // namespace ml
