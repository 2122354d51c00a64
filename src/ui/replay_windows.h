#pragma once
// The replay operations over the program's windows: the replay control of replay_control.h with
// the setup window, the navigation panel and the trading panel as its views, each touched afresh
// at every use (a touch loads a window that is not loaded), and the Win32 platform services.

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
// Whether a fresh start can be made with the setup window as it stands; tells the user why not.
bool CheckFreshStart(Form1& Frm);
void StartSimulation(Form2& Frm);
void StopSimulation(Program& program);
// Close & Return: a Pause after which the running feed appends no further bar.
void StopSimulationNow(Program& program);
void GotoNextDate(Program& program);
void FastForward(Program& program);
void GotoPreviousDate(Program& program);
void FastRewind(Program& program);

// Puts every shown window of the program (setup window, panels, large number windows) back on
// top of other programs' windows, without activating any.
void KeepOnTop(Program& program);

} // namespace ml
