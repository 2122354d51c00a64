/*
 * Copying wide-text helpers: trimming blanks and tabs, upper-casing ASCII letters only, and folder
 * text ending in one backslash.
 */
#include "text.h"

namespace standin {

std::wstring Trim(std::wstring_view text) {
  const wchar_t* blanks = L" \t";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::wstring_view::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  // An empty or all-blank text returns empty before last is looked up.
  return std::wstring(text.substr(first, last - first + 1));
}

std::wstring UpperAscii(std::wstring_view text) {
  std::wstring out(text);
  for (auto& c : out) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return out;
}

std::wstring WithBackslash(std::wstring_view folder) {
  std::wstring out(folder);
  while (out.size() > 1 && (out.back() == L'\\' || out.back() == L'/')) out.pop_back();
  if (!out.empty() && out.back() != L'\\') out += L'\\';
  return out;
}

} // namespace standin
