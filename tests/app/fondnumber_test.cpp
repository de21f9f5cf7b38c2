/*
 * Tests FondNumberText. Ordinary fonds keep their number and letter. Personal ones (nonzero
 * userIm) get a P- prefix and a Roman numeral, and a Latin or Cyrillic P letter is dropped. A
 * number with no numeral shows an error box.
 */
#include <gtest/gtest.h>

#include "app/fondnumbertext.h"
#include "support/scripteddialogs.h"

namespace kelpo {
namespace {

struct FondCase {
  int number;
  const char* letter;
  int userIm;
  const char* expected;
};

TEST(FondNumberText, WritesOrdinaryAndPersonalFonds) {
  const FondCase cases[] = {
      {12, "а", 0, "12а"},
      {12, "", 0, "12"},
      {4, "", 1, "P-IV"},
      {4, "P", 1, "P-IV"},   // Latin letter P: the prefix says it already
      {4, "p", 1, "P-IV"},
      {4, "Р", 1, "P-IV"},   // Cyrillic Р
      {4, "р", 1, "P-IV"},
      {4, "б", 1, "P-IVб"},
      {4, "PP", 1, "P-IVPP"},
      {1994, "", 2, "P-MCMXCIV"},
      {4, "P", 0, "4P"},     // an ordinary fond keeps its letter
      {-3, "", 0, "-3"},
  };
  for (const FondCase& c : cases) {
    EXPECT_EQ(FondNumberText(c.number, QString::fromUtf8(c.letter), c.userIm), QString::fromUtf8(c.expected))
        << c.number << " " << c.letter << " " << c.userIm;
  }
  // None of these cases may raise an error box.
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

TEST(FondNumberText, PersonalFondWithoutRomanNumeralReportsIt) {
  // 0 has no Roman numeral, so only the letter follows the prefix and one box reports the failure.
  EXPECT_EQ(FondNumberText(0, QStringLiteral("а"), 1), QStringLiteral("P-а"));
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text, QStringLiteral("Ошибка преобразования."));
}

}  // namespace
}  // namespace kelpo
