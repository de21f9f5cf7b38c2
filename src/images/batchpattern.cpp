#include "images/batchpattern.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "common/fileprocs.h"
#include "common/filetypes.h"

namespace kelpo {

QString ZeroRun(int d, int z) {
  int count = 0;
  if (d < 10) count = z;
  else if (d < 100) count = z - 1;
  else if (d < 1000) count = z - 2;
  else if (d < 10000) count = z - 3;
  else if (d < 100000) count = z - 4;
  return QString(std::max(count, 0), QLatin1Char('0'));
}

QString RecordFolderName(const QString& pattern, const QString& fullNomer, int dnom, int zeroCount) {
  QString name = pattern;
  name.replace(QStringLiteral("[n]"), fullNomer, Qt::CaseInsensitive);
  name.replace(QStringLiteral("[0]"), ZeroRun(dnom, zeroCount));
  return name;
}

QStringList MatchingFolders(const QString& root, const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name == u"." || name == u"..")
    return {};
  QStringList found;
  const QDir dir(root);
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
    if (MaskMatches(name, entry.fileName())) found << entry.absoluteFilePath();
  std::sort(found.begin(), found.end());
  return found;
}

QStringList KnownFiles(const QString& folder) {
  QStringList files;
  for (const QString& f : FindFiles(folder, QStringLiteral("*.*")))
    if (FileTypeByExt(QFileInfo(f).suffix()) > 0) files << f;
  std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
    return QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive) < 0;
  });
  return files;
}

}  // namespace kelpo
