#pragma once
// Checks of a written PDF with qpdf and poppler's pdfimages (both in scripts/install-deps).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace kelpo::test {

// Empty when `qpdf --check` passes, else what it said.
QString QpdfProblems(const QString& pdf);
// One "page type width height color comp bpc enc" entry per image of `pdfimages -list`.
QStringList PdfImageList(const QString& pdf);
// The images as `pdfimages -all` extracts them (JPEGs as their embedded bytes), page order.
std::vector<QByteArray> PdfImages(const QString& pdf);
// The page count qpdf reads; -1 when it cannot.
int PdfPageCount(const QString& pdf);

}  // namespace kelpo::test
