// End-to-end check of MSWIN.EXE, played the way the trading simulator drives it: registration,
// then the command line "MSWIN.EXE /l /e", then the simulator's exact keystroke sequences sent
// with SendInput, checking what each one must do. Exits 0 when every check passed.
//
// Usage: standin_e2e [--hold SECONDS]   (--hold keeps the first chart, 300 bars, on screen for a
// screenshot)
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bardata/bar_writer.h"
#include "chart_layout.h"
#include "common/test_support.h"
#include "desktop/win.h"
#include "e2e/support/e2e_test_support.h"
#include "registration.h"
#include "text.h"

namespace {

using ml::e2e::Check;
using ml::e2e::ClassOf;
using ml::e2e::WaitFor;

std::string N(const std::wstring& w) { return standin::Narrow(w); }

// --- Keystrokes in the simulator's notation ("%" Alt, "^" Ctrl, "+" Shift for the next key,
// {NAME} for a named key, any other character typed as itself). ---

void AddKey(std::vector<INPUT>& in, WORD vk, bool up) {
  INPUT i{};
  i.type = INPUT_KEYBOARD;
  i.ki.wVk = vk;
  i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  if (vk == VK_END || vk == VK_HOME || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP ||
      vk == VK_DOWN || vk == VK_DELETE) {
    i.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  }
  in.push_back(i);
}

void AddChord(std::vector<INPUT>& in, WORD vk, std::vector<WORD> modifiers) {
  for (WORD m : modifiers) AddKey(in, m, false);
  AddKey(in, vk, false);
  AddKey(in, vk, true);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) AddKey(in, *it, true);
}

