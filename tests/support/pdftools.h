#pragma once
// Checks of a written PDF with qpdf and poppler's pdfimages (both in scripts/install-deps).
#include <QByteArray>
#include <QImage>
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
// Page page (1-based) as poppler's pdftoppm draws it at dpi; null when it cannot.
QImage RenderPdfPage(const QString& pdf, int page, int dpi);
// The "Page size" line of `pdfinfo` for page (1-based), e.g. "595.276 x 841.89 pts (A4)".
QString PdfPageSize(const QString& pdf, int page);

}  // namespace kelpo::test
