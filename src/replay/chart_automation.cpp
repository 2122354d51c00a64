#include "replay/chart_automation.h"

#include <exception>

#include "bardata/date_text.h"
#include "bardata/working_copy.h"
#include "common/conversions.h"
#include "common/runtime_error.h"
#include "replay/keys.h"
#include "replay/registry_facts.h"

namespace ml {
namespace {

// Runs one step of a sequence whose failing steps are skipped; true when it went through.
template <class F>
bool Step(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void Wait(ReplayContext& c, int16_t milliseconds) { c.waiter.Delay(milliseconds); }

bool Activate(ReplayContext& c, const std::string& title) {
  return Step([&] { c.chartApp.AppActivate(title); });
}

// Keys go to the window in front, and only to a window of the charting application: before each
// key, when another window has taken the front (a click on one of this program's windows, another
// program), the charting application is brought forward again. A key that finds it neither in
// front nor to be brought there is not typed, nor any after it: false.
bool SendToChart(ReplayContext& c, const std::string& keys) {
  const std::string& title = c.data.state.ChartAppTitle;
  auto inFront = [&] {
    bool ok = false;
    Step([&] { ok = c.chartApp.ForegroundIsOf(title); });
    if (ok) return true;
    Activate(c, title);
    Step([&] { ok = c.chartApp.ForegroundIsOf(title); });
    return ok;
  };
  bool typed = false;
  Step([&] { typed = c.chartApp.SendKeysChecked(keys, inFront); });
  return typed;
}

// Keys are sent only while the charting application was brought to the front by the last
// activation, so that a failed activation never types into another program.
bool Send(ReplayContext& c, bool inFront, const std::string& keys) {
  return inFront && SendToChart(c, keys);
}

// The separator the folder text uses: a path written with backslashes goes on with them.
const char* SeparatorOf(const std::string& folder) {
  return folder.find('\\') != std::string::npos || folder.find('/') == std::string::npos ? "\\"
                                                                                         : "/";
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The first count characters of a UTF-8 text.
std::string FirstChars(const std::string& s, size_t count) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == count) {
      return s.substr(0, i);
    }
  }
  return s;
}

} // namespace

void NavigationView::ShowStatus(const std::string& text) {
  SetStatusText(text.empty() ? kLoadingText : text);
}

void ShowStatus(ReplayContext& c, const std::string& Text) { c.nav.ShowStatus(Text); }

namespace {

void BlinkLoadingWith(ReplayContext& c, const std::function<void(int16_t)>& wait) {
  for (int i = 0; i < 2; ++i) {
    c.nav.SetStatusText(kLoadingText);
    wait(1000);
    c.nav.SetStatusText("");
    wait(1000);
  }
}

// Ends OpenChart at a wait once its start is cancelled. It is no std::exception, so that no
// skipped step takes it for a failure of its own.
struct StartCancelled {};

} // namespace

void BlinkLoading(ReplayContext& c) {
  BlinkLoadingWith(c, [&](int16_t ms) { Wait(c, ms); });
}

std::string WindowTitle(ReplayContext& c, NativeWindow hWnd) {
  return c.chartApp.WindowTitle(hWnd);
}

bool IsAppWindow(ReplayContext& c, NativeWindow hWnd) {
  return !WindowTitle(c, hWnd).empty() && c.chartApp.IsWindowVisible(hWnd) &&
         c.chartApp.WindowOwner(hWnd) == nullptr;
}

void MaximizeMetaStock(ReplayContext& c) {
  ShowStatus(c, "GetWindow... ");
  for (NativeWindow w : c.chartApp.TopLevelWindows()) {
    if (IsAppWindow(c, w) && WindowTitle(c, w).find(kMetaStockTitlePart) != std::string::npos) {
      c.chartApp.Maximize(w);
    }
  }
}

int32_t EnumWindowsProc(ReplayContext& c, NativeWindow hWnd, intptr_t /*lParam*/) {
  // The title is read into a buffer of 256 characters, the last one its terminator.
  const std::string title = FirstChars(c.chartApp.WindowTitle(hWnd), 255);
  if (title.find(c.search.TitlePart) != std::string::npos) {
    c.search.FoundWindow = hWnd;
    return 0;
  }
  return 1;
}

bool FindWindowByTitlePart(ReplayContext& c, const std::string& Title) {
  c.search.TitlePart = Title;
  c.search.FoundWindow = nullptr;
  for (NativeWindow w : c.chartApp.TopLevelWindows()) {
    if (EnumWindowsProc(c, w, 0) == 0) break;
  }
  return c.search.FoundWindow != nullptr;
}

