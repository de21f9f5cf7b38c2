/*
 * Builds a fond number's display text, with Roman numerals for fonds of personal origin.
 */
#include "app/fondnumbertext.h"

#include <QStringList>

#include "common/formatting.h"

namespace kelpo {

QString FondNumberText(int fNom, const QString& fLiter, int userIm) {
  const QString number = QString::number(fNom);
  if (userIm == 0) return number + fLiter;
  static const QStringList personalLetters = {QStringLiteral("P"), QStringLiteral("p"),
                                              QStringLiteral("\u0420"), QStringLiteral("\u0440")};
  // Example: fNom 12 with userIm 1 gives "P-XII" for letter "р", and "P-XIIа" for "а".
  const QString letter = personalLetters.contains(fLiter) ? QString() : fLiter;
  return QStringLiteral("P-") + ArabicToRoman(number) + letter;
}

}  // namespace kelpo
