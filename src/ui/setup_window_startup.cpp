// The setup window's load and unload steps: the start-up and the shut-down of the program.
#include "desktop/win.h"

#include <commctrl.h>

#include <exception>
#include <functional>
#include <optional>

#include "bardata/date_text.h"
#include "bardata/security_list.h"
#include "common/conversions.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/screen.h"
#include "desktop/slides.h"
#include "desktop/window_looks.h"
#include "replay/registry_facts.h"
#include "setup/startup.h"
#include "ui/navigation_panel.h"
#include "ui/program.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace ml {
namespace {

// A step of the start-up or the shut-down: a failure abandons the rest of the step only, and
// the sequence goes on with the next one. Nothing is shown to the user.
void Step(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

SYSTEMTIME ToSystemTime(const CalendarTime& t) {
  SYSTEMTIME s{};
  s.wYear = static_cast<WORD>(t.year);
  s.wMonth = static_cast<WORD>(t.month);
  s.wDay = static_cast<WORD>(t.day);
  s.wHour = static_cast<WORD>(t.hour);
  s.wMinute = static_cast<WORD>(t.minute);
  s.wSecond = static_cast<WORD>(t.second);
  return s;
}

// The folder of the running program, without a trailing backslash.
std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return ".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return Narrow(slash == std::wstring::npos ? L"." : path.substr(0, slash));
}

CalendarTime ToCalendarTime(const SYSTEMTIME& s) {
  return CalendarTime{s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond};
}

} // namespace

// The load step runs its steps in the order of the start-up; within each, every failing step is
// passed over (Step) and the next one runs.
void Form1::Form_Load() {
  LoadLooks();
  LoadSymbolAndRefresh();
  PlaceWindows();
  LoadStartDate();
  LoadDesignChoices();
  LoadDelay();
  LoadDataFolder();
  LoadStartMode();
  OpenWorkFolderAndDatabase();
}

void Form1::LoadLooks() {
  Step([&] { win::AlwaysOnTop(hwnd()); });
  Step([&] {
    win::RoundWindow(hwnd(), 15, 12);
    win::SetOpacity(hwnd(), 250);
  });
  Step([&] { lblPercentComm.SetVisible(false); });
  Step([&] {
    ::SetWindowTextW(hwnd(), Widen(SetupCaption()).c_str());
    Label5.SetText(kProductName);
    Label8.SetText(SetupVersionLabel());
  });
  Step([&] {
    RECT r{};
    ::GetClientRect(hwnd(), &r);
    ::MoveWindow(Image12.hwnd(), 0, 0, r.right, r.bottom, TRUE);
  });
}

void Form1::LoadSymbolAndRefresh() {
  SettingsStore& settings = program_.platform.settings;
  ReplayState& state = program_.Replay;
  Step([&] {
    state.Symbol = GetProgramSetting(settings, setting::kSymbol, "");
    state.BarDelay = 0;
    state.BarDelay = RefreshSeconds(GetProgramSetting(settings, setting::kRefresh, kDefaultRefresh),
                                    UserSeparators(program_.platform.locale));
  });
}

void Form1::PlaceWindows() {
  SettingsStore& settings = program_.platform.settings;
  WindowPositions& pos = program_.Positions;
  Step([&] {
    pos.Top = GetProgramSetting(settings, setting::kTop, kDefaultPosition);
    pos.Left = GetProgramSetting(settings, setting::kLeft, kDefaultPosition);
    pos.NavTop = GetProgramSetting(settings, setting::kNavTop, kDefaultPosition);
    pos.NavLeft = GetProgramSetting(settings, setting::kNavLeft, kDefaultPosition);
  });
  Step([&] {
    const double screenWidth =
        static_cast<double>(::GetSystemMetrics(SM_CXSCREEN)) * win::TwipsPerPixelX();
    const double screenHeight =
        static_cast<double>(::GetSystemMetrics(SM_CYSCREEN)) * win::TwipsPerPixelY();
    Form2& nav = program_.forms.Get<Form2>();
    const FirstRunPlacement place =
        PlaceFirstRun(screenWidth, screenHeight, Width(), Height(), nav.Height());
    // A stored place that cannot be used (no number, beyond 16 bits, on no monitor: a second
    // screen that is gone) counts as none, and the window is placed as at the first run. One that
    // reaches beyond the work area of its monitor (kept from a taller screen) is moved onto it,
    // and the windows slide to that place; the settings keep the stored one.
    auto storedPlace = [](win::Form& form, std::string& top, std::string& left,
                          const std::function<TwipsPlace(int, int)>& moveOnto) {
      const std::optional<int16_t> t = StoredPosition(top), l = StoredPosition(left);
      if (!t || !l || !win::OnAnyMonitor(*l, *t, form.Width(), form.Height())) return false;
      const TwipsPlace place = moveOnto(*l, *t);
      if (place != TwipsPlace{*l, *t}) {
        top = std::to_string(place.top);
        left = std::to_string(place.left);
      }
      return true;
    };
    auto moveSetup = [this](int l, int t) {
      // The window slides in to its place, and may come to rest a little below it.
      const TwipsPlace place =
          win::PlaceOnWorkArea({l, t, Width(), Height()}, win::kSlideInOvershootTwips);
      Move(place.left, place.top);
      return place;
    };
    auto moveNav = [&nav](int l, int t) { return nav.MoveOntoWorkArea(l, t); };
    const bool firstRun = IsFirstRun(pos.Top);
    if (firstRun || !storedPlace(*this, pos.Top, pos.Left, moveSetup)) {
      SetTop(place.setupTop);
      SetLeft(place.setupLeft);
      pos.Top = std::to_string(place.setupTop);
      pos.Left = std::to_string(place.setupLeft);
    }
    if (firstRun || !storedPlace(nav, pos.NavTop, pos.NavLeft, moveNav)) {
      nav.SetTop(ToInt16(place.navTop));
      nav.SetLeft(place.navLeft);
      pos.NavTop = PositionText(place.navTop);
      pos.NavLeft = std::to_string(place.navLeft);
    }
  });
}

