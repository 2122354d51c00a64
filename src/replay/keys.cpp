/*
 * Turns the keystroke notation into a list of KeyStroke, and escapes plain text into that
 * notation. Parse walks the string once with a shared index. A modifier sets flags for the next
 * key or parenthesised group, ParseBrace reads a brace group, and NextChar decodes UTF-8 for plain
 * characters. Input the notation cannot read throws through err::ThrowInvalidProcedureCall.
 */
#include "replay/keys.h"

#include <cctype>
#include <cstdlib>

#include "common/runtime_error.h"

namespace ml {
namespace {

struct Named {
  std::string_view name;
  NamedKey key;
};

// Several names may give one key (ESC and ESCAPE; BS, BKSP and BACKSPACE). Names are matched after
// upper-casing, so "{space}" equals "{SPACE}".
constexpr Named kNames[] = {
    {"ENTER", NamedKey::kEnter},   {"TAB", NamedKey::kTab},
    {"SPACE", NamedKey::kSpace},   {"END", NamedKey::kEnd},
    {"HOME", NamedKey::kHome},     {"ESC", NamedKey::kEscape},
    {"ESCAPE", NamedKey::kEscape}, {"BACKSPACE", NamedKey::kBackspace},
    {"BS", NamedKey::kBackspace},  {"BKSP", NamedKey::kBackspace},
    {"DELETE", NamedKey::kDelete}, {"DEL", NamedKey::kDelete},
    {"INSERT", NamedKey::kInsert}, {"INS", NamedKey::kInsert},
    {"UP", NamedKey::kUp},         {"DOWN", NamedKey::kDown},
    {"LEFT", NamedKey::kLeft},     {"RIGHT", NamedKey::kRight},
    {"PGUP", NamedKey::kPageUp},   {"PGDN", NamedKey::kPageDown},
};

std::string Upper(std::string_view s) {
  std::string out(s);
  // Cast to unsigned char, since toupper is undefined for negative values other than EOF.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Decodes the UTF-8 character at keys[i], advancing i; a cut sequence gives its first byte.
char32_t NextChar(std::string_view keys, size_t& i) {
  const auto b = static_cast<unsigned char>(keys[i++]);
  // The lead byte gives the number of continuation bytes. For é (C3 A9): extra is 1, the mask 0x3F
  // >> 1 keeps 0xC3 & 0x1F = 3, and (3 << 6) | 0x29 = 0xE9.
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // The index is already past the lead byte, so the bytes left after a cut sequence are then read
  // as characters of their own.
  if (i + extra > keys.size()) return b;
  char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 0; k < extra; ++k) c = (c << 6) | (static_cast<unsigned char>(keys[i++]) & 0x3F);
  return c;
}

// A brace group starting at keys[i] == '{': fills the stroke and the repeat count.
void ParseBrace(std::string_view keys, size_t& i, KeyStroke& stroke, int& repeat) {
  // "{}}" names the closing brace itself.
  size_t close = i + 1 < keys.size() && keys[i + 1] == '}'
                     ? (i + 2 < keys.size() && keys[i + 2] == '}' ? i + 2 : std::string_view::npos)
                     : keys.find('}', i + 1);
  if (close == std::string_view::npos) err::ThrowInvalidProcedureCall();
  std::string_view body = keys.substr(i + 1, close - i - 1);
  i = close + 1;
  repeat = 1;
  // blank > 0 keeps "{ }" a space character rather than a count. "{TAB 3}" splits at position 3
  // into body "TAB" and count "3".
  if (size_t blank = body.rfind(' '); blank != std::string_view::npos && blank > 0) {
    std::string_view count = body.substr(blank + 1);
    // One to four digits, so at most 9999 repeats, and atoi cannot overflow.
    if (count.empty() || count.size() > 4) err::ThrowInvalidProcedureCall();
    for (char c : count) {
      if (!std::isdigit(static_cast<unsigned char>(c))) err::ThrowInvalidProcedureCall();
    }
    repeat = std::atoi(std::string(count).c_str());
    body = body.substr(0, blank);
  }
  if (body.empty()) err::ThrowInvalidProcedureCall();
  size_t at = 0;
  char32_t first = NextChar(body, at);
  // A single character, multibyte included, is typed as itself; "{}}" arrives here with body "}".
  if (at == body.size()) { // one character: typed as itself
    stroke.ch = first;
    return;
  }
  const std::string name = Upper(body);
  for (const Named& n : kNames) {
    if (n.name == name) {
      stroke.key = n.key;
      return;
    }
  }
  if (name.size() >= 2 && name[0] == 'F') {
    const int f = std::atoi(name.c_str() + 1);
    // The name must equal "F" plus the number read back, so "F04" and "F1X" are rejected although
    // atoi reads 4 and 1.
    if (f >= 1 && f <= 12 && name == "F" + std::to_string(f)) {
      stroke.key = static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + f - 1);
      return;
    }
  }
  err::ThrowInvalidProcedureCall();
}

// held is the modifier set of an enclosing group; after each key or group, mods fall back to it. A
// '(' recurses, and the inner call consumes up to its ')'.
void Parse(std::string_view keys, size_t& i, bool inGroup, KeyStroke held,
           std::vector<KeyStroke>& out) {
  KeyStroke mods = held;
  bool pending = false; // a modifier waits for its key
  while (i < keys.size()) {
    const char c = keys[i];
    if (c == '+' || c == '^' || c == '%') {
      (c == '+' ? mods.shift : c == '^' ? mods.ctrl : mods.alt) = true;
      pending = true;
      ++i;
      continue;
    }
    if (c == '(') {
      ++i;
      Parse(keys, i, true, mods, out);
      // "+(ab)c" shifts a and b only: c is back to the held set.
      mods = held;
      pending = false;
      continue;
    }
    if (c == ')') {
      // A ')' outside a group or right after a modifier is an error.
      if (!inGroup || pending) err::ThrowInvalidProcedureCall();
      ++i;
      return;
    }
    KeyStroke stroke = mods;
    int repeat = 1;
    if (c == '{') {
      ParseBrace(keys, i, stroke, repeat);
    } else if (c == '}') {
      // A bare closing brace must be written "{}}".
      err::ThrowInvalidProcedureCall();
    } else if (c == '~') {
      stroke.key = NamedKey::kEnter;
      ++i;
    } else {
      stroke.ch = NextChar(keys, i);
    }
    for (int k = 0; k < repeat; ++k) out.push_back(stroke);
    mods = held;
    pending = false;
  }
  // The end of the input inside a group, or after a modifier with no key ("%", "^+"), is an error.
  if (inGroup || pending) err::ThrowInvalidProcedureCall();
}

} // namespace

std::vector<KeyStroke> ParseKeys(std::string_view keys) {
  std::vector<KeyStroke> out;
  size_t i = 0;
  Parse(keys, i, false, KeyStroke{}, out);
  return out;
}

// Works byte by byte: UTF-8 bytes of 0x80 and above pass unchanged, since none of them is an
// escaped character. The brackets are escaped too, and "{[}" still parses to '['.
std::string EscapeKeys(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '+':
      case '^':
      case '%':
      case '~':
      case '(':
      case ')':
      case '{':
      case '}':
      case '[':
      case ']':
        out += '{';
        out += c;
        out += '}';
        break;
      default:
        out += c;
    }
  }
  return out;
}

} // namespace ml
