/*
 * Tests the score window with Inet1 replaced by a fake that records each URL and can throw on
 * request. The tests check the score text, the gate on the replay dates, percent-encoding, the
 * server setting, silent failure and closing. They also compare the skin and the close picture
 * pixel by pixel with their resources. A last test checks that WinInetGet throws for a local port
 * where nothing listens.
 */
#include "ui/score_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "results/score_url.h"
#include "ui/results_window_test_support.h"
#include "ui/skin_ids.h"

namespace ml {
namespace {

class ScoreTest : public test::ResultsTest {
 protected:
  frmScore& Open() {
    // Set before Get, because Form_Load reads it when the form loads.
    program.Book.Equity = 1234567.0f;
    frmScore& s = program.forms.Get<frmScore>();
    // The URL is recorded before any failure, so failed sends are counted in urls too.
    s.Inet1 = [this](const std::string& url) -> std::string {
      urls.push_back(url);
      if (failSend) throw RuntimeError(35754, "The score server cannot be reached.");
      return "OK";
    };
    return s;
  }
  std::vector<std::string> urls;
  bool failSend = false;
};

TEST_F(ScoreTest, SendsTheScoreOnlyOnceBothDatesAreSet) {
  frmScore& s = Open();
  EXPECT_EQ(s.txtScore.Text(), "1234567");
  EXPECT_FALSE(s.Visible());
  ::SendMessageW(s.btnSend.hwnd(), BM_CLICK, 0, 0);
  program.Replay.StartDateText = "20050103";
  s.btnSend_Click();
  EXPECT_TRUE(urls.empty());

  program.Replay.CurrentDateText = "20050110";
  program.Replay.Symbol = "PTT";
  s.txtName.SetText("Somchai & co=1");
  s.btnSend_Click();
  s.btnSend_Click(); // each press sends again
  ASSERT_EQ(urls.size(), 2u);
  // The space, & and = in the name become %20, %26 and %3D; score, symbol and both dates follow in
  // a fixed order.
  EXPECT_EQ(urls[0], std::string(kDefaultScoreServer) +
                         "/quelt/postscore.php?username=Somchai%20%26%20co%3D1&score=1234567"
                         "&quelt=yes&symbol=PTT&startdate=20050103&enddate=20050110");
  EXPECT_EQ(urls[1], urls[0]);

  // Written under the app and section the window reads, so the next press uses the new base.
  tp.settings.SaveSetting("Marketloom", "Settings", kScoreServerKey, "http://10.0.0.5:8080");
  failSend = true; // a failure is passed over silently
  s.btnSend_Click();
  ASSERT_EQ(urls.size(), 3u);
  EXPECT_EQ(urls[2].rfind("http://10.0.0.5:8080/quelt/postscore.php?", 0), 0u);
  // A failed send shows no message box.
  EXPECT_TRUE(tp.dialogs.boxes.empty());

  s.Image5_Click();
  EXPECT_EQ(program.forms.IfLoaded<frmScore>(), nullptr);
}

// The text of the tooltip that owner's tooltip window shows for control.
std::string TooltipText(HWND owner, HWND control) {
  // Walks this thread's windows for the tooltip window owned by owner, stops at the first match,
  // then asks it for the text of the tool keyed by the control's handle; 128 is the buffer's size
  // in characters.
  struct Search {
    HWND owner, found;
  } search{owner, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t name[64] = {};
        ::GetClassNameW(w, name, 64);
        if (std::wstring(name) == TOOLTIPS_CLASSW && ::GetWindow(w, GW_OWNER) == s->owner) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  // A marker text, so a failing comparison shows what went wrong.
  if (search.found == nullptr) return "<no tooltip window>";
  wchar_t text[128] = {};
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = owner;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = text;
  ::SendMessageW(search.found, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
  return Narrow(text);
}

TEST_F(ScoreTest, SkinAndTheClosePicture) {
  frmScore& s = Open();
  RECT client{};
  ::GetClientRect(s.hwnd(), &client);
  EXPECT_EQ(client.right, 666);
  EXPECT_EQ(client.bottom, 605);
  EXPECT_EQ(::GetWindowLongW(s.hwnd(), GWL_STYLE) & WS_CAPTION, 0);
  // The skin is the window's ground, pixel for pixel: the list's panel, the score's panel, the
  // ground between them.
  for (const POINT at : {POINT{200, 300}, POINT{520, 175}, POINT{410, 560}}) {
    const test::ResourcePixel skin = test::BitmapResourcePixel(IDB_SCORE_SKIN, at.x, at.y);
    EXPECT_EQ(skin.size.cx, 666);
    EXPECT_EQ(skin.size.cy, 605);
    EXPECT_EQ(test::GroundPixel(s.hwnd(), at.x, at.y), skin.colour) << at.x << "," << at.y;
  }

  // Image5: the 76 x 13 close picture at the top right, with its tooltip, no push button.
  EXPECT_EQ(::GetWindowLongW(s.Image5.hwnd(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  RECT close{};
  ::GetWindowRect(s.Image5.hwnd(), &close);
  ::MapWindowPoints(nullptr, s.hwnd(), reinterpret_cast<POINT*>(&close), 2);
  EXPECT_EQ(close.right - close.left, 76);
  EXPECT_EQ(close.bottom - close.top, 13);
  // "Top right" in numbers: the left edge past half the width, the top within the top tenth.
  EXPECT_GT(close.left, 666 / 2);
  EXPECT_LT(close.top, 605 / 10);
  const test::ResourcePixel picture = test::BitmapResourcePixel(IDB_SCORE_CLOSE, 6, 6);
  EXPECT_EQ(picture.size.cx, 76);
  EXPECT_EQ(picture.size.cy, 13);
  // 76 * 13 / 4 = 247 of 988 pixels must match the colour sampled at (6, 6) of the picture, which
  // the panel fill would not give.
  EXPECT_GT(test::PixelsOfColour(s.Image5.hwnd(), picture.colour), 76 * 13 / 4);
  EXPECT_EQ(TooltipText(s.hwnd(), s.Image5.hwnd()), "Close Program");
  ::SendMessageW(s.Image5.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(program.forms.IfLoaded<frmScore>(), nullptr);
}

TEST(WinInetGetTest, UnreachableServerIsAnError) {
  // Port 9 on the local machine: nothing listens there, so the request fails at once.
  EXPECT_THROW(WinInetGet("http://127.0.0.1:9/quelt/postscore.php?username="), RuntimeError);
}

} // namespace
} // namespace ml
