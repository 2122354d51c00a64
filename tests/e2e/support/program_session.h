#pragma once
// The whole program as a user runs it, for the end-to-end drivers: a fresh sample data folder,
// the stand-in charting application registered, no settings and no database, Marketloom.exe
// started in a job and its setup window found; and what the drivers do and read on its windows.
#include "desktop/win.h"

#include <filesystem>
#include <string>

#include "e2e/support/e2e_test_support.h"

namespace ml::e2e {

// Prints the visible top-level windows and the program's own, for the reader of a failure.
void PrintWindows();
// Check, with the windows printed when it fails.
bool CheckShown(bool ok, const std::string& what);
// Prints "FAILED: what" and ends the driver with exit code 1.
[[noreturn]] void Fail(const std::string& what);

// The top-level window of process pid that holds a control with childId; nullptr when none.
HWND FormWith(DWORD pid, int childId);
// The shown message box (class "#32770") of process pid; nullptr when none.
HWND MessageBoxOf(DWORD pid);
// Waits up to the seconds for a message box of process pid; nullptr when none shows.
HWND WaitMessageBox(DWORD pid, int seconds);
// A window's text as UTF-8.
std::string TextOf(HWND control);
// Whether the status line of the navigation panel form2 shows a fed bar of symbol ("[symbol]"
// and "Date:"); false for no panel.
bool ShowsFedBar(HWND form2, const std::string& symbol);
// Asks done ten times a second until it holds or the seconds have passed.
bool WaitSeconds(const std::function<bool()>& done, int seconds);
// Waits until wnd has stood still for half a second (a slide has ended).
bool WaitStill(HWND wnd, int seconds);
// A click as the user makes it, posted without waiting for the handler (Start runs the whole
// replay inside its click).
void Click(HWND form, int id);
// The whole screen as a 24-bit bitmap file folder\name.bmp; nothing when folder is empty.
void Shot(const std::wstring& folder, const std::wstring& name);

// The program's stored settings (HKCU, "Marketloom", "Settings").
void SetSetting(const std::wstring& key, const std::wstring& value);
// "<missing>" when the value is not stored.
std::string GetSetting(const std::wstring& key);

// Paths of the programs the drivers run, as Wine reaches them.
struct ProgramPaths {
  std::wstring marketloom; // Marketloom.exe
  std::wstring standIn;    // the stand-in MSWIN.EXE
  std::wstring mkdata;     // the sample data writer
};
// The programs of this build tree.
ProgramPaths BuiltPrograms();

// One run of the program over a fresh sample folder. The constructor copies the program into
// <temp>\ml-e2e-<name>-<pid>\ (Paths() then names the copy, so the database next to it is the
// session's own), writes the folder Data there (bars by mkdata with seed), registers the
// stand-in, deletes every stored setting, stores LastPath (the folder) and Refresh "1". Start()
// then starts the program. The destructor ends what is still running and removes the folder.
class ProgramSession {
 public:
  ProgramSession(const ProgramPaths& paths, const std::wstring& name, int seed = 7);
  ~ProgramSession();
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  // Starts Marketloom.exe in a job and waits (30 s at most) for its setup window to show with a
  // security listed and its slide-in ended; ends the driver when it does not show.
  void Start();
  // Waits up to the seconds for the program's process to end; whether it ended.
  bool WaitEnded(int seconds);

  const std::filesystem::path& Data() const { return data_; } // the sample folder
  std::filesystem::path Database() const;                     // Portfolio.db next to the program
  const ProgramPaths& Paths() const { return paths_; }
  DWORD Pid() const { return started_.pid; }
  HWND SetupWindow() const { return setup_; }
  const std::string& Symbol() const { return symbol_; } // the listed security at start-up
  // Bars in the working copy (Data()\Simulate) of the daily security symbol; -1 when it cannot
  // be read.
  int WorkingBars(const std::string& symbol) const;
  // Writes count trades of an earlier replay (Long, symbol "OLD") into Database(), made when
  // missing; before Start().
  void WriteOldTrades(int count) const;
  // The rows of the trade table in Database().
  int TradeRows() const;

  // Close & Return on the navigation panel form2, then up to 60 s for the setup window to come
  // back and end its slide; whether it came back.
  bool CloseAndReturn(HWND form2) const;
  // Close Program on the setup window; checks that the program ends within 60 s.
  void CloseProgram();

  // The program's window holding childId (navigation panel, trading panel...).
  HWND Form(int childId) const { return FormWith(started_.pid, childId); }

 private:
  ProgramPaths paths_;
  std::filesystem::path data_;
  JobProcess started_;
  HWND setup_ = nullptr;
  std::string symbol_;
};

} // namespace ml::e2e
