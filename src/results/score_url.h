#pragma once
// The score service's request: the URL of the GET that sends a score, and when it is sent.
#include <string>
#include <string_view>

namespace ml {

// Settings key of the score server's base address (plain HTTP), and its default.
inline constexpr const char* kScoreServerKey = "ScoreServer";
inline constexpr const char* kDefaultScoreServer = "http://scores.example.org";

// A query value percent-encoded (RFC 3986): letters, digits and "-._~" stand as they are, every
// other byte of the UTF-8 text is written as %XX.
std::string UrlEncode(std::string_view value);

// base (without a trailing slash; one is dropped) + "/quelt/postscore.php?username=...&score=...
// &quelt=yes&symbol=...&startdate=...&enddate=..." with every value encoded.
std::string ScoreUrl(std::string_view base, std::string_view name, std::string_view score,
                     std::string_view symbol, std::string_view startDate, std::string_view endDate);

// A score is sent only when both dates of the replay are set.
inline bool ShouldSendScore(std::string_view startDate, std::string_view endDate) {
  return !startDate.empty() && !endDate.empty();
}

} // namespace ml
