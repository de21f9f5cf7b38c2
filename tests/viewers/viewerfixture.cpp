/*
 * Builds the attachment files the viewer tests show and prepares each test's private temporary
 * folder. Generated files live in one temporary folder kept for the whole run. MediaFile and
 * OfficeFile cache their bytes per extension in static maps, so ffmpeg or LibreOffice runs at most
 * once per extension. External programs go through Run, and office conversions go through Convert,
 * which gives LibreOffice a profile inside that folder.
 */
#include "viewers/viewerfixture.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "common/externalapps.h"
#include "common/tempfolder.h"
#include "support/scripteddialogs.h"

namespace kelpo::test {
namespace {

// Files made once per run live here until the test program ends.
QTemporaryDir& MadeFiles() {
  // Created on first use and removed with its contents when the static is destroyed at program
  // exit.
  static QTemporaryDir dir;
  return dir;
}

bool Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  // The process gets three minutes; on timeout it is killed and reaped, and the run counts as
  // failed.
  if (!p.waitForFinished(180000)) {
    p.kill();
    p.waitForFinished();
    return false;
  }
  // Success needs both a normal exit and exit code 0.
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs LibreOffice headless with a profile of the tests' own on file, writing into the
// made-files folder; the output's path, empty on failure.
QString Convert(const QString& file, const QString& to, const QString& outExt) {
  // UserInstallation takes a file URL, so the path is turned into one, with spaces and non-ASCII
  // characters escaped.
  const QString profile = QUrl::fromLocalFile(MadeFiles().filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded);
  const QString outDir = MadeFiles().filePath(QStringLiteral("out"));
  QDir().mkpath(outDir);
  // The exit status is ignored; success is judged only by a non-empty output file.
  Run(OfficeProgram(), {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=") + profile,
                        QStringLiteral("--convert-to"), to, QStringLiteral("--outdir"), outDir, file});
  // The output name is the source's base name plus outExt, e.g. ".../table.csv" with "xls" gives
  // out/table.xls.
  const QString out = outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1Char('.') + outExt;
  return QFileInfo(out).size() > 0 ? out : QString();
}

}  // namespace

void ViewerTest::SetUp() {
  // The TEMP sub-folder must exist before TempFolder() is asked for a path.
  ASSERT_TRUE(QDir().mkpath(folder_.path(QStringLiteral("TEMP"))));
  ASSERT_FALSE(TempFolder().isEmpty());
}

void ViewerTest::TearDown() {
  // Reset so that one test's strict dialog scripting does not carry into the next.
  TestDialogs().failOnUnscripted = false;
  RemoveTempFolder();
}

QStringList ViewerTest::TempFiles() {
  QStringList names;
  QDirIterator it(TempFolder(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  while (it.hasNext()) names << QFileInfo(it.next()).fileName();
  // Left out so the list is the same whether or not a LibreOffice profile was created there.
  names.removeAll(QStringLiteral("office-profile"));
  // Sorted so comparisons do not depend on directory iteration order.
  names.sort();
  return names;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray MakePdf(int pageCount) {
  // One file per page count, e.g. 3 pages gives made3.pdf; a repeat call rewrites it.
  const QString path = MadeFiles().filePath(QStringLiteral("made%1.pdf").arg(pageCount));
  {
    // The inner block ends painter and writer, finishing the PDF before it is read back.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int i = 1; i <= pageCount; ++i) {
      if (i > 1) writer.newPage();
      painter.setFont(QFont(QStringLiteral("Liberation Sans"), 24));
      painter.drawText(QPointF(500, 1000), QStringLiteral("Страница %1").arg(i));
    }
  }
  return ReadFile(path);
}

QByteArray MediaFile(const QString& ext) {
  static QMap<QString, QByteArray> made;
  // A failed run is cached too, as an empty array.
  if (made.contains(ext)) return made[ext];
  const QString path = MadeFiles().filePath(QStringLiteral("media.") + ext);
  QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error")};
  // "avi" gets a 1 s 160x120 MJPEG test pattern; any other extension gets a 1 s 440 Hz tone, in a
  // format ffmpeg picks from the path's extension.
  if (ext == QLatin1String("avi"))
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("testsrc=duration=1:size=160x120:rate=10") << QStringLiteral("-c:v") << QStringLiteral("mjpeg");
  else
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("sine=frequency=440:duration=1");
  args << path;
  made[ext] = Run(QStringLiteral("ffmpeg"), args) ? ReadFile(path) : QByteArray();
  return made[ext];
}

bool HaveOffice() { return !OfficeProgram().isEmpty(); }

QByteArray OfficeFile(const QString& ext) {
  static QMap<QString, QByteArray> made;
  // Checked before the cache, so nothing is cached when LibreOffice is absent.
  if (!HaveOffice()) return QByteArray();
  if (made.contains(ext)) return made[ext];
  QString source;
  QString filter;
  if (ext == QLatin1String("docx")) {
    source = MadeFiles().filePath(QStringLiteral("letter.txt"));
    QFile f(source);
    f.open(QIODevice::WriteOnly);
    f.write("Опись дел фонда\nДело 1\n");
    filter = QStringLiteral("docx:MS Word 2007 XML");
  } else {
    source = MadeFiles().filePath(QStringLiteral("table.csv"));
    QFile f(source);
    f.open(QIODevice::WriteOnly);
    f.write("Fond,Count\n1,10\n2,20\n");
    // Every extension other than "xls" and "docx" gets the xlsx filter.
    filter = ext == QLatin1String("xls") ? QStringLiteral("xls:MS Excel 97") : QStringLiteral("xlsx:Calc MS Excel 2007 XML");
  }
  const QString out = Convert(source, filter, ext);
  made[ext] = out.isEmpty() ? QByteArray() : ReadFile(out);
  return made[ext];
}

QString OfficeText(const QString& file) {
  const QString out = Convert(file, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"));
  QString text = QString::fromUtf8(ReadFile(out));
  // A leading byte order mark is dropped so the text compares directly.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // Removed so that a later failed conversion of a same-named file cannot pick up this stale
  // output.
  QFile::remove(out);
  return text;
}

}  // namespace kelpo::test
