#pragma once
// Text helpers of the stand-in: blank trimming, case and folder texts; the program's UTF-8 and
// UTF-16 conversions.
#include <string>
#include <string_view>

#include "common/utf16.h"

namespace standin {

using ml::Narrow;
using ml::Widen;

// The text without leading and trailing blanks and tabs.
std::wstring Trim(std::wstring_view text);

// Upper-case copy (ASCII letters only, which is what symbols hold).
std::wstring UpperAscii(std::wstring_view text);

// The folder text with exactly one trailing backslash (an empty text stays empty).
std::wstring WithBackslash(std::wstring_view folder);

} // namespace standin
