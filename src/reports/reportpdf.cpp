/*
 * Converts the CSS lengths of an @page rule's margins to millimetres and builds an A4 portrait
 * layout from them, using a default for each side that cannot be read.
 */
#include "reports/reportpdf.h"

#include <QPageSize>
#include <QRegularExpression>

namespace kelpo {

// The pattern has no sign, so negative lengths fail. For example, 2cm gives 20, 72pt gives 25.4,
// 96px gives 25.4, 0 gives 0, and 5 gives -1.
double TReportPdf::Millimetres(const QString& cssLength) {
  static const QRegularExpression length(QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)\\s*(mm|cm|in|pt|pc|px|q)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = length.match(cssLength);
  if (!m.hasMatch()) return -1;
  const double value = m.captured(1).toDouble();
  const QString unit = m.captured(2).toLower();
  if (unit.isEmpty()) return value == 0 ? 0 : -1;
  if (unit == QLatin1String("mm")) return value;
  if (unit == QLatin1String("cm")) return value * 10;
  if (unit == QLatin1String("q")) return value / 4;
  if (unit == QLatin1String("in")) return value * 25.4;
  if (unit == QLatin1String("pt")) return value * 25.4 / 72;
  if (unit == QLatin1String("pc")) return value * 25.4 / 6;
  return value * 25.4 / 96;  // px
}

QPageLayout TReportPdf::LayoutFor(const QStringList& cssMargins) {
  const QMarginsF fallback = DefaultMargins();
  const double fallbackSides[4] = {fallback.top(), fallback.right(), fallback.bottom(), fallback.left()};
  double sides[4];
  for (int i = 0; i < 4; ++i) {
    const double mm = Millimetres(cssMargins.value(i));
    sides[i] = mm >= 0 ? mm : fallbackSides[i];
  }
  // The input is top, right, bottom, left, but QMarginsF takes left, top, right, bottom. A missing
  // entry reads as an empty string and falls back, so "10mm", "auto", "1cm" gives top 10, right
  // 15, bottom 10 and left 25.
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(sides[3], sides[0], sides[1], sides[2]),
                     QPageLayout::Millimeter, QMarginsF());
}

}  // namespace kelpo
