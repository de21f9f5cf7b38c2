#pragma once
// Numbers as the texts the user reads, and back. No state; every function may be called
// from any thread except ArabicToRoman, whose error box needs the user-interface thread.
#include <QString>
#include <QtGlobal>

namespace kelpo {

// Roman numeral of the four lowest decimal digits of an integer written in decimal
// (thousands written as repeated M). An empty text, a text that is no integer, zero, a
// negative number or one whose four lowest digits are all zero shows
// "Ошибка преобразования." and gives the empty string.
QString ArabicToRoman(const QString& text);

// The form of a counted word that goes with n: form1 for 1, 21, 101 ("файл"), form2 for
// 2-4, 22-24, ... ("файла"), form5 otherwise ("файлов"); a negative n always gets form5.
QString PluralWord(qint64 n, const QString& form1, const QString& form2, const QString& form5);

// A size in bytes with a Russian unit: "1023Б", "1,5Кб", "1024,0Кб", "2,0Гб". Above the
// byte range the quotient has exactly one decimal digit (rounded half up) with the
// locale's decimal separator and no group separators.
QString FileSizeText(qint64 bytes);

// The time from startSec to endSec as "1 сут 2 ч 3 мин 4 сек " (only non-zero parts, each
// followed by a blank); "0 сек" when endSec is not after startSec.
QString DurationText(qint64 startSec, qint64 endSec);

// The number made of the ASCII digits of text, every other character dropped; 0 when no
// digit is left or the value does not fit in an int. Never reports an error.
int DigitsToInt(const QString& text);

// A progress bar's position in percent after done of total steps: done x 100 / total
// rounded to the nearest whole number with halves to the even neighbour. 100 when total is
// not above 0 or done has passed it (steps added after the count never push the bar past its
// end). Page i of n counts as ProgressPercent(i, n), or as ProgressPercent(i - 1, n - 1)
// where the first page shows 0.
int ProgressPercent(qint64 done, qint64 total);

// Whether bit number (bit mod 32) of value is 1.
bool IsBitSet(qint32 value, quint8 bit);

// Direction angle in [0, 2π) of the vector from (x2, y2) to (x1, y1) in screen coordinates
// (y growing downwards), counter-clockwise as seen on the screen: atan2(y2 - y1, x1 - x2).
double LineAngle(double y1, double x1, double y2, double x2);

}  // namespace kelpo
