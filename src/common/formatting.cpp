/*
 * Turns numbers into Russian texts for the user with plain arithmetic: Roman numerals from a
 * per-digit table, plural forms by the last digits, byte sizes with one rounded decimal, and
 * durations split into days down to seconds. It also extracts digits, tests bits, computes screen
 * angles and gives progress percentages. Only ArabicToRoman has a side effect, its error box.
 */
#include "common/formatting.h"

#include <QLocale>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

// Roman groups of one decimal digit (index 0 = digit 1) for units, tens, hundreds.
constexpr std::array<std::array<const char*, 9>, 3> kRomanGroups{{
    {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"},
    {"X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"},
    {"C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"},
}};

// bytes / unit with one decimal digit, rounded half up; exact for every non-negative qint64.
QString oneDecimal(qint64 bytes, qint64 unit) {
  const qint64 whole = bytes / unit;
  const qint64 rest = bytes % unit;  // < 2^30, so rest * 20 cannot overflow
  // Adds rest * 10 / unit rounded half up: 1048575 bytes in Кб is 1023 whole plus 1023/1024, which
  // rounds to 10 tenths, giving "1024,0".
  const qint64 tenths = whole * 10 + (rest * 20 + unit) / (2 * unit);
  return QString::number(tenths / 10) + QLocale().decimalPoint() + QString::number(tenths % 10);
}

}  // namespace

QString ArabicToRoman(const QString& text) {
  QString roman;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  if (ok && value > 0) {
    int v = value;
    // Only four digits are kept, so 12345 yields digits 5, 4, 3, 2 (MMCCCXLV) and the
    // ten-thousands are lost.
    std::array<int, 4> digits{};  // units, tens, hundreds, thousands
    for (int& d : digits) {
      d = v % 10;
      v /= 10;
    }
    roman += QString(digits[3], QLatin1Char('M'));
    // 1994 gives M, then CM, XC and IV, making MCMXCIV.
    for (int group = 2; group >= 0; --group)
      if (digits[group] > 0) roman += QLatin1String(kRomanGroups[group][digits[group] - 1]);
  }
  // Zero, negatives, non-numbers and values such as 10000 leave roman empty and get the box.
  if (roman.isEmpty()) MessageDlg(QStringLiteral("Ошибка преобразования."), MsgType::Information, mbOK);
  return roman;
}

QString PluralWord(qint64 n, const QString& form1, const QString& form2, const QString& form5) {
  const qint64 mod10 = n % 10;  // signed: negative for a negative n
  const qint64 mod100 = n % 100;
  if (mod10 == 1 && mod100 != 11) return form1;
  // mod100 == mod10 + 10 catches 12 to 14, so 112 gets form5 while 122 gets form2.
  if (mod10 >= 2 && mod10 <= 4 && mod100 != mod10 + 10) return form2;
  return form5;
}

QString FileSizeText(qint64 bytes) {
  constexpr qint64 kKb = 1024, kMb = kKb * 1024, kGb = kMb * 1024;
  if (bytes < kKb) return QString::number(bytes) + QStringLiteral("Б");
  if (bytes < kMb) return oneDecimal(bytes, kKb) + QStringLiteral("Кб");
  if (bytes < kGb) return oneDecimal(bytes, kMb) + QStringLiteral("Мб");
  return oneDecimal(bytes, kGb) + QStringLiteral("Гб");
}

QString DurationText(qint64 startSec, qint64 endSec) {
  const qint64 d = endSec - startSec;
  if (d <= 0) return QStringLiteral("0 сек");
  const qint64 days = d / 86400;
  const qint64 r = d - days * 86400;
  const qint64 hours = r / 3600;
  const qint64 minutes = (r - hours * 3600) / 60;
  // 90061 seconds splits into 1 сут 1 ч 1 мин 1 сек, with a trailing blank.
  const qint64 seconds = r - hours * 3600 - minutes * 60;
  QString text;
  if (days > 0) text += QString::number(days) + QStringLiteral(" сут ");
  if (hours > 0) text += QString::number(hours) + QStringLiteral(" ч ");
  if (minutes > 0) text += QString::number(minutes) + QStringLiteral(" мин ");
  if (seconds > 0) text += QString::number(seconds) + QStringLiteral(" сек ");
  return text;
}

int DigitsToInt(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  bool ok = false;
  // toInt fails on an empty text or on a value too big for an int, so "9 999 999 999" gives 0.
  const int value = digits.toInt(&ok, 10);
  return ok ? value : 0;
}

bool IsBitSet(qint32 value, quint8 bit) {
  // The unsigned cast makes bit 31 of a negative value readable; the modulo keeps the shift below
  // 32.
  return ((static_cast<quint32>(value) >> (bit % 32)) & 1u) != 0;
}

double LineAngle(double y1, double x1, double y2, double x2) {
  constexpr double kFullTurn = 2 * std::numbers::pi;
  double angle = std::atan2(y2 - y1, x1 - x2);
  if (angle < 0) angle += kFullTurn;
  // A tiny negative angle rounds up to 2π itself, which lies outside [0, 2π).
  if (angle >= kFullTurn) angle = 0;
  return angle + 0.0;  // no -0.0
}

int ProgressPercent(qint64 done, qint64 total) {
  if (total <= 0 || done >= total) return 100;
  if (done <= 0) return 0;
  // rint rounds halves to the even neighbour in the default rounding mode, so 1 of 8 (12.5) gives
  // 12.
  return static_cast<int>(std::rint(double(done) * 100.0 / double(total)));
}

}  // namespace kelpo
