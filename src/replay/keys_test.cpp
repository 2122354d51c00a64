/*
 * Checks that ParseKeys reads the strokes the automation types, that notation it cannot read ends
 * in error 5, and that EscapeKeys output parses back to the literal characters. Ch and Key build
 * the expected strokes, with every modifier off unless given.
 */
#include "replay/keys.h"

#include <gtest/gtest.h>

#include "common/runtime_error.h"

namespace ml {
namespace {

KeyStroke Ch(char32_t c, bool shift = false, bool ctrl = false, bool alt = false) {
  KeyStroke s;
  s.ch = c;
  s.shift = shift;
  s.ctrl = ctrl;
  s.alt = alt;
  return s;
}

KeyStroke Key(NamedKey k, bool shift = false, bool ctrl = false, bool alt = false) {
  KeyStroke s = Ch(0, shift, ctrl, alt);
  s.key = k;
  return s;
}

TEST(KeysTest, TheAutomationsKeystrokesParse) {
  struct Case {
    const char* keys;
    std::vector<KeyStroke> strokes;
  };
  // The UTF-8 bytes C3 A9 decode to the single character U+00E9. An empty string gives no strokes.
  const Case cases[] = {
      {"%Fe", {Ch('F', false, false, true), Ch('e')}},
      {"%FO", {Ch('F', false, false, true), Ch('O')}},
      {"%VR", {Ch('V', false, false, true), Ch('R')}},
      {"^{TAB}", {Key(NamedKey::kTab, false, true)}},
      {"{SPACE}{ENTER}{END}{TAB}",
       {Key(NamedKey::kSpace), Key(NamedKey::kEnter), Key(NamedKey::kEnd), Key(NamedKey::kTab)}},
      {"{space 3}~",
       {Key(NamedKey::kSpace), Key(NamedKey::kSpace), Key(NamedKey::kSpace),
        Key(NamedKey::kEnter)}},
      {"+(ab)c", {Ch('a', true), Ch('b', true), Ch('c')}},
      {"{+}{%}{{}{}}{(}", {Ch('+'), Ch('%'), Ch('{'), Ch('}'), Ch('(')}},
      {"{F4}", {Key(static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + 3))}},
      {"C:\\\xc3\xa9", {Ch('C'), Ch(':'), Ch('\\'), Ch(U'\u00e9')}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseKeys(c.keys), c.strokes) << c.keys;
  }
}

TEST(KeysTest, NotationItCannotReadIsErrorFive) {
  // "{}" has an empty body, "}" is a bare closing brace, "%" and "^+" are modifiers with no key,
  // and "(ab" and "ab)" have unbalanced parentheses.
  for (const char* bad : {"{ENTER", "{NOSUCHKEY}", "%", "(ab", "ab)", "}", "{}", "^+"}) {
    try {
      ParseKeys(bad);
      ADD_FAILURE() << bad;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 5) << bad;
    }
  }
}

TEST(KeysTest, EscapedOutsideTextTypesLiterally) {
  const std::string folder = "C:\\Data (old)\\{x}+[1]^%~\\";
  const std::string escaped = EscapeKeys(folder);
  EXPECT_EQ(EscapeKeys("C:\\Data (old)\\"), "C:\\Data {(}old{)}\\");
  std::vector<KeyStroke> literal;
  // The expected strokes are built byte by byte, which matches since the folder is all ASCII.
  for (char c : folder) literal.push_back(Ch(static_cast<unsigned char>(c)));
  EXPECT_EQ(ParseKeys(escaped), literal);
  EXPECT_EQ(EscapeKeys("SET50"), "SET50");
}

} // namespace
} // namespace ml
