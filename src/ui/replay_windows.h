#pragma once
// The replay operations over the program's windows: the replay control of replay_control.h with
// the setup window, the navigation panel and the trading panel as its views, each touched afresh
// at every use (a touch loads a window that is not loaded), and the Win32 platform services.
#include <string>

#include "trading/order_views.h"

// Tells the windows of other folders that the replay operations are here.
#define ML_HAVE_REPLAY_CONTROL 1

namespace ml {

class Program;
class Form1;
class Form2;
namespace win {
class Form;
}

// StartSimulation with Frm as the caller: the setup window ("Form1") starts afresh, any other
// window continues after the current bar.
void StartSimulation(Program& program, const win::Form& Frm);
void StartSimulation(Form1& Frm);
void StartSimulation(Form2& Frm);
void StopSimulation(Program& program);
void GotoNextDate(Program& program);
void FastForward(Program& program);
void GotoPreviousDate(Program& program);
void FastRewind(Program& program);

// The navigation panel's status line as a view that touches the panel at every use.
class NavStatusLine : public StatusLine {
 public:
  explicit NavStatusLine(Program& program) : program_(program) {}
  void ShowStatus(const std::string& text) override;

 private:
  Program& program_;
};

} // namespace ml
