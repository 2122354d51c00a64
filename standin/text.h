#pragma once
// Text helpers of the stand-in: UTF-8 and UTF-16 conversions and blank trimming.
#include <string>
#include <string_view>

namespace standin {

// UTF-8 to UTF-16 and back; invalid sequences become U+FFFD.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The text without leading and trailing blanks and tabs.
std::wstring Trim(std::wstring_view text);

// Upper-case copy (ASCII letters only, which is what symbols hold).
std::wstring UpperAscii(std::wstring_view text);

// The folder text with exactly one trailing backslash (an empty text stays empty).
std::wstring WithBackslash(std::wstring_view folder);

} // namespace standin
