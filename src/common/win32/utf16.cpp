/*
 * Converts text between UTF-8 and UTF-16 with the Win32 code-page functions, each in two calls:
 * one to size the output and one to fill a string of exactly that size.
 */
#include "common/utf16.h"

#include <windows.h>

#include <climits>

namespace ml {

std::wstring Widen(std::string_view utf8) {
  // Empty input, or input longer than the API's int length, gives an empty string, as does a
  // failed size query below.
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int len = static_cast<int>(utf8.size());
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), len, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), len, out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX) return {};
  const int len = static_cast<int>(utf16.size());
  int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), len, out.data(), n, nullptr, nullptr);
  return out;
}

} // namespace ml