void Form1::LoadStartDate() {
  Step([&] {
    // A stored date that reads either way (an older run's 1/3/2024) counts as none.
    const std::string stored =
        GetProgramSetting(program_.platform.settings, setting::kSelectDate, "");
    const std::optional<CalendarTime> date =
        stored.empty() ? std::nullopt : ReadStoredDate(stored, program_.platform.locale);
    if (date) {
      SetDTPicker1Value(ToSystemTime(*date));
    } else {
      SYSTEMTIME now{};
      ::GetLocalTime(&now);
      SetDTPicker1Value(ToSystemTime(MinusDays(ToCalendarTime(now), 365)));
    }
  });
}

void Form1::LoadDesignChoices() {
  Step([&] { program_.forms.Get<Form3>().Combo2.SetListIndex(3); });
  Step([&] { cbxPeriod.SetListIndex(2); });
  Step([&] { DTPicker1.SetEnabled(false); });
}

void Form1::LoadDelay() {
  ReplayState& state = program_.Replay;
  Step([&] {
    if (state.BarDelay == 0) state.BarDelay = 3;
  });
  Step([&] {
    win::Control& delayList = program_.forms.Get<Form3>().Combo2;
    delayList.SetText(std::to_string(state.BarDelay));
    state.BarDelay = DelayMilliseconds(delayList.Text(), UserSeparators(program_.platform.locale));
  });
}

void Form1::LoadDataFolder() {
  SettingsStore& settings = program_.platform.settings;
  ReplayState& state = program_.Replay;
  Step([&] {
    state.DataFolder = kDefaultDataFolder;
    const std::string folder = GetProgramSetting(settings, setting::kLastPath, kDefaultDataFolder);
    state.DataFolder = folder;
    Text3.SetText(folder);
    SaveProgramSetting(settings, setting::kLastPath, folder);
  });
  Step([&] { state.ChartAppTitle = kChartAppTitle; });
  Step([&] {
    ReplayData d = Data();
    ListSecurities(d);
  });
  Step([&] { state.WorkFolder = state.DataFolder + kWorkFolderSuffix; });
  Step([&] {
    if (state.Symbol.empty()) state.Symbol = kDefaultSymbol;
  });
  Step([&] { state.CurrentBar = 0; });
}

void Form1::LoadStartMode() {
  Step([&] { Option1[1].SetValue(1); });
  Step([&] {
    for (win::Control* image : {&Image4, &Image1, &Image2, &Image6, &Image7}) {
      image->SetVisible(false);
    }
  });
  Step([&] {
    const NumberSeparators seps = UserSeparators(program_.platform.locale);
    for (win::Control* box : {&txtInitPorfolio, &txtContractValue, &txtProfitperContract}) {
      box->SetText(FormatNumber(ParseNumber(box->Text(), seps), GroupedFormat, seps));
    }
  });
  Step([&] { Label6.SetVisible(false); });
}

void Form1::OpenWorkFolderAndDatabase() {
  Step([&] {
    const std::wstring work = Widen(program_.Replay.WorkFolder);
    const DWORD attributes = ::GetFileAttributesW(work.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      ::CreateDirectoryW(work.c_str(), nullptr);
    }
  });
  Step([&] {
    Locale& locale = program_.platform.locale;
    const DateTextFn dateText = [&locale](DateNumber date) { return DateText(date, locale); };
    // Without a password: the database file has none.
    OpenConnection(program_.Db.Connection, ProgramFolder() + "\\" + kPortfolioDbFileName, false, "",
                   dateText);
  });
}

void Form1::ShowAndSlideIn() {
  Show();
  win::SlideIn(hwnd(), program_.Positions.Top, program_.Positions.Left);
}

void Form1::Form_Unload() {
  Program& p = program_;
  SettingsStore& settings = p.platform.settings;
  Step([&] { SaveProgramSetting(settings, setting::kSymbol, p.Replay.Symbol); });
  Step(
      [&] { SaveProgramSetting(settings, setting::kRefresh, p.forms.Get<Form3>().Combo2.Text()); });
  Step([&] {
    SaveProgramSetting(settings, setting::kTop, std::to_string(Top()));
    SaveProgramSetting(settings, setting::kLeft, std::to_string(Left()));
  });
  Step([&] {
    SaveProgramSetting(settings, setting::kSelectDate,
                       StoredDateText(ToCalendarTime(DTPicker1Value())));
  });
  const std::string folder = Trim(Text3.Text());
  Step([&] { SetMetaStockLastPath(p.platform.registry(), folder); });
  Step([&] { SetMetaStockSmartChartsPath(p.platform.registry(), folder); });
  p.Db.Release();
}

} // namespace ml
