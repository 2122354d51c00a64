#pragma once
// For window tests: a Program's platform made of fakes (fixed locale, recorded message boxes,
// settings in a map, waits that do not sleep, a recording charting application, no registry).
#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "ui/program.h"

namespace ml::test {

struct TestPlatform {
  FakeLocale locale;
  FakeDialogs dialogs;
  FakeSettingsStore settings;
  FakeWaiter waiter;
  FakeChartApp chartApp;
  Platform Make() {
    return Platform{
        locale,   dialogs,
        settings, waiter,
        chartApp, []() -> RegistryAccess& { throw RuntimeError(5, "no registry in tests"); }};
  }
};

} // namespace ml::test
