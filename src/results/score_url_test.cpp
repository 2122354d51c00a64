/*
 * Checks three things: ScoreUrl's fixed path and key order, that encoded values cannot add keys or
 * alter the path, and that ShouldSendScore needs both dates non-empty.
 */
#include "results/score_url.h"

#include <gtest/gtest.h>

namespace ml {
namespace {

TEST(ScoreUrlTest, FixedPathAndKeysInOrder) {
  EXPECT_EQ(ScoreUrl("http://scores.example.org", "ann", "1000500", "PTT", "20050103", "20051230"),
            "http://scores.example.org/quelt/postscore.php?username=ann&score=1000500&quelt=yes"
            "&symbol=PTT&startdate=20050103&enddate=20051230");
  // The base's trailing slash is dropped, and empty values still keep their keys.
  EXPECT_EQ(ScoreUrl("http://h:8080/", "", "0", "", "1", "2"),
            "http://h:8080/quelt/postscore.php?username=&score=0&quelt=yes&symbol=&startdate=1"
            "&enddate=2");
}

TEST(ScoreUrlTest, ValuesCannotAddKeysOrChangeThePath) {
  const std::string url =
      ScoreUrl("http://s", "a&score=9=x y/#?", "1E+07", "SET50\u0e01", "20050103", "20051230");
  // The one non-ASCII character becomes its three UTF-8 bytes as %XX, and "+" becomes %2B.
  EXPECT_EQ(url,
            "http://s/quelt/postscore.php?username=a%26score%3D9%3Dx%20y%2F%23%3F&score=1E%2B07"
            "&quelt=yes&symbol=SET50%E0%B8%81&startdate=20050103&enddate=20051230");
  EXPECT_EQ(UrlEncode("Az09-._~"), "Az09-._~");
}

TEST(ScoreUrlTest, SentOnlyWithBothDates) {
  EXPECT_TRUE(ShouldSendScore("20050103", "20050104"));
  EXPECT_FALSE(ShouldSendScore("", "20050104"));
  EXPECT_FALSE(ShouldSendScore("20050103", ""));
  EXPECT_FALSE(ShouldSendScore("", ""));
}

} // namespace
} // namespace ml
