/*
 * Builds the GET URL that sends a score. UrlEncode percent-encodes each query value byte by byte.
 * ScoreUrl trims the base, adds the fixed path, then appends the six keys in a fixed order, each
 * value encoded.
 */
#include "results/score_url.h"

namespace ml {

std::string UrlEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High nibble then low nibble, so byte 0xE0 becomes "%E0" and a space (0x20) becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string ScoreUrl(std::string_view base, std::string_view name, std::string_view score,
                     std::string_view symbol, std::string_view startDate,
                     std::string_view endDate) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  std::string url(base);
  url += "/quelt/postscore.php?";
  url += "username=" + UrlEncode(name);
  url += "&score=" + UrlEncode(score);
  url += "&quelt=yes";
  url += "&symbol=" + UrlEncode(symbol);
  url += "&startdate=" + UrlEncode(startDate);
  url += "&enddate=" + UrlEncode(endDate);
  return url;
}

} // namespace ml
