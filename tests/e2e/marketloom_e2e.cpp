// End to end under Wine: the whole program as a user runs it. Writes a sample data folder,
// registers the stand-in charting application, starts Marketloom.exe, presses Start on the setup
// window, lets bars feed, buys one contract on the trading panel, pauses and closes the program;
// then checks the trade row in the database, the working copy against the data folder, and the
// saved settings. With --shots FOLDER it saves screen pictures (.bmp) at each stage.
#include "desktop/win.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bardata/bar_reader.h"
#include "common/utf16.h"
#include "e2e/support/e2e_test_support.h"
#include "portfoliodb/portfolio_db.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"
#include "ui/trading_panel.h"

namespace {

using ml::Narrow;

// What is on the screen, for the reader of a failure: the visible top-level windows and the
// program's own.
void PrintWindows() {
  for (HWND wnd : ml::e2e::TopLevelWindows()) {
    wchar_t title[256] = {};
    ::GetWindowTextW(wnd, title, 256);
    const std::wstring cls = ml::e2e::ClassOf(wnd);
    RECT r{};
    ::GetWindowRect(wnd, &r);
    if (::IsWindowVisible(wnd) || cls.rfind(L"Marketloom", 0) == 0) {
      std::printf("  window %p pid %lu class '%s' title '%s' %s at %ld,%ld-%ld,%ld\n",
                  static_cast<void*>(wnd), ml::e2e::ProcessOf(wnd), Narrow(cls).c_str(),
                  Narrow(title).c_str(), ::IsWindowVisible(wnd) ? "visible" : "hidden", r.left,
                  r.top, r.right, r.bottom);
    }
  }
}

void Check(bool ok, const std::string& what) {
  if (!ml::e2e::Check(ok, what)) PrintWindows();
}

[[noreturn]] void Fail(const std::string& what) {
  std::printf("FAILED: %s\n", what.c_str());
  std::exit(1);
}

// Runs a program with its arguments to its end (a minute at the most); its exit code, or a
// negative number when it could not start or did not end.
int RunToEnd(const std::wstring& exe, const std::wstring& args) {
  return ml::e2e::RunToEnd(L"\"" + exe + L"\" " + args, 60000);
}

// The program's top-level window that holds a control with childId.
HWND FormWith(DWORD pid, int childId) {
  return ml::e2e::FindTopLevel([&](HWND wnd) {
    return ml::e2e::ProcessOf(wnd) == pid && ::GetDlgItem(wnd, childId) != nullptr;
  });
}

std::string TextOf(HWND control) { return Narrow(ml::e2e::WindowText(control)); }

// Asks done ten times a second until it holds or the seconds have passed.
bool WaitFor(const std::function<bool()>& done, int seconds) {
  return ml::e2e::WaitFor(done, seconds * 1000, 100);
}

// Waits until wnd has stood still for half a second (a slide has ended).
bool WaitStill(HWND wnd, int seconds) {
  RECT last{};
  int still = 0;
  return WaitFor(
      [&] {
        RECT now{};
        ::GetWindowRect(wnd, &now);
        still = ::EqualRect(&now, &last) ? still + 1 : 0;
        last = now;
        return still >= 5;
      },
      seconds);
}

// A click as the user makes it, without waiting for the handler (Start runs the whole replay).
void Click(HWND form, int id) { ::PostMessageW(::GetDlgItem(form, id), BM_CLICK, 0, 0); }

// The whole screen as a 24-bit bitmap file.
void Shot(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return;
  HDC screen = ::GetDC(nullptr);
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  BITMAPINFOHEADER bi{};
  bi.biSize = sizeof(bi);
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  const DWORD stride = ((w * 3) + 3) & ~3u;
  std::vector<char> pixels(static_cast<size_t>(stride) * h);
  ::GetDIBits(mem, bmp, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(bi);
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(pixels.size());
  if (FILE* f = _wfopen((folder + L"\\" + name + L".bmp").c_str(), L"wb")) {
    std::fwrite(&fh, sizeof(fh), 1, f);
    std::fwrite(&bi, sizeof(bi), 1, f);
    std::fwrite(pixels.data(), 1, pixels.size(), f);
    std::fclose(f);
  }
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
}

void SetSetting(const std::wstring& key, const std::wstring& value) {
  HKEY k = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER,
                        L"Software\\VB and VBA Program Settings\\Marketloom\\Settings", 0, nullptr,
                        0, KEY_SET_VALUE, nullptr, &k, nullptr) == ERROR_SUCCESS) {
    ::RegSetValueExW(k, key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(k);
  }
}

std::string GetSetting(const std::wstring& key) {
  return Narrow(ml::e2e::RegistryText(
      HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\Marketloom\\Settings", key));
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::wstring shots;
  int holdSeconds = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::wstring(argv[i]) == L"--shots") shots = argv[i + 1];
    if (std::wstring(argv[i]) == L"--hold") holdSeconds = _wtoi(argv[i + 1]);
  }
  const std::wstring program = ml::e2e::WinePath(ML_MARKETLOOM_EXE);
  const std::wstring standIn = ml::e2e::WinePath(ML_MSWIN_EXE);
  const std::wstring mkdata = ml::e2e::WinePath(ML_MKDATA_EXE);

  // A fresh data folder and a fresh start: no settings, no database.
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path data = std::filesystem::path(temp) /
                                     (L"ml-e2e-" + std::to_wstring(::GetCurrentProcessId())) /
                                     L"Data";
  std::filesystem::create_directories(data.parent_path());
  if (RunToEnd(mkdata, L"\"" + data.wstring() + L"\" --seed 7") != 0) Fail("mkdata");
  if (RunToEnd(standIn, L"/register") != 0) Fail("MSWIN.EXE /register");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\Marketloom");
  SetSetting(L"LastPath", data.wstring());
  SetSetting(L"Refresh", L"1");
  const std::filesystem::path db = std::filesystem::path(program).parent_path() / L"Portfolio.db";
  std::filesystem::remove(db);

  // The program, in a job that ends it (and what it started) if this driver is stopped.
  const std::wstring programDir = std::filesystem::path(program).parent_path().wstring();
  ml::e2e::JobProcess started = ml::e2e::StartInJob(L"\"" + program + L"\"", programDir);
  if (!started.process) Fail("start Marketloom.exe");
  const DWORD pid = started.pid;

  // The window shows itself once its start-up has listed the securities of the data folder.
  HWND form1 = nullptr;
  std::string symbol;
  WaitFor(
      [&] {
        form1 = FormWith(pid, ml::setup_window_ids::kImage3);
        if (form1 == nullptr || !::IsWindowVisible(form1)) return false;
        symbol = TextOf(::GetDlgItem(form1, ml::setup_window_ids::kCombo1));
        return !symbol.empty();
      },
      30);
  if (form1 == nullptr) Fail("the setup window did not appear");
  Check(!symbol.empty(), "the security list names a security (" + symbol + ")");
  Check(TextOf(::GetDlgItem(form1, ml::setup_window_ids::kText3)) == Narrow(data.wstring()),
        "the data folder box holds the saved data folder");
  WaitStill(form1, 15); // the slide-in
  Shot(shots, L"1-setup");

  // Start: the stand-in is started (the program waits 10 seconds for it), the working copy built,
  // and the bars feed.
  Click(form1, ml::setup_window_ids::kImage3);
  HWND form2 = nullptr;
  std::string status;
  const bool feeding = WaitFor(
      [&] {
        form2 = FormWith(pid, ml::navigation_panel_ids::kLabel6);
        if (form2 == nullptr) return false;
        status = TextOf(::GetDlgItem(form2, ml::navigation_panel_ids::kLabel6));
        return status.find("[" + symbol + "]") != std::string::npos &&
               status.find("Date:") != std::string::npos;
      },
      90);
  Check(feeding, "the status line shows a fed bar: " + status);
  if (!feeding) Fail("no bar was fed");
  Shot(shots, L"2-replay");

  // Long one contract at the current bar.
  HWND form3 = FormWith(pid, ml::trading_panel_ids::kImgLong);
  Check(form3 != nullptr && ::IsWindowVisible(form3), "the trading panel is shown");
  Click(form3, ml::trading_panel_ids::kImgLong);
  std::string info;
  const bool ordered = WaitFor(
      [&] {
        info = TextOf(::GetDlgItem(form3, ml::trading_panel_ids::kLblinfo));
        return info.find("[0]") == std::string::npos && info.find('[') != std::string::npos;
      },
      15);
  Check(ordered, "the money in use shows the order: " + info);
  const std::string position = TextOf(::GetDlgItem(form3, ml::trading_panel_ids::kLabel6));
  Check(position.find("L=1 ") != std::string::npos,
        "the position line shows one long: " + position);

  // Two more bars, then Pause.
  const std::string before = TextOf(::GetDlgItem(form2, ml::navigation_panel_ids::kLabel6));
  int changes = 0;
  std::string last = before;
  WaitFor(
      [&] {
        const std::string now = TextOf(::GetDlgItem(form2, ml::navigation_panel_ids::kLabel6));
        if (now != last && now.find("Date:") != std::string::npos) {
          ++changes;
          last = now;
        }
        return changes >= 2;
      },
      30);
  Check(changes >= 2, "bars keep feeding after the order");
  Click(form2, ml::navigation_panel_ids::kImage4);
  Check(
      WaitFor(
          [&] { return ::IsWindowVisible(::GetDlgItem(form2, ml::navigation_panel_ids::kImage3)); },
          15),
      "Pause shows Play again");
  Shot(shots, L"3-paused");
  if (holdSeconds > 0) ::Sleep(holdSeconds * 1000);

  // Close & Return, then Close Program.
  Click(form2, ml::navigation_panel_ids::kImage5);
  Check(WaitFor([&] { return ::IsWindowVisible(form1); }, 15),
        "Close & Return brings back the setup window");
  WaitStill(form1, 15);
  Click(form1, ml::setup_window_ids::kImage5);
  const bool ended = ::WaitForSingleObject(started.process.get(), 30000) == WAIT_OBJECT_0;
  Check(ended, "Close Program ends the program");
  ml::e2e::EndStandIn();

  // One trade row, a Long of the replayed security.
  {
    ml::PortfolioDb pdb;
    ml::OpenConnection(pdb.Connection, Narrow(db.wstring()), false, "");
    auto q = ml::OpenRecordset(pdb.Recordset, pdb.Connection,
                               "select Symbol, Position, LAmount From MyPortfolio");
    Check(pdb.Recordset.RecordCount() == 1, "one trade row");
    if (pdb.Recordset.RecordCount() == 1) {
      Check(pdb.Recordset.FieldText(0) == symbol && pdb.Recordset.FieldText(1) == "Long" &&
                pdb.Recordset.FieldText(2) == "1",
            "the row is a Long of 1 " + symbol);
    }
  }

  // The working copy holds the first bars of the data folder's security, up to the fed bar.
  {
    auto readAll = [&](const std::filesystem::path& folder) {
      ml::BarReader r;
      r.OpenDirectory(Narrow(folder.wstring()));
      r.OpenSecurity(symbol, 1, -1);
      r.ReadAllBars();
      std::vector<int32_t> dates = r.Dates();
      r.CloseSecurity();
      r.CloseDirectory();
      return dates;
    };
    try {
      const std::vector<int32_t> full = readAll(data);
      const std::vector<int32_t> work = readAll(data / L"Simulate");
      Check(work.size() > 250 && work.size() < full.size(),
            "the working copy holds " + std::to_string(work.size()) + " of " +
                std::to_string(full.size()) + " bars");
      Check(std::equal(work.begin(), work.end(), full.begin()),
            "the working copy is the first bars of the data");
    } catch (const std::exception& e) {
      Check(false, std::string("reading the bars: ") + e.what());
    }
  }

  Check(GetSetting(L"Symbol") == symbol, "the symbol is saved");
  Check(GetSetting(L"LastPath") == Narrow(data.wstring()), "the data folder is saved");

  started = {}; // closing the job ends whatever is still running before its folder goes
  std::error_code ec;
  std::filesystem::remove_all(data.parent_path(), ec);
  return ml::e2e::Finish();
}
