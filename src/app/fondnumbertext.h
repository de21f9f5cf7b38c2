#pragma once
// The display text of a fond number, as the fond filter lists it.
#include <QString>

namespace kelpo {

// A fond of personal origin (userIm != 0): "P-" (Latin P) + the Roman numeral of fNom +
// fLiter, where a letter P/p (Latin) or Р/р (Cyrillic) is left out because the prefix says it
// already. Any other fond: the decimal fNom + fLiter. The Roman numeral of a number it cannot
// write (0, negative) reports its error box and is empty (see ArabicToRoman).
QString FondNumberText(int fNom, const QString& fLiter, int userIm);

}  // namespace kelpo
