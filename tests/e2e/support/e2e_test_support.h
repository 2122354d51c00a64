#pragma once
// Helpers of the end-to-end drivers under Wine: checks that are printed and counted, waits with a
// time limit, the texts and classes of other programs' windows, top-level windows found by a rule,
// programs run to their end or started in a job, registry texts, and the stand-in charting
// application found and ended.
#include "desktop/win.h"

#include <functional>
#include <string>
#include <vector>

#include "desktop/handles.h"

namespace ml::e2e {

// Prints "ok   what" or "FAIL what" and counts the failure; returns ok.
bool Check(bool ok, const std::string& what);
// How many checks have failed so far.
int Failures();
// Prints "PASSED", or "FAILED: n failure(s)"; the driver's exit code: 0 when no check failed.
int Finish();

// Asks done every pollMilliseconds until it holds or milliseconds have passed, then once more;
// whether it held.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000,
             int pollMilliseconds = 50);

// The window's text, asked by WM_GETTEXT (up to 1,023 characters); "" when the window does not
// answer within 5 seconds.
std::wstring WindowText(HWND wnd);
// The window's class name.
std::wstring ClassOf(HWND wnd);
// The id of the process that owns the window.
DWORD ProcessOf(HWND wnd);
// The top-level windows, topmost first.
std::vector<HWND> TopLevelWindows();
// The topmost top-level window for which match holds; nullptr when none does.
HWND FindTopLevel(const std::function<bool(HWND)>& match);

// When the environment variable ML_E2E_DECIMAL_COMMA is set, the user's numbers take a decimal
// comma and a point between thousands, in the programs started from then on (a manual run of a
// driver in a comma locale); nothing otherwise.
void UseDecimalCommaWhenAsked();

// A Linux path as Wine reaches it: on drive Z:, with backslashes.
std::wstring WinePath(const std::string& unixPath);
// The text of a REG_SZ value (up to 1,023 characters); "<missing>" when it cannot be read.
std::wstring RegistryText(HKEY root, const std::wstring& key, const std::wstring& value);

// Runs commandLine (the program first, in quotes where its path holds blanks) and waits up to
// timeoutMilliseconds for its end. Its exit code; -1 when it could not start, -2 when it was
// still running (it is left to run).
int RunToEnd(const std::wstring& commandLine, DWORD timeoutMilliseconds);

// A program started in a job: closing the job (at the latest when the driver ends) ends the
// program and every process it started.
struct JobProcess {
  win::KernelHandle job;
  win::KernelHandle process;
  win::KernelHandle thread;
  DWORD pid = 0;
};
// Starts commandLine with folder as its current folder, inside a new job, before its first
// instruction runs. showWindow, when not -1, is how its first window shows (SW_SHOWNORMAL...).
// An empty process when it could not start.
JobProcess StartInJob(const std::wstring& commandLine, const std::wstring& folder,
                      int showWindow = -1);

// The stand-in charting application's frame: a top-level window without owner whose title
// begins with "MetaStock" (the chart's title follows once one is maximised); nullptr when none.
HWND StandInFrame();
// Ends every stand-in that is running, one after the other, waiting up to 5 seconds for each.
void EndStandIn();

} // namespace ml::e2e
