/*
 * Runs the command-line tools qpdf, pdfimages, pdftoppm and pdfinfo on a PDF file and turns what
 * they print or write into strings, lists, bytes or images. Every call goes through Run, which
 * merges standard output and error and waits up to 60 seconds. The tools that write files get a
 * temporary folder that is removed when the call returns.
 */
#include "support/pdftools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace kelpo::test {

namespace {

// *code gets the exit code, or -1 when the process crashed; the returned text is whatever it
// printed, which may be empty.
QString Run(const QString& program, const QStringList& args, int* code = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  p.waitForFinished(60000);
  if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAll());
}

}  // namespace

QString QpdfProblems(const QString& pdf) {
  int code = 0;
  const QString out = Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
  return code == 0 ? QString() : out;
}

QStringList PdfImageList(const QString& pdf) {
  QStringList lines = Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
  QStringList entries;
  for (int i = 2; i < lines.size(); ++i)  // two heading lines
    if (!lines[i].trimmed().isEmpty()) entries << lines[i].simplified();
  return entries;
}

std::vector<QByteArray> PdfImages(const QString& pdf) {
  QTemporaryDir dir;
  Run(QStringLiteral("pdfimages"), {QStringLiteral("-all"), pdf, dir.filePath(QStringLiteral("img"))});
  std::vector<QByteArray> images;
  // pdfimages numbers its files after the prefix, so reading them in name order keeps the order it
  // extracted them in.
  for (const QString& name : QDir(dir.path()).entryList(QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::ReadOnly);
    images.push_back(f.readAll());
  }
  return images;
}

int PdfPageCount(const QString& pdf) {
  int code = 0;
  const QString out = Run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}, &code);
  bool ok = false;
  const int n = out.trimmed().toInt(&ok);
  // Both the exit code and the parse must succeed: output "3" with code 0 gives 3, while an error
  // message or a nonzero code gives -1.
  return code == 0 && ok ? n : -1;
}

QImage RenderPdfPage(const QString& pdf, int page, int dpi) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("page"));
  // Setting -f and -l to the same page draws only that page, and -singlefile drops the page number
  // from the file name, so the result is exactly prefix plus ".png".
  Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                                   QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                                   QStringLiteral("-png"), pdf, prefix});
  return QImage(prefix + QStringLiteral(".png"));
}

QString PdfPageSize(const QString& pdf, int page) {
  const QStringList lines = Run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                           QString::number(page), pdf})
                                .split(QLatin1Char('\n'));
  for (const QString& l : lines)
    if (l.startsWith(QStringLiteral("Page")) && l.contains(QStringLiteral("size:")))
      return l.mid(l.indexOf(QStringLiteral("size:")) + 5).trimmed();
  return {};
}

}  // namespace kelpo::test