namespace {

// The message of a chart that could not be opened, with the step that failed.
std::string NotOpened(const std::string& step) { return kChartNotOpenedMessage + step; }

// One opening of the chart: the replay it works on, its waits (which end it once the start is
// cancelled), and what its start of MetaStock found.
struct Opening {
  ReplayContext& c;
  const std::function<void(int16_t)>& wait;
  const std::function<void()>& goOn;
  bool running = false;   // MetaStock could be activated at once
  std::string command;    // the command line that started it; "" when none was run
  bool started = false;   // the command started
  std::string notStarted; // why the command did not start
};

constexpr int16_t kPollMs = 100;

// Activation of MetaStock after the blinking status line: running when it can be activated.
void FindMetaStock(Opening& o) {
  ReplayState& s = o.c.data.state;
  Step([&] { BlinkLoadingWith(o.c, o.wait); });
  o.running = Activate(o.c, s.ChartAppTitle);
  Step([&] { ShowStatus(o.c, ""); });
}

// Not running: its command line under the program path, then ten seconds for it to come up.
void StartMetaStock(Opening& o) {
  ReplayContext& c = o.c;
  if (o.running) return;
  std::string path;
  Step([&] { path = GetMetaStockProgramPath(c.registry()); });
  if (path.empty()) return;
  Step([&] { ShowStatus(c, "Loading Meta Stock Program ...."); });
  if (path.back() != '\\') path += '\\';
  o.command = path + kMetaStockCommand;
  Step([&] { ShowStatus(c, "Loading ... " + o.command); });
  // The program's path is quoted: unquoted, a path with blanks ("C:\Program Files\...") could
  // start another program at the first blank.
  try {
    c.chartApp.Shell("\"" + path + "MSWIN.EXE\" /l /e");
    o.started = true;
  } catch (const RuntimeError& e) {
    o.notStarted = e.Description();
  } catch (const std::exception&) {
  }
  Activate(c, c.data.state.ChartAppTitle);
  Step([&] { ShowStatus(c, "Wait  for  [Meta Stock] ready ...."); });
  Step([&] { o.wait(10000); });
}

// MetaStock maximised and in front; "" when it is, else the message that says why not.
std::string BringMetaStockForward(Opening& o) {
  ReplayContext& c = o.c;
  const std::string& title = c.data.state.ChartAppTitle;
  Step([&] { MaximizeMetaStock(c); });
  Activate(c, title);
  Step([&] { ShowStatus(c, "Wait for  close all chart  ...."); });
  if (Activate(c, title)) return "";
  if (o.running) return NotOpened("MetaStock could not be brought to the front.");
  if (o.command.empty()) {
    return NotOpened("MetaStock is not running and its program folder is not known.");
  }
  if (!o.started) {
    return NotOpened("MetaStock could not be started (" + o.command + ")" +
                     (o.notStarted.empty() ? "" : ": " + o.notStarted) + ".");
  }
  return NotOpened("MetaStock was started (" + o.command +
                   ") but showed no window within 10 seconds.");
}

// MetaStock's charts closed, and the working folder emptied and given fresh copies of the index
// files and the Smart Charts folder; "" or the message.
std::string CloseChartsAndCopyIndex(Opening& o) {
  ReplayContext& c = o.c;
  ReplayState& s = c.data.state;
  if (!SendToChart(c, "%Fe")) return NotOpened(kChartLostFrontStep);
  Step([&] { ClearWorkFolder(s); });
  Step([&] { ShowStatus(c, "Copy MASTER ... "); });
  Step([&] { CopyFiles(s.DataFolder, s.WorkFolder, "*MASTER*"); });
  Step([&] { ShowStatus(c, "Copy MSSmart ... "); });
  Step([&] {
    std::string source = s.DataFolder + SeparatorOf(s.DataFolder) + "MSSmart";
    std::string target = s.WorkFolder + SeparatorOf(s.WorkFolder) + "MSSmart";
    CopyFiles(source, target, "*.*");
  });
  return "";
}

// MetaStock's Open dialog, "" once it shows, else the message.
std::string ShowOpenDialog(Opening& o) {
  ReplayContext& c = o.c;
  Step([&] { ShowStatus(c, "Open data for [" + c.data.state.Symbol + "] ...."); });
  if (!SendToChart(c, "%FO")) return NotOpened(kChartLostFrontStep);
  // The windows keep answering while MetaStock brings its dialog up.
  NativeWindow dialog = nullptr;
  for (int waited = 0;; waited += kPollMs) {
    Step([&] { dialog = c.chartApp.FindTopWindow("#32770", "Open"); });
    if (dialog != nullptr) return "";
    if (waited >= c.openDialogTimeoutMs) break;
    Step([&] { o.wait(kPollMs); });
  }
  return NotOpened("MetaStock did not show its Open dialog.");
}

// The working folder and the symbol typed into the Open dialog, and the dialog closed by
// MetaStock once it has taken the security; "" or the message.
std::string TypeTheSecurity(Opening& o) {
  ReplayContext& c = o.c;
  ReplayState& s = c.data.state;
  Step([&] { o.wait(1000); });
  // Both texts come from outside the program: typed literally, never read as key names.
  for (const std::string& keys :
       {EscapeKeys(s.WorkFolder), std::string("{SPACE}"), std::string("{SPACE}"),
        std::string("{SPACE}"), std::string("{ENTER}"), EscapeKeys(s.Symbol),
        std::string("{SPACE}"), std::string("{SPACE}"), std::string("{SPACE}"),
        std::string("{END}"), std::string("{TAB}"), std::string("S"), std::string("{ENTER}")}) {
    // Each send lets this program's own messages run while MetaStock takes the keys.
    o.goOn();
    if (!SendToChart(c, keys)) return NotOpened(kChartLostFrontStep);
  }
  // While the dialog stays, nothing is open.
  NativeWindow dialog = nullptr;
  for (int waited = 0;; waited += kPollMs) {
    Step([&] { dialog = c.chartApp.FindTopWindow("#32770", "Open"); });
    if (dialog == nullptr) return "";
    if (waited >= c.openDialogTimeoutMs) break;
    Step([&] { o.wait(kPollMs); });
  }
  return NotOpened("MetaStock did not open " + s.Symbol +
                   " from the working folder (its Open dialog stayed open).");
}

std::string OpenChartSteps(ReplayContext& c, const std::function<void(int16_t)>& wait,
                           const std::function<void()>& goOn) {
  Opening o{c, wait, goOn, false, "", false, ""};
  FindMetaStock(o);
  StartMetaStock(o);
  // Without MetaStock in front no key may be sent, and the working folder that MetaStock may
  // still chart is left as it is.
  for (auto step :
       {BringMetaStockForward, CloseChartsAndCopyIndex, ShowOpenDialog, TypeTheSecurity}) {
    std::string failure = step(o);
    if (!failure.empty()) return failure;
  }
  Activate(c, c.data.state.ChartAppTitle);
  Step([&] { ShowStatus(c, "Ready to rock with [" + c.data.state.Symbol + "] ...."); });
  return "";
}

} // namespace

