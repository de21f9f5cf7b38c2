/*
 * Checks the formatting helpers: Roman numerals with an error dialog, Russian plural forms, size
 * and duration texts, digit extraction, bit tests and screen angles. Dialogs go to the scripted
 * recorder from support/scripteddialogs.h, so the tests can count what was shown.
 */
#include <gtest/gtest.h>

#include <QString>
#include <numbers>

#include "common/formatting.h"
#include "support/scripteddialogs.h"

using namespace kelpo;

namespace {
constexpr double kPi = std::numbers::pi;
// The text ArabicToRoman shows when a conversion fails.
const QString kConvError = QStringLiteral("Ошибка преобразования.");
}  // namespace

TEST(Formatting, ArabicToRoman) {
  struct Case {
    QString text;
    QString roman;  // empty: the conversion error is shown
  };
  const Case cases[] = {
      {"1994", "MCMXCIV"},  {"3999", "MMMCMXCIX"}, {"4000", "MMMM"},
      {"9000", "MMMMMMMMM"}, {"12345", "MMCCCXLV"}, {"1", "I"},
      {"48", "XLVIII"},      {"406", "CDVI"},       {" 7", "VII"},
      {"0", ""},             {"10000", ""},         {"-5", ""},
      {"", ""},              {"12a", ""},           {"99999999999", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Clearing before each case makes the size check count only that case's dialog.
    test::TestDialogs().clear();
    EXPECT_EQ(ArabicToRoman(c.text), c.roman);
    if (c.roman.isEmpty()) {
      ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
      EXPECT_EQ(test::TestDialogs().shown[0].text, kConvError);
    } else {
      EXPECT_TRUE(test::TestDialogs().shown.empty());
    }
  }
}

TEST(Formatting, PluralWord) {
  // The Russian rule: a last digit of 1 takes f1 and 2 to 4 takes f2, unless the last two digits
  // are 11 to 14 (111 and 112 give f5). Everything else, including 0 and negatives, takes f5.
  const QString f1 = "файл", f2 = "файла", f5 = "файлов";
  const struct {
    qint64 n;
    QString form;
  } cases[] = {
      {1, f1},  {21, f1},  {101, f1}, {2, f2},   {3, f2},   {4, f2},   {22, f2},
      {104, f2}, {0, f5},  {5, f5},   {11, f5},  {12, f5},  {13, f5},  {14, f5},
      {111, f5}, {112, f5}, {-1, f5}, {-2, f5},  {1000001, f1},
  };
  for (const auto& c : cases) EXPECT_EQ(PluralWord(c.n, f1, f2, f5), c.form) << c.n;
}

TEST(Formatting, FileSizeTextInRussianLocale) {
  // Below 1024 the whole byte count is shown with "Б". Above that, one decimal with a comma is
  // shown, rounded half up. The unit is chosen on the raw byte count, so 1048575 shows "1024,0Кб"
  // rather than Мб. Гб is the largest unit.
  const struct {
    qint64 bytes;
    QString text;
  } cases[] = {
      {0, "0Б"},
      {1023, "1023Б"},
      {-1, "-1Б"},
      {1024, "1,0Кб"},
      {1536, "1,5Кб"},
      {1075, "1,0Кб"},  // 1.0498 rounds down
      {1076, "1,1Кб"},  // 1.0508 rounds up
      {1280, "1,3Кб"},  // exactly 1.25 rounds half up
      {1048575, "1024,0Кб"},
      {1048576, "1,0Мб"},
      {2147483647, "2,0Гб"},
      // 2 GiB and more stay positive (files and totals of big archives)
      {2147483648LL, "2,0Гб"},
      {5LL * 1024 * 1024 * 1024 + 512LL * 1024 * 1024, "5,5Гб"},
      {1099511627776LL * 1024, "1048576,0Гб"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.bytes), c.text) << c.bytes;
}

TEST(Formatting, DurationText) {
  // Each nonzero part among days, hours, minutes and seconds is written with a trailing space, and
  // zero parts are skipped; 3600 seconds gives "1 ч ". A span of zero or less gives "0 сек" with
  // no trailing space.
  const struct {
    qint64 start, end;
    QString text;
  } cases[] = {
      {0, 3725, "1 ч 2 мин 5 сек "},
      {100, 3700, "1 ч "},
      {0, 90061, "1 сут 1 ч 1 мин 1 сек "},
      {0, 59, "59 сек "},
      {0, 86400 * 3 + 60, "3 сут 1 мин "},
      {5, 5, "0 сек"},
      {10, 3, "0 сек"},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.start, c.end), c.text) << c.end - c.start;
}

TEST(Formatting, DigitsToInt) {
  // Only the ASCII digits are kept, and everything else, including a minus sign, is skipped. A
  // value above 2147483647 gives 0.
  const struct {
    QString text;
    int value;
  } cases[] = {
      {"3050", 3050},      {"30x5-0", 3050},  {"-3050", 3050},   {" 3 0 5 0 ", 3050},
      {"порт: 3050;", 3050}, {"", 0},          {"abc", 0},        {"99999999999", 0},
      {"2147483647", 2147483647}, {"2147483648", 0}, {"0003050", 3050},
      {QString::fromUtf8("٣٠"), 0},  // Arabic-Indic digits are not decimal digits 0-9
  };
  for (const auto& c : cases) EXPECT_EQ(DigitsToInt(c.text), c.value) << c.text.toStdString();
}

TEST(Formatting, IsBitSet) {
  // The bit index wraps modulo 32: bit 33 tests bit 1 and bit 255 tests bit 31, which is set in
  // INT_MIN.
  const struct {
    qint32 value;
    quint8 bit;
    bool set;
  } cases[] = {
      {0b0101, 0, true}, {0b0101, 1, false}, {0b0101, 2, true}, {0b0010, 33, true},
      {0b0010, 32, false}, {0b0001, 32, true}, {-2147483647 - 1, 31, true},
      {-2147483647 - 1, 255, true}, {0x7FFFFFFF, 31, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBitSet(c.value, c.bit), c.set) << c.value << " bit " << int(c.bit);
}

TEST(Formatting, LineAngle) {
  // The angle is the direction from point 2 to point 1, with screen y growing downward, counted
  // counter-clockwise from the right and kept in [0, 2π). The 1e-300 case makes a tiny negative
  // angle, which must not come out as 2π.
  const struct {
    double y1, x1, y2, x2, angle;
  } cases[] = {
      {5, 10, 5, 2, 0},               // point 1 right of point 2
      {0, 3, 8, 3, kPi / 2},          // point 1 above point 2 on the screen
      {5, 2, 5, 10, kPi},             // point 1 left of point 2
      {9, 3, 1, 3, 3 * kPi / 2},      // point 1 below point 2
      {0, 1, 1, 0, kPi / 4},          // up and right
      {1, 0, 0, 1, 5 * kPi / 4},      // down and left
      {1e-300, 1, 0, 0, 0},           // tiny downward component still inside [0, 2π)
  };
  for (const auto& c : cases) {
    const double a = LineAngle(c.y1, c.x1, c.y2, c.x2);
    EXPECT_NEAR(a, c.angle, 1e-12) << c.y1 << "," << c.x1 << " -> " << c.y2 << "," << c.x2;
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 2 * kPi);
  }
}
