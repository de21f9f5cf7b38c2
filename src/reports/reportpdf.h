#pragma once
// The page layout with which the web engine prints a report: the page size of the document's
// @page rule (A4 by default) and its margins. The engine takes its margins from the page layout
// it is given and ignores the rule's, so the rule's margins are read from the document and put
// into that layout.
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QStringList>

namespace kelpo {

class TReportPdf {
 public:
  // The margins of the program's report templates, in millimetres: used for every side that
  // the document's @page rule does not give (a list's export has no such rule).
  static QMarginsF DefaultMargins() { return QMarginsF(25, 20, 15, 20); }

  // The layout for a document whose @page margins are cssMargins (top, right, bottom, left, as
  // TReportPage::PageMargins gives them): A4 portrait with those margins in millimetres.
  static QPageLayout LayoutFor(const QStringList& cssMargins);
  // One CSS length in millimetres (mm, cm, in, pt, pc, px, Q, or a bare 0); -1 when it is
  // none of these (auto, a percentage, a calc()).
  static double Millimetres(const QString& cssLength);
};

}  // namespace kelpo
