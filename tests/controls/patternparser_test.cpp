/*
 * Checks how ParsePattern splits a pattern into plain-text and tag elements, over a table that
 * includes empty input, unclosed brackets, stray brackets and nested brackets. The expected
 * strings show three rules. Every tag is preceded by a text element, which may be empty. Latin
 * letters in tags are folded to lower case. Brackets without a match stay in the text.
 */
#include "controls/patternparser.h"

#include <gtest/gtest.h>

namespace kelpo {
namespace {

// Elements joined for comparison: tags as they are, plain text in braces.
std::string flat(const std::vector<PatternElement>& elements) {
  std::string out;
  // A tag's text is appended bare and a text element's text in braces, so an empty text element
  // still shows as "{}" and is compared.
  for (const auto& e : elements) out += e.Tag ? e.Text.toStdString() : "{" + e.Text.toStdString() + "}";
  return out;
}

TEST(PatternParser, SplitsTextAndTagsAndEndsForAnyInput) {
  struct Case {
    const char* pattern;
    const char* elements;
  } cases[] = {
      {"", ""},
      {"БД: [:db][b][:fn][/b]", "{БД: }[:db]{}[b]{}[:fn]{}[/b]"},
      {"[B]Жирный[/B] хвост", "{}[b]{Жирный}[/b]{ хвост}"},
      {"[:Count]", "{}[:count]"},
      {"[:ИМЯ]", "{}[:ИМЯ]"},  // only Latin letters fold
      {"[", "{[}"},
      {"abc[", "{abc[}"},
      {"a[b]c[unclosed", "{a}[b]{c[unclosed}"},
      {"]]", "{]]}"},
      {"a]b[c]d", "{a]b}[c]{d}"},
      {"[b]]x", "{}[b]{]x}"},
      {"[]", "{}[]"},
      {"[[b]", "{}[[b]"},
      {"[][]", "{}[]{}[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(flat(ParsePattern(QString::fromUtf8(c.pattern))), c.elements);
  }
}

}  // namespace
}  // namespace kelpo
