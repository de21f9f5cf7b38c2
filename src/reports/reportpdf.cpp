#include "reports/reportpdf.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPageSize>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEnginePage>

#include "reports/reportpage.h"

namespace kelpo {
namespace {

// Long enough for a report of thousands of pages on a slow machine; a silent engine beyond it
// has failed.
constexpr int kPrintWaitMs = 10 * 60 * 1000;

}  // namespace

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
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(sides[3], sides[0], sides[1], sides[2]),
                     QPageLayout::Millimeter, QMarginsF());
}

bool TReportPdf::Write(QWebEnginePage* page, const QString& path, QString& error) {
  const QPageLayout layout = LayoutFor(TReportPage(page).PageMargins());
  QEventLoop loop;
  bool finished = false;
  bool written = false;
  QObject::connect(page, &QWebEnginePage::pdfPrintingFinished, &loop,
                   [&](const QString& file, bool success) {
                     if (file != path) return;
                     finished = true;
                     written = success;
                     loop.quit();
                   });
  QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
  QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
  QTimer::singleShot(kPrintWaitMs, &loop, &QEventLoop::quit);
  page->printToPdf(path, layout);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (written && QFileInfo(path).size() > 0) return true;
  error = finished ? QStringLiteral("Веб-движок не смог подготовить страницы отчёта к печати.")
                   : QStringLiteral("Веб-движок не ответил: страницы отчёта к печати не подготовлены.");
  return false;
}

}  // namespace kelpo
