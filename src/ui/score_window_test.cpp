#include "ui/score_window.h"

#include <gtest/gtest.h>

#include "results/score_url.h"
#include "ui/results_window_test_support.h"

namespace ml {
namespace {

class ScoreTest : public test::ResultsTest {
 protected:
  frmScore& Open() {
    program.Book.Equity = 1234567.0f;
    frmScore& s = program.forms.Get<frmScore>();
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
  EXPECT_EQ(urls[0], std::string(kDefaultScoreServer) +
                         "/quelt/postscore.php?username=Somchai%20%26%20co%3D1&score=1234567"
                         "&quelt=yes&symbol=PTT&startdate=20050103&enddate=20050110");
  EXPECT_EQ(urls[1], urls[0]);

  tp.settings.SaveSetting("Marketloom", "Settings", kScoreServerKey, "http://10.0.0.5:8080");
  failSend = true; // a failure is passed over silently
  s.btnSend_Click();
  ASSERT_EQ(urls.size(), 3u);
  EXPECT_EQ(urls[2].rfind("http://10.0.0.5:8080/quelt/postscore.php?", 0), 0u);
  EXPECT_TRUE(tp.dialogs.boxes.empty());

  s.Image5_Click();
  EXPECT_EQ(program.forms.IfLoaded<frmScore>(), nullptr);
}

TEST(WinInetGetTest, UnreachableServerIsAnError) {
  // Port 9 on the local machine: nothing listens there, so the request fails at once.
  EXPECT_THROW(WinInetGet("http://127.0.0.1:9/quelt/postscore.php?username="), RuntimeError);
}

} // namespace
} // namespace ml
