#pragma once
// The keystroke notation in which the replay types into the charting application: "%" holds Alt,
// "^" Ctrl and "+" Shift for the next key or for a group in parentheses; a key name in braces
// ("{ENTER}", "{TAB}", "{SPACE}", "{END}"), optionally with a repeat count ("{TAB 3}"); "{+}",
// "{%}", "{(}", "{{}", "{}}" ... type those characters; "~" is Enter; any other character is
// typed as itself.
#include <string>
#include <string_view>
#include <vector>

namespace ml {

enum class NamedKey {
  kNone, // a character key
  kEnter,
  kTab,
  kSpace,
  kEnd,
  kHome,
  kEscape,
  kBackspace,
  kDelete,
  kInsert,
  kUp,
  kDown,
  kLeft,
  kRight,
  kPageUp,
  kPageDown,
  kF1, // kF1 + n - 1 for F1 to F12
  kF12 = kF1 + 11,
};

// One key pressed and released with the modifiers held around it.
struct KeyStroke {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  NamedKey key = NamedKey::kNone;
  char32_t ch = 0; // the character, when key is kNone

  bool operator==(const KeyStroke&) const = default;
};

// The strokes of keys (UTF-8), in order. A notation it cannot read (an unknown or unclosed
// brace, an unbalanced parenthesis, a modifier with no key after it): RuntimeError 5.
std::vector<KeyStroke> ParseKeys(std::string_view keys);

// text written in the notation so that it types literally: each of + ^ % ~ ( ) { } [ ] in
// braces ("C:\Data (old)\" gives "C:\Data {(}old{)}\").
std::string EscapeKeys(std::string_view text);

} // namespace ml
