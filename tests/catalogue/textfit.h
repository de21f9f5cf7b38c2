#pragma once
// Finds texts a screen cuts: labels, buttons, check boxes, link and status labels, header
// sections, and the cells of fixed-width grid columns that cannot wrap (dates, numbers), each
// measured with the font the widget actually uses.
#include <QStringList>

class QWidget;

namespace kelpo::test {

// One line per cut text: the widget's name (or class), the text, the width it needs and has.
// Only widgets visible on the root are looked at.
QStringList CutTexts(const QWidget* root);

}  // namespace kelpo::test
