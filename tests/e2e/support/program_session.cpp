#include "e2e/support/program_session.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bardata/bar_reader.h"
#include "common/utf16.h"
#include "portfoliodb/portfolio_db.h"
#include "ui/navigation_panel.h"
#include "ui/setup_window.h"

namespace ml::e2e {
namespace {

constexpr const wchar_t* kSettingsKey =
    L"Software\\VB and VBA Program Settings\\Marketloom\\Settings";

int RunWithArgs(const std::wstring& exe, const std::wstring& args) {
  // The program path is quoted so blanks in it survive. A start failure gives -1 and a run past 60
  // s gives -2, so callers treat anything but 0 as a failure.
  return RunToEnd(L"\"" + exe + L"\" " + args, 60000);
}

} // namespace

ProgramPaths BuiltPrograms() {
  return {WinePath(ML_MARKETLOOM_EXE), WinePath(ML_MSWIN_EXE), WinePath(ML_MKDATA_EXE)};
}

void PrintWindows() {
  for (HWND wnd : TopLevelWindows()) {
    wchar_t title[256] = {};
    ::GetWindowTextW(wnd, title, 256);
    const std::wstring cls = ClassOf(wnd);
    RECT r{};
    ::GetWindowRect(wnd, &r);
    // rfind with position 0 is a prefix test, so the program's hidden windows are printed too;
    // other hidden windows are left out.
    if (::IsWindowVisible(wnd) || cls.rfind(L"Marketloom", 0) == 0) {
      std::printf("  window %p pid %lu class '%s' title '%s' %s at %ld,%ld-%ld,%ld\n",
                  static_cast<void*>(wnd), ProcessOf(wnd), Narrow(cls).c_str(),
                  Narrow(title).c_str(), ::IsWindowVisible(wnd) ? "visible" : "hidden", r.left,
                  r.top, r.right, r.bottom);
    }
  }
}

bool CheckShown(bool ok, const std::string& what) {
  // Check already prints and counts the result; the window list is added only on failure.
  if (!Check(ok, what)) PrintWindows();
  return ok;
}

void Fail(const std::string& what) {
  std::printf("FAILED: %s\n", what.c_str());
  // std::exit runs no destructors of automatic objects, so a live session's folder is not removed
  // on this path.
  std::exit(1);
}

HWND FormWith(DWORD pid, int childId) {
  // The match may be hidden; the topmost window of pid holding childId wins.
  return FindTopLevel(
      [&](HWND wnd) { return ProcessOf(wnd) == pid && ::GetDlgItem(wnd, childId) != nullptr; });
}

HWND MessageBoxOf(DWORD pid) {
  return FindTopLevel([&](HWND wnd) {
    // Only visible windows of the dialog class count, so a hidden dialog of the process is not
    // taken for a box.
    return ProcessOf(wnd) == pid && ::IsWindowVisible(wnd) && ClassOf(wnd) == L"#32770";
  });
}

HWND WaitMessageBox(DWORD pid, int seconds) {
  HWND box = nullptr;
  // The predicate stores each poll's result, so box holds what the final check saw: nullptr when
  // the time ran out.
  WaitSeconds([&] { return (box = MessageBoxOf(pid)) != nullptr; }, seconds);
  return box;
}

std::string TextOf(HWND control) { return Narrow(WindowText(control)); }

bool ShowsFedBar(HWND form2, const std::string& symbol) {
  if (form2 == nullptr) return false;
  // For example, a status such as "[PTT] Date: ..." for symbol "PTT" gives true; either part
  // missing gives false.
  const std::string status = TextOf(::GetDlgItem(form2, navigation_panel_ids::kLabel6));
  return status.find("[" + symbol + "]") != std::string::npos &&
         status.find("Date:") != std::string::npos;
}

bool WaitSeconds(const std::function<bool()>& done, int seconds) {
  return WaitFor(done, seconds * 1000, 100);
}

bool WaitStill(HWND wnd, int seconds) {
  RECT last{};
  int still = 0;
  // The rectangle starts zeroed, so the first poll usually counts as movement. Five equal readings
  // in a row at 100 ms apart are needed, about half a second. The result is false when the window
  // still moves when the seconds run out.
  return WaitSeconds(
      [&] {
        RECT now{};
        ::GetWindowRect(wnd, &now);
        still = ::EqualRect(&now, &last) ? still + 1 : 0;
        last = now;
        return still >= 5;
      },
      seconds);
}

// PostMessageW returns at once, so the caller goes on while the button's handler runs.
void Click(HWND form, int id) { ::PostMessageW(::GetDlgItem(form, id), BM_CLICK, 0, 0); }

void Shot(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return;
  HDC screen = ::GetDC(nullptr);
  // Only the primary screen's size is read and copied.
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  // The bitmap was deselected above because GetDIBits needs it outside any device context. A
  // positive height gives bottom-up rows, the order a .bmp file stores.
  BITMAPINFOHEADER bi{};
  bi.biSize = sizeof(bi);
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  // Rows are padded to a multiple of 4 bytes. For example, w = 1366 gives 4098 bytes, rounded up
  // to 4100.
  const DWORD stride = ((w * 3) + 3) & ~3u;
  std::vector<char> pixels(static_cast<size_t>(stride) * h);
  ::GetDIBits(mem, bmp, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(bi);
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(pixels.size());
  // When the file cannot be opened, no shot is written and the GDI objects are still released.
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
  // RegCreateKeyExW makes missing keys on the path. The size counts the terminating null. A
  // failure is ignored.
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                        nullptr) == ERROR_SUCCESS) {
    ::RegSetValueExW(k, key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(k);
  }
}

std::string GetSetting(const std::wstring& key) {
  return Narrow(RegistryText(HKEY_CURRENT_USER, kSettingsKey, key));
}

ProgramSession::ProgramSession(const ProgramPaths& paths, const std::wstring& name, int seed)
    : paths_(paths) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  // The driver's process id keeps folders of drivers running at the same time apart.
  data_ = std::filesystem::path(temp) /
          (L"ml-e2e-" + name + L"-" + std::to_wstring(::GetCurrentProcessId())) / L"Data";
  // Only the parent is made here; mkdata creates Data itself and refuses a folder that already
  // holds MetaStock data.
  std::filesystem::create_directories(data_.parent_path());
  // A copy of the program of its own, so that its database beside it is this session's alone
  // while other drivers run at the same time.
  const std::filesystem::path program = data_.parent_path() / L"Marketloom.exe";
  std::error_code copied;
  // copy_file without options fails when the target exists. The error_code overload turns that
  // into Fail instead of an exception.
  std::filesystem::copy_file(paths_.marketloom, program, copied);
  if (copied) Fail("copy Marketloom.exe");
  paths_.marketloom = program.wstring();
  if (RunWithArgs(paths_.mkdata, L"\"" + data_.wstring() + L"\" --seed " + std::to_wstring(seed)) !=
      0) {
    Fail("mkdata");
  }
  if (RunWithArgs(paths_.standIn, L"/register") != 0) Fail("MSWIN.EXE /register");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\Marketloom");
  SetSetting(L"LastPath", data_.wstring());
  SetSetting(L"Refresh", L"1");
  // The single-path remove returns false when there is no file and throws only on a real error.
  std::filesystem::remove(Database());
}

