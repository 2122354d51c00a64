/*
 * Covers the shared desktop layer with real Win32 objects: the owning wrappers for kernel, GDI,
 * device context and region handles, the Window base and its message procedure, the dialog
 * keyboard helpers, UTF-8/UTF-16 conversion, the registry settings store, locale texts, system
 * dialogs, screen twips and font creation. Modal dialogs are answered from a helper thread that
 * searches the test thread's windows for a visible dialog box. One test clicks with the real
 * mouse, but only when no other window covers the target. The registry test deletes its key after
 * each run, and each window test destroys the windows it creates.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/ports_test_support.h"
#include "common/runtime_error.h"
#include "common/utf16.h"
#include "desktop/dialog_keys.h"
#include "desktop/fonts.h"
#include "desktop/handles.h"
#include "desktop/screen.h"
#include "desktop/win_ports.h"

#include <shlobj.h>
#include "desktop/window.h"

namespace ml::win {
namespace {

// GetHandleInformation fails on a closed handle, so it serves as a check that the handle is still
// open.
bool KernelHandleIsOpen(HANDLE h) {
  DWORD flags = 0;
  return ::GetHandleInformation(h, &flags) != 0;
}

TEST(HandlesTest, KernelHandleMovesAndClosesOnce) {
  KernelHandle a(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(a);
  // The raw value is kept so it can be checked after the wrappers are gone; moved-from wrappers
  // test false, and only the reset of the last owner closes the handle.
  HANDLE raw = a.get();
  KernelHandle b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), raw);
  KernelHandle c;
  c = std::move(b);
  EXPECT_FALSE(b);
  EXPECT_TRUE(KernelHandleIsOpen(raw));
  c.reset();
  EXPECT_FALSE(KernelHandleIsOpen(raw));
}

TEST(HandlesTest, ReleasedHandleIsNotClosed) {
  KernelHandle a(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // release gives up ownership without closing, so the test closes the handle itself.
  HANDLE raw = a.release();
  EXPECT_FALSE(a);
  EXPECT_TRUE(KernelHandleIsOpen(raw));
  ::CloseHandle(raw);
}

TEST(HandlesTest, GdiObjectAndDeviceContextsAreReleased) {
  HBRUSH raw = ::CreateSolidBrush(RGB(1, 2, 3));
  {
    Brush brush(raw);
    EXPECT_EQ(::GetObjectType(raw), static_cast<DWORD>(OBJ_BRUSH));
  }
  // Once the Brush has left its scope, GetObjectType returns 0, showing the brush was deleted.
  EXPECT_EQ(::GetObjectType(raw), 0u);

  // A null window gives the screen's device context.
  DeviceContext screen = DeviceContext::ForWindow(nullptr);
  ASSERT_TRUE(screen);
  DeviceContext memory = DeviceContext::CompatibleWith(screen.get());
  ASSERT_TRUE(memory);
  HDC memRaw = memory.get();
  {
    Bitmap bmp(::CreateCompatibleBitmap(screen.get(), 4, 4));
    SelectedObject sel(memRaw, bmp.get());
    // The check runs while the SelectedObject is still in scope and the bitmap is still selected.
    EXPECT_EQ(::GetCurrentObject(memRaw, OBJ_BITMAP), bmp.get());
  }
  // Moving leaves the source empty; only the reset of the new owner deletes the memory context,
  // after which its type reads 0.
  DeviceContext moved = std::move(memory);
  EXPECT_FALSE(memory);
  moved.reset();
  EXPECT_EQ(::GetObjectType(memRaw), 0u);
}

TEST(HandlesTest, DeviceContextOfADeviceIsDeleted) {
  DeviceContext display = DeviceContext::ForDevice(L"DISPLAY", nullptr, nullptr);
  ASSERT_TRUE(display);
  HDC raw = display.get();
  EXPECT_EQ(::GetObjectType(raw), static_cast<DWORD>(OBJ_DC));
  DeviceContext moved = std::move(display);
  EXPECT_FALSE(display);
  moved.reset();
  EXPECT_EQ(::GetObjectType(raw), 0u);
  // A driver name that does not exist gives an empty wrapper, not an exception.
  EXPECT_FALSE(DeviceContext::ForDevice(L"MarketloomNoSuchDriver", L"Nothing", nullptr));
}

class PlainWindow : public Window {
 public:
  using Window::Window;
  // Two private messages make HandleMessage throw a RuntimeError or a std::logic_error; created
  // counts the calls to OnCreate.
  static constexpr UINT kThrowRuntime = WM_APP + 1;
  static constexpr UINT kThrowOther = WM_APP + 2;
  int created = 0;

 protected:
  void OnCreate() override { ++created; }
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == kThrowRuntime) throw RuntimeError(13, "Type mismatch");
    if (msg == kThrowOther) throw std::logic_error("boom");
    return Window::HandleMessage(msg, wp, lp);
  }
};

TEST(HandlesTest, RegionHandedToWindowIsOwnedByTheWindow) {
  FakeDialogs dialogs;
  PlainWindow w(dialogs);
  ASSERT_TRUE(w.Create(0, L"region", WS_POPUP, 0, 0, 100, 80));
  {
    Region rgn(::CreateRectRgn(0, 0, 100, 80));
    ASSERT_TRUE(rgn);
    // SetWindowRgn hands the region to the window, after which the system owns it.
    EXPECT_TRUE(rgn.ApplyTo(w.hwnd()));
    EXPECT_FALSE(rgn); // ownership gone: leaving the scope must not delete the window's region
  }
  // GetWindowRgn copies into an existing region, so an empty one is made to receive the copy.
  Region copy(::CreateRectRgn(0, 0, 0, 0));
  EXPECT_NE(::GetWindowRgn(w.hwnd(), copy.get()), ERROR);
  RECT box{};
  ::GetRgnBox(copy.get(), &box);
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.bottom, 80);
}

TEST(WindowTest, AttachesAtCreationAndDetachesAtDestruction) {
  FakeDialogs dialogs;
  PlainWindow w(dialogs);
  ASSERT_TRUE(w.Create(0, L"plain", WS_POPUP, 0, 0, 50, 50));
  EXPECT_EQ(w.created, 1);
  // FromHandle maps the raw handle back to the object registered at creation.
  EXPECT_EQ(Window::FromHandle(w.hwnd()), &w);
  HWND raw = w.hwnd();
  w.Destroy();
  EXPECT_FALSE(w.IsCreated());
  EXPECT_FALSE(::IsWindow(raw));
}

TEST(WindowTest, ExceptionsAreReportedAndNeverLeaveTheProcedure) {
  FakeDialogs dialogs;
  PlainWindow w(dialogs);
  ASSERT_TRUE(w.Create(0, L"thrower", WS_POPUP, 0, 0, 50, 50));
  // Both messages throw inside the procedure, yet SendMessage returns 0 and the window lives on;
  // each exception becomes one message box.
  EXPECT_EQ(::SendMessageW(w.hwnd(), PlainWindow::kThrowRuntime, 0, 0), 0);
  EXPECT_EQ(::SendMessageW(w.hwnd(), PlainWindow::kThrowOther, 0, 0), 0);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  // A RuntimeError is shown with its number and description in this text, in the critical style,
  // under the program's title.
  EXPECT_EQ(dialogs.boxes[0].text, "Run-time error '13':\n\nType mismatch");
  EXPECT_EQ(dialogs.boxes[0].style, mb::kCritical);
  EXPECT_EQ(dialogs.boxes[0].title, "Marketloom");
  // For any other exception, only its what() text has to appear.
  EXPECT_NE(dialogs.boxes[1].text.find("boom"), std::string::npos);
  EXPECT_TRUE(::IsWindow(w.hwnd()));
}

TEST(WindowTest, DestructorDestroysTheWindow) {
  FakeDialogs dialogs;
  HWND raw = nullptr;
  {
    PlainWindow w(dialogs);
    ASSERT_TRUE(w.Create(0, L"scoped", WS_POPUP, 0, 0, 50, 50));
    raw = w.hwnd();
  }
  // Leaving the scope is enough to destroy the window.
  EXPECT_FALSE(::IsWindow(raw));
}

// A shown window of the program with push buttons and a group box, counting the buttons' clicks.
class KeyedWindow : public Window {
 public:
  explicit KeyedWindow(Dialogs& dialogs) : Window(dialogs) {
    Create(0, L"keys", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  }
  HWND Add(const wchar_t* text, DWORD style, int id) {
    // Each button sits 20 pixels lower for each step of its id, and the id becomes its control id,
    // which is what clicks records.
    return ::CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10,
                             10 + 20 * id, 100, 18, hwnd(),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  std::vector<int> clicks;

 protected:
  // Every command is marked handled; only BN_CLICKED is recorded.
  bool OnCommand(int id, int code, HWND) override {
    if (code == BN_CLICKED) clicks.push_back(id);
    return true;
  }
};

TEST(DialogKeysTest, AltLettersAndEscapeReachOnlyTheButtonsTheyName) {
  FakeDialogs dialogs;
  KeyedWindow w(dialogs);
  HWND go = w.Add(L"&Go", BS_PUSHBUTTON, 1);
  w.Add(L"&Gone", BS_PUSHBUTTON | WS_DISABLED, 2); // a disabled button does not count
  w.Add(L"A&&B &x", BS_PUSHBUTTON, 3);             // "&&" is an ampersand: the letter is x
  w.Add(L"&Hold", BS_GROUPBOX, 4);                 // a frame is no button
  HWND cancel = w.Add(L"Stop", BS_PUSHBUTTON, 5);
  auto alt = [&](wchar_t c) {
    // Bit 29 of lParam is the context code, set while Alt is held, which makes this WM_SYSCHAR an
    // Alt+letter.
    MSG msg{go, WM_SYSCHAR, c, 1u << 29, 0, {}};
    return PressMnemonic(msg);
  };
  // g reaches &Go but not the disabled &Gone, X matches x whatever its case, b is no mnemonic
  // because && is a literal ampersand, h belongs to a group box, and a appears only as plain text.
  EXPECT_TRUE(alt(L'g'));
  EXPECT_TRUE(alt(L'X'));
  EXPECT_FALSE(alt(L'b'));
  EXPECT_FALSE(alt(L'h'));
  EXPECT_FALSE(alt(L'a'));
  EXPECT_EQ(w.clicks, (std::vector<int>{1, 3}));

  MSG escape{go, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
  EXPECT_FALSE(PressCancelOnEscape(escape)); // no Cancel named: the key stays with the control
  // SetCancelButton names the button that Escape presses for this window.
  SetCancelButton(w.hwnd(), cancel);
  EXPECT_TRUE(PressCancelOnEscape(escape));
  EXPECT_EQ(w.clicks, (std::vector<int>{1, 3, 5}));

  // A window that is not the program's answers its own keys.
  HWND other = ::CreateWindowExW(0, L"BUTTON", L"&Go", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr,
                                 nullptr, nullptr, nullptr);
  MSG foreign{other, WM_SYSCHAR, L'g', 1u << 29, 0, {}};
  EXPECT_FALSE(PressMnemonic(foreign));
  ::DestroyWindow(other);
}

TEST(TextTest, RoundTripsNonAscii) {
  const std::string utf8 = "Ab \xC3\xA9\xE0\xB8\x81 \xF0\x9F\x93\x88"; // é, Thai ko kai, emoji
  std::wstring wide = Widen(utf8);
  EXPECT_EQ(wide[3], L'\u00E9');
  EXPECT_EQ(wide[4], L'\u0E01');
  // Narrow must restore exactly the bytes of the original.
  EXPECT_EQ(Narrow(wide), utf8);
  EXPECT_EQ(Widen(""), L"");
  EXPECT_EQ(Narrow(L""), "");
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  static constexpr const char* kApp = "MarketloomFoundationTest";
  // Deletes the whole application key after each test so no value carries over to the next run.
  void TearDown() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER,
                     L"Software\\VB and VBA Program Settings\\MarketloomFoundationTest");
  }
  RegistrySettingsStore store;
};

TEST_F(SettingsStoreTest, RoundTripsTextsAndGivesDefaultsForMissingKeys) {
  // A missing value gives the default, or an empty string when no default is passed.
  EXPECT_EQ(store.GetSetting(kApp, "Settings", "Symbol", "none"), "none");
  EXPECT_EQ(store.GetSetting(kApp, "Settings", "Symbol"), "");
  const std::string path = "C:\\MetaStock Data\\\xE0\xB8\x81\xE0\xB8\x82 \xC3\xA9t\xC3\xA9";
  store.SaveSetting(kApp, "Settings", "LastPath", path);
  // An empty value is stored as such, so the later read gives an empty string rather than the
  // default x.
  store.SaveSetting(kApp, "Settings", "Symbol", "");
  EXPECT_EQ(store.GetSetting(kApp, "Settings", "LastPath", "x"), path);
  EXPECT_EQ(store.GetSetting(kApp, "Settings", "Symbol", "x"), "");
  // Another section of the same application has no LastPath, so its default comes back.
  EXPECT_EQ(store.GetSetting(kApp, "Other", "LastPath", "d"), "d");

  const std::string longText(5000, 'z');
  // A value of 5000 characters must come back whole.
  store.SaveSetting(kApp, "Settings", "Long", longText);
  EXPECT_EQ(store.GetSetting(kApp, "Settings", "Long"), longText);

  // Where the values live, as other programs of the user see them.
  wchar_t buffer[300] = {};
  // RegGetValueW takes the buffer size in bytes, not in characters.
  DWORD size = sizeof(buffer);
  ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER,
                           L"Software\\VB and VBA Program Settings\\MarketloomFoundationTest\\"
                           L"Settings",
                           L"LastPath", RRF_RT_REG_SZ, nullptr, buffer, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(Narrow(buffer), path);
}

TEST(LocaleTest, AnswersNonEmptyTexts) {
  Win32Locale locale;
  EXPECT_FALSE(locale.DateSeparator().empty());
  EXPECT_FALSE(locale.ShortDatePattern().empty());
  EXPECT_FALSE(locale.DecimalSeparator().empty());
  EXPECT_FALSE(locale.GroupSeparator().empty());
  // The pattern holds the separator (the date texts rely on it).
  EXPECT_NE(locale.ShortDatePattern().find(locale.DateSeparator()), std::string::npos);
}

// The names and the era are those that the system's own date formatting prints for a date.
TEST(LocaleTest, NamesAndEraAreTheSystemsOwn) {
  Win32Locale locale;
  // Formats a date with the user's locale and a picture, giving the text the locale class must
  // match.
  auto printed = [](const SYSTEMTIME& date, const wchar_t* picture) {
    wchar_t buffer[100] = {};
    EXPECT_GT(::GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, picture, buffer, 100), 0);
    return Narrow(buffer);
  };
  SYSTEMTIME date = {};
  date.wYear = 2005;
  date.wDay = 6;
  for (WORD month = 1; month <= 12; ++month) {
    date.wMonth = month;
    EXPECT_EQ(locale.MonthName(month, false), printed(date, L"MMMM")) << month;
    EXPECT_EQ(locale.MonthName(month, true), printed(date, L"MMM")) << month;
  }
  date.wMonth = 11;
  for (WORD day = 6; day <= 12; ++day) { // 2005-11-06 is a Sunday
    date.wDay = day;
    // DayName counts from 0 for the Sunday, so day - 6 runs from 0 to 6.
    EXPECT_EQ(locale.DayName(day - 6, false), printed(date, L"dddd")) << day;
    EXPECT_EQ(locale.DayName(day - 6, true), printed(date, L"ddd")) << day;
  }
  // date still holds the loop's last day, in the same era as the date passed to EraName.
  EXPECT_EQ(locale.EraName(2005, 11, 7), printed(date, L"gg"));
  EXPECT_EQ(locale.EraName(1500, 1, 1), ""); // before the system's calendar
}

// Answers the first dialog (class "#32770") that the given thread opens, from a helper thread, so
// that the modal call under test returns. Gives up after ten seconds.
class DialogAnswerer {
 public:
  explicit DialogAnswerer(std::function<void(HWND)> answer)
      : thread_([this, answer, owner = ::GetCurrentThreadId()] {
          // 200 rounds of 50 ms make the ten seconds; stop_ ends the search early when the
          // answerer is destroyed first.
          for (int i = 0; i < 200 && !stop_; ++i) {
            HWND found = nullptr;
            ::EnumThreadWindows(
                owner,
                [](HWND w, LPARAM out) -> BOOL {
                  wchar_t cls[16] = {};
                  ::GetClassNameW(w, cls, 16);
                  // Only visible windows of the dialog class are taken; returning FALSE stops the
                  // enumeration, with the handle written through lParam.
                  if (std::wstring(cls) != L"#32770" || !::IsWindowVisible(w)) return TRUE;
                  *reinterpret_cast<HWND*>(out) = w;
                  return FALSE;
                },
                reinterpret_cast<LPARAM>(&found));
            if (found != nullptr) {
              ::Sleep(100); // let the dialog finish its start
              answer(found);
              answered_ = true;
              return;
            }
            ::Sleep(50);
          }
        }) {}
  // Destruction joins the thread, so a test's scope waits until the dialog has been answered or
  // the search has given up.
  ~DialogAnswerer() {
    stop_ = true;
    thread_.join();
  }
  bool Answered() const { return answered_; }

 private:
  // Both flags are written on the helper thread and read on the test thread, hence the atomics.
  std::atomic<bool> stop_{false};
  std::atomic<bool> answered_{false};
  std::thread thread_;
};

TEST(Win32DialogsTest, MessageBoxGivesTheButtonPressed) {
  Win32Dialogs dialogs;
  int answer = 0;
  {
    // Posting IDCANCEL closes the box as if Cancel were pressed; the answer is checked after the
    // scope, once the thread has finished.
    DialogAnswerer cancel([](HWND box) { ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0); });
    answer = dialogs.ShowMessage("Sure?", mb::kOkCancel | mb::kQuestion, "Caf\xC3\xA9");
    EXPECT_TRUE(cancel.Answered());
  }
  EXPECT_EQ(answer, mb::kCancel);
}

// A plain top-level window of the thread that counts the mouse clicks it receives.
struct ClickCounter {
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Every left button press on any window of this class adds to the one shared counter.
    if (msg == WM_LBUTTONDOWN) ++clicks;
    return ::DefWindowProcW(w, msg, wp, lp);
  }
  ClickCounter(int x, int y) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MlClickCounter";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&wc);
    wnd = ::CreateWindowExW(0, L"MlClickCounter", L"counter", WS_POPUP | WS_VISIBLE | WS_BORDER, x,
                            y, 120, 80, nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~ClickCounter() { ::DestroyWindow(wnd); }
  HWND wnd = nullptr;
  static inline std::atomic<int> clicks{0};
};

// A left click of the real mouse at the middle of wnd; false when another program's window
// covers that point (tests run side by side on one screen), so that the click cannot tell.
bool ClickWithTheMouse(HWND wnd) {
  RECT r{};
  ::GetWindowRect(wnd, &r);
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // WindowFromPoint confirms that the middle point belongs to wnd before the click is sent.
  if (::WindowFromPoint(middle) != wnd) return false;
  ::SetCursorPos(middle.x, middle.y);
  INPUT in[2] = {};
  // A press and a release are sent together as one click; the sleep after SendInput gives the
  // target time to receive them.
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(2, in, sizeof(INPUT));
  ::Sleep(300);
  return true;
}

// Clicks with the real mouse: on a desktop of its own.
TEST(Win32DialogsInFrontTest, TaskModalBoxKeepsEveryWindowOfTheProgramFromInput) {
  Win32Dialogs dialogs;
  // The owner sits far from the other window so a click on the other cannot land on the owner.
  ClickCounter owner(600, 500);
  ClickCounter other(10, 10); // another of the program's windows, as the navigation panel
  ::SetForegroundWindow(owner.wnd);
  ::SetActiveWindow(owner.wnd);
  // In the first round only the owner is disabled and a click on the other window arrives; with
  // the task-modal flag the other window is disabled too and the click is lost.
  for (bool taskModal : {false, true}) {
    SCOPED_TRACE(taskModal);
    ClickCounter::clicks = 0;
    std::atomic<bool> ownerEnabled{true}, otherEnabled{true}, clicked{false};
    {
      // The states are read while the box is up, on the helper thread, and kept in atomics for the
      // test thread to check after the box closes.
      DialogAnswerer ok([&](HWND box) {
        ownerEnabled = ::IsWindowEnabled(owner.wnd) != FALSE;
        otherEnabled = ::IsWindowEnabled(other.wnd) != FALSE;
        clicked = ClickWithTheMouse(other.wnd);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      });
      dialogs.ShowMessage("Not taken.", mb::kOkOnly | (taskModal ? mb::kTaskModal : 0u));
      EXPECT_TRUE(ok.Answered());
    }
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(otherEnabled, !taskModal);
    // The click count is checked only when the click could really be made.
    if (clicked) {
      EXPECT_EQ(ClickCounter::clicks, taskModal ? 0 : 1);
    }
    // Afterwards every window takes input again.
    EXPECT_TRUE(::IsWindowEnabled(owner.wnd));
    EXPECT_TRUE(::IsWindowEnabled(other.wnd));
  }
}

TEST(Win32DialogsTest, FolderBrowserGivesThePathWithoutTrailingBackslashOrEmptyOnCancel) {
  Win32Dialogs dialogs;
  {
    DialogAnswerer cancel([](HWND dlg) { ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0); });
    // Cancelling the folder dialog gives an empty string.
    EXPECT_EQ(dialogs.BrowseForFolder(nullptr, "Select MetaStock data folder"), "");
  }
  struct Case {
    const wchar_t* select;
    const char* expected;
  };
  // A drive root comes back as "c:" without its backslash, and a folder without a trailing one;
  // the result is lowered first because the case of the returned path may vary.
  for (const Case& c : {Case{L"C:\\", "c:"}, Case{L"C:\\windows", "c:\\windows"}}) {
    DialogAnswerer choose([&c](HWND dlg) {
      ::SendMessageW(dlg, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(c.select));
      ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    std::string got = dialogs.BrowseForFolder(nullptr, "Pick");
    for (char& ch : got) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(choose.Answered());
  }
}

TEST(ScreenTest, TwipsPerPixelFollowTheScreenResolution) {
  DeviceContext dc = DeviceContext::ForWindow(nullptr);
  const int dpi = ::GetDeviceCaps(dc.get(), LOGPIXELSX);
  // 1440 twips per inch divided by dots per inch, in integers: at 96 dpi that is 15.
  EXPECT_EQ(TwipsPerPixelX(), 1440 / dpi);
  EXPECT_EQ(TwipsPerPixelY(), 1440 / ::GetDeviceCaps(dc.get(), LOGPIXELSY));
  EXPECT_GT(ScreenHeightTwips(), 0);
}

// The font the system made must carry every part of the FontSpec to its own field, with the Swiss
// family, the default character set and the default precisions every window font has.
TEST(FontsTest, MakeFontCarriesEveryPartOfTheSpec) {
  // Each spec sets different fields, and the fields it leaves out keep their defaults, which the
  // checks compare as well.
  const FontSpec specs[] = {
      {.face = L"Tahoma", .height = -11, .pitch = VARIABLE_PITCH},
      {.face = L"Arial", .height = -12, .weight = FW_BOLD, .quality = DEFAULT_QUALITY},
      {.face = L"Impact",
       .height = 48,
       .weight = FW_BOLD,
       .italic = true,
       .quality = ANTIALIASED_QUALITY,
       .pitch = VARIABLE_PITCH},
      {.face = L"Tahoma", .height = -9, .escapement = 900},
  };
  for (const FontSpec& spec : specs) {
    SCOPED_TRACE(Narrow(spec.face));
    Font font = MakeFont(spec);
    ASSERT_TRUE(font);
    LOGFONTW lf{};
    ASSERT_EQ(::GetObjectW(font.get(), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(std::wstring(lf.lfFaceName), std::wstring(spec.face));
    EXPECT_EQ(lf.lfHeight, spec.height);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfEscapement, spec.escapement);
    // The escapement is copied into the orientation as well.
    EXPECT_EQ(lf.lfOrientation, spec.escapement);
    EXPECT_EQ(lf.lfWeight, spec.weight);
    EXPECT_EQ(lf.lfItalic != 0, spec.italic);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfOutPrecision, OUT_DEFAULT_PRECIS);
    EXPECT_EQ(lf.lfClipPrecision, CLIP_DEFAULT_PRECIS);
    EXPECT_EQ(lf.lfQuality, spec.quality);
    // FF_SWISS is or-ed onto whatever pitch was requested.
    EXPECT_EQ(lf.lfPitchAndFamily, spec.pitch | FF_SWISS);
  }
}

} // namespace
} // namespace ml::win
