#pragma once
// Text conversions between the program's UTF-8 texts and the UTF-16 texts of the Win32 API
// (Windows tree only: implemented in win32/utf16.cpp).
#include <string>
#include <string_view>

namespace ml {

// UTF-8 to UTF-16; invalid byte sequences become U+FFFD.
std::wstring Widen(std::string_view utf8);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);

} // namespace ml