ProgramSession::~ProgramSession() {
  started_ = {}; // closing the job ends whatever is still running before its folder goes
  EndStandIn();
  std::error_code ec;
  std::filesystem::remove_all(data_.parent_path(), ec);
}

std::filesystem::path ProgramSession::Database() const {
  return std::filesystem::path(paths_.marketloom).parent_path() / L"Portfolio.db";
}

void ProgramSession::Start() {
  // The program's current folder is the copy's folder, the one where its database lies.
  const std::wstring folder = std::filesystem::path(paths_.marketloom).parent_path().wstring();
  started_ = StartInJob(L"\"" + paths_.marketloom + L"\"", folder);
  if (!started_.process) Fail("start Marketloom.exe");
  // The window shows itself once its start-up has listed the securities of the data folder.
  setup_ = nullptr;
  WaitSeconds(
      [&] {
        // The window holding kImage3 is taken as the setup window. The wait lasts until it is
        // visible and its combo names a security.
        setup_ = FormWith(started_.pid, setup_window_ids::kImage3);
        if (setup_ == nullptr || !::IsWindowVisible(setup_)) return false;
        symbol_ = TextOf(::GetDlgItem(setup_, setup_window_ids::kCombo1));
        return !symbol_.empty();
      },
      30);
  if (setup_ == nullptr) Fail("the setup window did not appear");
  // The result is ignored; a window still sliding after 15 s is used as it is.
  WaitStill(setup_, 15); // the slide-in
}

bool ProgramSession::WaitEnded(int seconds) {
  // With no process, false is returned without waiting.
  return started_.process &&
         ::WaitForSingleObject(started_.process.get(), static_cast<DWORD>(seconds) * 1000) ==
             WAIT_OBJECT_0;
}

bool ProgramSession::CloseAndReturn(HWND form2) const {
  Click(form2, navigation_panel_ids::kImage5);
  // The return value reflects only the setup window's visibility; the wait for stillness that
  // follows does not change it.
  const bool back = WaitSeconds([&] { return ::IsWindowVisible(setup_) != FALSE; }, 60);
  WaitStill(setup_, 15);
  return back;
}

void ProgramSession::CloseProgram() {
  // The click is posted, so the wait for the process to end starts at once.
  Click(setup_, setup_window_ids::kImage5);
  CheckShown(WaitEnded(60), "Close Program ends the program");
}

int ProgramSession::WorkingBars(const std::string& symbol) const {
  try {
    BarReader r;
    // The bars are read from the Simulate copy, not the sample folder itself.
    r.OpenDirectory(Narrow((data_ / L"Simulate").wstring()));
    r.OpenSecurity(symbol, 1, -1);
    r.ReadAllBars();
    const int n = static_cast<int>(r.Dates().size());
    r.CloseSecurity();
    r.CloseDirectory();
    return n;
  } catch (const std::exception&) {
    // Any std::exception from opening or reading gives -1.
    return -1;
  }
}

void ProgramSession::WriteOldTrades(int count) const {
  PortfolioDb pdb;
  OpenConnection(pdb.Connection, Narrow(Database().wstring()), false, "");
  // Amounts run 1..count, all for profile 1. A count of 0 inserts nothing.
  for (int i = 0; i < count; ++i) {
    InsertRow(pdb.Connection, kTradeTable,
              {{"Profile", DbValue::Number(1)},
               {"Symbol", DbValue::Text("OLD")},
               {"Position", DbValue::Text("Long")},
               {"LAmount", DbValue::Number(i + 1)}});
  }
}

int ProgramSession::TradeRows() const {
  PortfolioDb pdb;
  OpenConnection(pdb.Connection, Narrow(Database().wstring()), false, "");
  auto q = OpenRecordset(pdb.Recordset, pdb.Connection, "select count(*) from MyPortfolio");
  // count(*) returns one row; its first field is read as a number.
  return static_cast<int>(pdb.Recordset.Field(0).AsNumber());
}

} // namespace ml::e2e
