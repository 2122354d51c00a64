#include "ui/replay_windows.h"

#include "desktop/win.h"

#include "common/utf16.h"
#include "desktop/dialog_keys.h"
#include "replay/chart_automation.h"
#include "replay/replay_control.h"
#include "ui/big_number_windows.h"
#include "ui/navigation_panel.h"
#include "ui/program.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace ml {
namespace {

bool ProgramEnding() {
  MSG msg;
  return ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

// The form F as the replay touches it: through the Forms collection, so that a window closed
// meanwhile (Close & Return during the feed's wait) comes back, hidden, with its load step, as
// the program's windows do at their first touch. Once the program is ending no window is loaded
// again: then only a form still loaded is given, else nullptr.
template <class F>
F* Touch(Program& p) {
  return ProgramEnding() ? p.forms.IfLoaded<F>() : &p.forms.Get<F>();
}

class LiveNavigation : public NavigationView {
 public:
  explicit LiveNavigation(Program& p) : p_(p) {}
  void ShowRunningButtons() override {
    Form2* f = Touch<Form2>(p_);
    if (!f) return;
    f->Image3.SetVisible(false);
    for (win::Control* c : {&f->Image4, &f->Image1, &f->Image2, &f->Image6, &f->Image7}) {
      c->SetVisible(true);
    }
  }
  void ShowIdleButtons() override {
    Form2* f = Touch<Form2>(p_);
    if (!f) return;
    f->Image3.SetVisible(true);
    f->Image4.SetVisible(false);
  }
  std::string ChartCountText() override {
    Form2* f = Touch<Form2>(p_);
    return f ? f->txtRefresh.Text() : "1";
  }
  void SetChartCountEnabled(bool enabled) override {
    if (Form2* f = Touch<Form2>(p_)) f->txtRefresh.SetEnabled(enabled);
  }
  void SetStatusText(const std::string& text) override {
    if (Form2* f = Touch<Form2>(p_)) f->Label6.SetText(text);
  }

 private:
  Program& p_;
};

class LiveSetup : public SetupWindowView {
 public:
  explicit LiveSetup(Program& p) : p_(p) {}
  bool EmptyTradeTableTicked() override {
    Form1* f = Touch<Form1>(p_);
    return f && f->Check1.Value() == 1;
  }
  std::string SymbolText() override {
    Form1* f = Touch<Form1>(p_);
    return f ? f->Combo1.Text() : "";
  }
  void ShowRunning() override {
    Form1* f = Touch<Form1>(p_);
    if (!f) return;
    for (win::Control* c : {&f->Text3, &f->Combo1, &f->Command5}) c->SetEnabled(false);
    f->Label6.SetVisible(true);
    f->Text3.SetVisible(false);
    f->Command5.SetVisible(false);
  }
  void ShowIdle() override {
    Form1* f = Touch<Form1>(p_);
    if (!f) return;
    f->Option1[0].SetValue(1);
    f->Option1[1].SetValue(0);
    f->DTPicker1.SetEnabled(false);
    for (win::Control* c : {&f->Text3, &f->Combo1, &f->Command5}) c->SetEnabled(true);
    f->Label6.SetVisible(false);
    f->Text3.SetVisible(true);
    f->Command5.SetVisible(true);
  }
  void ShowReady() override {
    if (Form1* f = Touch<Form1>(p_)) f->ShowReady();
  }
  std::string Caption() override {
    Form1* f = Touch<Form1>(p_);
    if (!f) return "";
    HWND wnd = f->hwnd();
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(wnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(wnd, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
  }

 private:
  Program& p_;
};

class LiveDelayList : public DelayListView {
 public:
  explicit LiveDelayList(Program& p) : p_(p) {}
  std::string DelayText() override {
    Form3* f = Touch<Form3>(p_);
    return f ? f->Combo2.Text() : "";
  }
  void SetDelayText(const std::string& text) override {
    if (Form3* f = Touch<Form3>(p_)) f->Combo2.SetText(text);
  }
  void SetDelayEnabled(bool enabled) override {
    if (Form3* f = Touch<Form3>(p_)) f->Combo2.SetEnabled(enabled);
  }

 private:
  Program& p_;
};

class LiveTradingPanel : public TradingPanelView {
 public:
  explicit LiveTradingPanel(Program& p) : p_(p) {}
  std::string VolumeText() override {
    Form3* f = Touch<Form3>(p_);
    return f ? f->VolumeText() : "";
  }
  void SetInfoText(const std::string& text) override {
    if (Form3* f = Touch<Form3>(p_)) f->SetInfoText(text);
  }
  void ShowPosition(const std::string& action) override {
    if (Form3* f = Touch<Form3>(p_)) f->ShowPosition(action);
  }

 private:
  Program& p_;
};

void DoEvents() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    // A quit message stays for the main loop; the feed stops on it.
    if (msg.message == WM_QUIT) return;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    win::DispatchInput(msg);
  }
}

// Everything one replay operation works on, built afresh for each call.
struct Live {
  explicit Live(Program& p)
      : data(p.forms.Get<Form1>().Data()),
        nav(p),
        setup(p),
        delay(p),
        panel(p),
        c{data,
          p.Book,
          p.Db,
          p.platform.locale,
          p.platform.waiter,
          p.platform.chartApp,
          p.platform.registry,
          setup,
          nav,
          delay,
          panel,
          &DoEvents,
          [&p] {
            KeepOnTop(p);
            if (Form2* f = p.forms.IfLoaded<Form2>(); f != nullptr && f->IsCreated()) {
              f->RaiseAgainSoon();
            }
          },
          30000,
          {},
          &ProgramEnding} {}
  ReplayData data;
  LiveNavigation nav;
  LiveSetup setup;
  LiveDelayList delay;
  LiveTradingPanel panel;
  ReplayContext c;
};

} // namespace

// Where the window system lets another program's window rise above always-on-top windows (Wine
// does, when the charting application is activated), the program's windows would stay hidden
// behind the chart. A window already first among the always-on-top ones is not restacked by
// being put there again (Wine leaves the screen as it is), so each is first taken out of that
// band and then put back on top.
void KeepOnTop(Program& p) {
  // The window in front answers its activation in its own time and may restack itself then:
  // once it has answered a message sent after it, the restacking is done.
  const HWND front = ::GetForegroundWindow();
  DWORD pid = 0;
  ::GetWindowThreadProcessId(front, &pid);
  if (front != nullptr && pid != ::GetCurrentProcessId()) {
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(front, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  }
  auto raise = [](win::Form* f) {
    if (f != nullptr && f->IsCreated() && f->Visible()) {
      constexpr UINT kFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
      ::SetWindowPos(f->hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, kFlags);
      ::SetWindowPos(f->hwnd(), HWND_TOPMOST, 0, 0, 0, 0, kFlags);
    }
  };
  raise(p.forms.IfLoaded<Form1>());
  raise(p.forms.IfLoaded<Form2>());
  raise(p.forms.IfLoaded<Form3>());
  raise(p.forms.IfLoaded<frmBigPrice>());
  raise(p.forms.IfLoaded<frmBigDateTime>());
  raise(p.forms.IfLoaded<frmBigScore>());
}

void StartSimulation(Program& program, const win::Form& Frm) {
  Live live(program);
  StartSimulation(live.c, Frm.Name());
}
void StartSimulation(Form1& Frm) { StartSimulation(Frm.program(), Frm); }
bool CheckFreshStart(Form1& Frm) {
  Live live(Frm.program());
  return CheckFreshStart(live.c);
}
void StartSimulation(Form2& Frm) { StartSimulation(Frm.program(), Frm); }

void StopSimulation(Program& program) {
  Live live(program);
  StopSimulation(live.c);
}
void StopSimulationNow(Program& program) {
  Live live(program);
  StopSimulationNow(live.c);
}
void GotoNextDate(Program& program) {
  Live live(program);
  GotoNextDate(live.c);
}
void FastForward(Program& program) {
  Live live(program);
  FastForward(live.c);
}
void GotoPreviousDate(Program& program) {
  Live live(program);
  GotoPreviousDate(live.c);
}
void FastRewind(Program& program) {
  Live live(program);
  FastRewind(live.c);
}

} // namespace ml