std::string OpenChart(ReplayContext& c, const std::function<bool()>& cancelled) {
  auto goOn = [&] {
    if (cancelled && cancelled()) throw StartCancelled{};
  };
  auto wait = [&](int16_t milliseconds) {
    Wait(c, milliseconds);
    goOn();
  };
  try {
    return OpenChartSteps(c, wait, goOn);
  } catch (const StartCancelled&) {
    return "";
  }
}

std::string BarStatusText(ReplayContext& c) {
  const BarSeries& b = c.data.bars;
  const int32_t i = c.data.state.CurrentBar;
  if (i < 0 || i > b.LastIndex()) err::ThrowSubscriptOutOfRange();
  const NumberSeparators seps = UserSeparators(c.locale);
  return "[" + Trimmed(c.data.state.Symbol) + "] " + " Date: " + DateText(b.Dates[i], c.locale) +
         " " + FormatNumber(b.Times[i], TimeFormat, seps) +
         "  Close: " + FormatNumber(b.Closes[i], CloseFormat, seps);
}

bool RefreshCharts(ReplayContext& c, const std::function<bool()>& superseded) {
  ReplayState& s = c.data.state;
  Step([&] { c.nav.SetChartCountEnabled(false); });
  // A wait lets a newer start run; once it has, this refresh stops with the count enabled again.
  auto waitOver = [&](int16_t milliseconds) {
    Step([&] { Wait(c, milliseconds); });
    if (!superseded || !superseded()) return false;
    Step([&] { c.nav.SetChartCountEnabled(true); });
    return true;
  };
  bool inFront = Activate(c, s.ChartAppTitle);
  // A click on one of the program's windows during a wait (Pause, an order) takes the activation
  // from MetaStock: it is brought to the front again before each key, so that the chart shows the
  // bar that the status line and the orders name.
  auto send = [&](const std::string& keys) {
    inFront = Activate(c, s.ChartAppTitle);
    Send(c, inFront, keys);
  };
  if (waitOver(500)) return inFront;
  send("%VR");
  int16_t count = 1;
  Step([&] { count = ToInt16(c.nav.ChartCountText(), UserSeparators(c.locale)); });
  for (int k = 1; k <= count - 1; ++k) {
    if (waitOver(10)) return inFront;
    send("^{TAB}");
    if (waitOver(500)) return inFront;
    send("%VR");
  }
  if (count > 1) {
    if (waitOver(10)) return inFront;
    send("^{TAB}");
  }
  Step([&] { c.nav.SetChartCountEnabled(true); });
  Step([&] { ShowStatus(c, BarStatusText(c)); });
  Step([&] { MarkToMarket(c.book, s); });
  Step([&] { c.tradingPanel.ShowPosition(""); });
  Step([&] { c.chartApp.AppActivate(c.setup.Caption()); });
  RaisePanels(c);
  return inFront;
}

void RaisePanels(ReplayContext& c) {
  if (c.raisePanels) Step([&] { c.raisePanels(); });
}

} // namespace ml
