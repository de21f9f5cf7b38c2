#pragma once
// The shown report as a PDF of vector pages (fonts embedded, text kept), as the web engine lays
// it out for print: the page size of the document's @page rule (A4 by default) and its margins.
// The engine takes its margins from the page layout it is given and ignores the rule's, so the
// rule's margins are read from the document and put into that layout. What design mode changed
// is printed as it stands.
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QWebEnginePage;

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

  // Writes the page to path and waits for the engine (user input held back). False, with the
  // reason in error, when the engine could not.
  static bool Write(QWebEnginePage* page, const QString& path, QString& error);
};

}  // namespace kelpo