void SendKeys(const std::wstring& keys) {
  std::vector<INPUT> in;
  std::vector<WORD> held;
  for (size_t i = 0; i < keys.size(); ++i) {
    wchar_t c = keys[i];
    if (c == L'%' || c == L'^' || c == L'+') {
      held.push_back(c == L'%' ? VK_MENU : c == L'^' ? VK_CONTROL : VK_SHIFT);
      continue;
    }
    WORD vk = 0;
    std::vector<WORD> mods = held;
    if (c == L'{') {
      size_t close = keys.find(L'}', i);
      std::wstring name = keys.substr(i + 1, close - i - 1);
      i = close;
      vk = name == L"SPACE"   ? VK_SPACE
           : name == L"ENTER" ? VK_RETURN
           : name == L"END"   ? VK_END
           : name == L"TAB"   ? VK_TAB
           : name == L"ESC"   ? VK_ESCAPE
           : name == L"DOWN"  ? VK_DOWN
                              : 0;
    } else {
      SHORT scan = VkKeyScanW(c);
      vk = LOBYTE(scan);
      if (HIBYTE(scan) & 1) mods.push_back(VK_SHIFT);
    }
    AddChord(in, vk, mods);
    held.clear();
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  Sleep(100);
}

// --- Windows of the stand-in. ---

DWORD g_pid = 0;

std::wstring Title(HWND w) { return ml::e2e::WindowText(w); }

// The stand-in's visible top-level window of that class (any class for nullptr) and title.
HWND FindTopLevel(const wchar_t* cls, const std::wstring& title) {
  return ml::e2e::FindTopLevel([&](HWND w) {
    return ml::e2e::ProcessOf(w) == g_pid && IsWindowVisible(w) &&
           (cls == nullptr || ClassOf(w) == cls) && Title(w) == title;
  });
}

HWND g_frame = nullptr;
HWND g_client = nullptr;

std::vector<HWND> Charts() {
  std::vector<HWND> out;
  for (HWND w = GetWindow(g_client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (ClassOf(w) == L"MSChartWindow") out.push_back(w);
  }
  return out;
}

HWND ActiveChart() {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(g_client, WM_MDIGETACTIVE, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
  return reinterpret_cast<HWND>(result);
}

HWND OpenDialog() { return FindTopLevel(L"#32770", L"Open"); }

// --- Data. ---

struct Series {
  std::vector<int32_t> dates, times;
  std::vector<float> opens, highs, lows, closes, volumes, oi;
};

Series MakeBars(int count, float start, unsigned seed) {
  Series s;
  int y = 2023, m = 1, d = 2, weekday = 1; // 2023-01-02 was a Monday
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  float close = start;
  for (int i = 0; i < count;) {
    if (weekday < 6) {
      seed = seed * 1103515245u + 12345u;
      float change = (static_cast<float>((seed >> 16) % 200) - 98.0f) / 100.0f;
      float open = close;
      close = std::round(std::max(1.0f, open + change) * 100) / 100;
      s.dates.push_back(y * 10000 + m * 100 + d);
      s.times.push_back(0);
      s.opens.push_back(open);
      s.highs.push_back(std::max(open, close) + 0.35f);
      s.lows.push_back(std::min(open, close) - 0.3f);
      s.closes.push_back(close);
      s.volumes.push_back(1000.0f + static_cast<float>(i));
      s.oi.push_back(0);
      ++i;
    }
    weekday = weekday % 7 + 1;
    if (++d > kDays[m - 1] + (m == 2 && y % 4 == 0)) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  return s;
}

void WriteSecurity(const std::string& folder, const std::string& symbol, const Series& s) {
  ml::BarWriter writer;
  writer.OpenDirectory(folder);
  writer.CreateSecurity({symbol, symbol + " sample", ml::periodicity::kDaily, ml::kNoInterval, 7});
  writer.WriteBars(s.dates, s.times, s.opens, s.highs, s.lows, s.closes, s.volumes, s.oi);
  writer.CloseSecurity();
  writer.CloseDirectory();
}

std::wstring Expected(const std::wstring& symbol, const std::wstring& folder, int32_t date,
                      const std::wstring& close) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%04d-%02d-%02d 00:00:00", date / 10000, date / 100 % 100, date % 100);
  return symbol + L" (" + folder + L")  Last: " + buf + L"  Close: " + close;
}

// The simulator's OpenChart steps 13 to 16: Alt+F O, wait for the dialog, type folder and symbol.
void TypeOpen(const std::wstring& folder, const std::wstring& symbol) {
  SendKeys(L"%FO");
  Check(WaitFor([] { return OpenDialog() != nullptr; }),
        "Alt+F O shows a top-level \"#32770\" window titled \"Open\"");
  Sleep(300);
  SendKeys(folder);
  for (const wchar_t* k : {L"{SPACE}", L"{SPACE}", L"{SPACE}", L"{ENTER}"}) SendKeys(k);
  SendKeys(symbol);
  for (const wchar_t* k :
       {L"{SPACE}", L"{SPACE}", L"{SPACE}", L"{END}", L"{TAB}", L"S", L"{ENTER}"}) {
    SendKeys(k);
  }
}

bool HasChartTitled(const std::wstring& title) {
  for (HWND w : Charts()) {
    if (Title(w) == title) return true;
  }
  return false;
}

// view: 0 for the native view of the registry, KEY_WOW64_32KEY for the 32-bit one.
bool KeyExists(HKEY root, const wchar_t* key, REGSAM view = 0) {
  HKEY k;
  if (RegOpenKeyExW(root, key, 0, KEY_READ | view, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  int holdSeconds = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::wstring(argv[i]) == L"--hold") holdSeconds = _wtoi(argv[i + 1]);
  }
  std::wstring dir = standin::OwnFolder();
  std::wstring exe = dir + L"\\MSWIN.EXE";

  // Two folders; AAA exists in both with different bars, so the right folder shows.
  ml::test::TempDir data;
  std::filesystem::path a = data.Path() / "A", b = data.Path() / "B";
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);
  Series aaa = MakeBars(300, 25.0f, 1), bbb = MakeBars(60, 8.0f, 2), aaaB = MakeBars(40, 120.0f, 3);
  try {
    WriteSecurity(a.string(), "AAA", aaa);
    WriteSecurity(a.string(), "BBB", bbb);
    WriteSecurity(b.string(), "AAA", aaaB);
    // A 5-minute AAA beside the daily one in folder B.
    ml::BarWriter writer;
    writer.OpenDirectory(b.string());
    writer.CreateSecurity({"AAA", "AAA 5 min", ml::periodicity::kIntraday, 5, 7});
    for (int k = 0; k < 30; ++k) {
      int minute = 9 * 60 + 30 + 5 * k;
      float price = 50.0f + static_cast<float>(k % 7) * 0.25f;
      writer.WriteBar(20240105, minute / 60 * 10000 + minute % 60 * 100, price, price + 0.5f,
                      price - 0.5f, price + 0.25f, 100, 0);
    }
    writer.CloseSecurity();
    writer.CloseDirectory();
  } catch (const std::exception& e) {
    std::printf("FAIL cannot write the sample folders: %s\n", e.what());
    return 1;
  }
  std::wstring folderA = standin::WithBackslash(a.wstring());
  std::wstring folderB = standin::WithBackslash(b.wstring());

  // Registration without a window, as the run script does it.
  Check(ml::e2e::RunToEnd(L"\"" + exe + L"\" /register", 20000) == 0,
        "MSWIN.EXE /register ends with 0");
  Check(_wcsicmp(ml::e2e::RegistryText(HKEY_CURRENT_USER,
                                       L"Software\\Equis\\Common\\9.0\\File Paths", L"ProgramPath")
                     .c_str(),
                 dir.c_str()) == 0,
        "ProgramPath is the stand-in's folder");
  Check(KeyExists(HKEY_CURRENT_USER, L"Software\\Equis\\MetaStock Pro 9.0\\DataPath") &&
            KeyExists(HKEY_CURRENT_USER, L"Software\\Equis\\MetaStock Pro 9.0\\OpenFileData"),
        "the DataPath and OpenFileData keys exist");
  Check(
      KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Equis International\\MetaStock Professional\\9.0",
                KEY_WOW64_32KEY),
      "the version key 9.0 exists in the 32-bit view, where the real program's installer puts it");

  // Started as the simulator starts it, in a job that ends it when this driver ends.
  const std::wstring cmd = L"\"" + exe + L"\" /l /e";
  ml::e2e::JobProcess standIn = ml::e2e::StartInJob(cmd, dir, SW_SHOWNORMAL);
  if (!standIn.process) {
    std::printf("FAIL cannot start %s\n", N(cmd).c_str());
    return 1;
  }
  g_pid = standIn.pid;

  bool up = WaitFor([] {
    g_frame = FindTopLevel(nullptr, L"MetaStock");
    g_client = g_frame ? FindWindowExW(g_frame, nullptr, L"MDICLIENT", nullptr) : nullptr;
    return g_client != nullptr;
  });
  Check(up, "a main window titled exactly \"MetaStock\" with an MDI client");
  if (!up) return 1;
  SetForegroundWindow(g_frame);
  Check(WaitFor([] { return GetForegroundWindow() == g_frame; }, 3000), "the stand-in is in front");

  // Open AAA of folder A by the simulator's keystrokes.
  TypeOpen(folderA, L"AAA");
  Check(WaitFor([] { return OpenDialog() == nullptr; }), "the Open dialog closes");
  std::wstring want =
      Expected(L"AAA", folderA, aaa.dates.back(), standin::PriceText(aaa.closes.back()));
  Check(WaitFor([&] { return HasChartTitled(want); }), "chart AAA of folder A: " + N(want));
  Check(Title(g_frame).starts_with(L"MetaStock"), "the main window's title begins with MetaStock");

  // A bar appended to the files shows after Alt+V R; removed again, it is gone after Alt+V R.
  {
    ml::BarWriter w;
    w.OpenDirectory(a.string());
    w.OpenSecurity("AAA", ml::periodicity::kDaily, ml::kNoInterval);
    w.WriteBar(20991231, 0, 30, 31.5f, 29.5f, 31.25f, 5000, 0);
    w.CloseSecurity();
    w.CloseDirectory();
  }
  std::wstring appended = Expected(L"AAA", folderA, 20991231, L"31.25");
  SendKeys(L"%VR");
  Check(WaitFor([&] { return HasChartTitled(appended); }), "Alt+V R shows the appended bar");
  {
    ml::BarWriter w;
    w.OpenDirectory(a.string());
    w.OpenSecurity("AAA", ml::periodicity::kDaily, ml::kNoInterval);
    w.DeleteDailyBar(20991231);
    w.CloseSecurity();
    w.CloseDirectory();
  }
  SendKeys(L"%VR");
  Check(WaitFor([&] { return HasChartTitled(want); }), "Alt+V R drops the removed bar");

  if (holdSeconds > 0) {
    ShowWindow(g_frame, SW_MAXIMIZE); // as the simulator does
    std::printf("holding for %d s\n", holdSeconds);
    Sleep(static_cast<DWORD>(holdSeconds) * 1000);
  }

  // Two more charts: BBB of folder A and AAA of folder B.
  TypeOpen(folderA, L"BBB");
  std::wstring wantB =
      Expected(L"BBB", folderA, bbb.dates.back(), standin::PriceText(bbb.closes.back()));
  Check(WaitFor([&] { return HasChartTitled(wantB); }), "chart BBB of folder A");
  TypeOpen(folderB, L"aaa");
  std::wstring wantAB =
      Expected(L"AAA", folderB, aaaB.dates.back(), standin::PriceText(aaaB.closes.back()));
  Check(WaitFor([&] { return HasChartTitled(wantAB); }),
        "chart AAA of folder B (symbol typed in lower case)");
  Check(Charts().size() == 3, "three chart windows");

  // Ctrl+Tab visits each chart once and comes back to the first after three presses.
  HWND first = ActiveChart();
  std::set<HWND> seen{first};
  HWND current = first;
  for (int k = 0; k < 3; ++k) {
    HWND before = current;
    SendKeys(L"^{TAB}");
    WaitFor([&] { return ActiveChart() != before; }, 3000);
    current = ActiveChart();
    seen.insert(current);
  }
  Check(seen.size() == 3 && current == first,
        "Ctrl+Tab three times visits three charts and returns");

  // A folder that does not exist: the dialog says so and stays open; so for an unknown symbol.
  SendKeys(L"%FO");
  Check(WaitFor([] { return OpenDialog() != nullptr; }), "the Open dialog again");
  Sleep(300);
  SendKeys(L"C:\\no\\such\\folder\\{SPACE}{SPACE}{SPACE}{ENTER}");
  auto messageBox = [] { return FindTopLevel(L"#32770", L"MetaStock"); };
  Check(WaitFor([&] { return messageBox() != nullptr; }), "a missing folder is reported");
  Check(OpenDialog() != nullptr, "the Open dialog stays open");
  SendKeys(L"{ENTER}");
  Check(WaitFor([&] { return messageBox() == nullptr; }), "the message closes with Enter");
  SendKeys(L"NOSUCH{SPACE}{ENTER}");
  Check(WaitFor([&] { return messageBox() != nullptr; }), "an unknown symbol is reported");
  SendKeys(L"{ENTER}");
  WaitFor([&] { return messageBox() == nullptr; });
  Check(OpenDialog() != nullptr, "the Open dialog is still open");
  SendKeys(L"{ESC}");
  Check(WaitFor([] { return OpenDialog() == nullptr; }), "Escape cancels the Open dialog");
  Check(Charts().size() == 3, "still three charts");

  // Alt+F E closes every chart; the title is "MetaStock" again.
  SetForegroundWindow(g_frame);
  SendKeys(L"%Fe");
  Check(WaitFor([] { return Charts().empty(); }), "Alt+F E closes all chart windows");
  Check(WaitFor([] { return Title(g_frame) == L"MetaStock"; }), "the title is \"MetaStock\" again");

  // The simulator's fresh start: only the index files are copied into the working folder when
  // the security is opened; its bars are written afterwards and shown by the first Alt+V R.
  std::filesystem::path sim = a / "Simulate";
  std::filesystem::create_directories(sim);
  for (const auto& f : std::filesystem::directory_iterator(a)) {
    if (f.path().filename().string().find("MASTER") != std::string::npos) {
      std::filesystem::copy_file(f.path(), sim / f.path().filename());
    }
  }
  std::wstring folderSim = standin::WithBackslash(sim.wstring());
  TypeOpen(folderSim, L"AAA");
  Check(WaitFor([&] { return HasChartTitled(L"AAA (" + folderSim + L")  No bars"); }),
        "a security whose bars are not written yet opens without bars");
  {
    ml::BarWriter w;
    w.OpenDirectory(sim.string());
    w.OpenSecurity("AAA", ml::periodicity::kDaily, ml::kNoInterval);
    auto cut = [](auto v) { return decltype(v)(v.begin(), v.begin() + 250); };
    w.WriteBars(cut(aaa.dates), cut(aaa.times), cut(aaa.opens), cut(aaa.highs), cut(aaa.lows),
                cut(aaa.closes), cut(aaa.volumes), cut(aaa.oi));
    w.CloseSecurity();
    w.CloseDirectory();
  }
  SendKeys(L"%VR");
  std::wstring wantSim =
      Expected(L"AAA", folderSim, aaa.dates[249], standin::PriceText(aaa.closes[249]));
  Check(WaitFor([&] { return HasChartTitled(wantSim); }), "Alt+V R shows the written working copy");
  SendKeys(L"%Fe");
  Check(WaitFor([] { return Charts().empty(); }), "Alt+F E closes it");

  // Of two securities with one symbol, the one picked in the list opens.
  SendKeys(L"%FO");
  Check(WaitFor([] { return OpenDialog() != nullptr; }), "the Open dialog once more");
  Sleep(300);
  SendKeys(folderB + L"{ENTER}");
  SendKeys(L"%I{DOWN}{DOWN}{ENTER}");
  Check(WaitFor([&] {
          return HasChartTitled(L"AAA (" + folderB + L")  Last: 2024-01-05 11:55:00  Close: 50.5");
        }),
        "the 5-minute AAA picked in the list opens");
  SendKeys(L"%Fe");
  Check(WaitFor([] { return Charts().empty(); }), "and Alt+F E closes it");

  PostMessageW(g_frame, WM_CLOSE, 0, 0);
  Check(WaitForSingleObject(standIn.process.get(), 10000) == WAIT_OBJECT_0,
        "MSWIN.EXE ends on close");
  TerminateProcess(standIn.process.get(), 1);
  standIn = {};
  return ml::e2e::Finish();
}
