/*
 * Keeps the paths this viewer wrote or was given in the temporary folder, so that DeleteAll
 * removes only those. A failed write removes its file and its entry at once.
 */
#include "viewers/tempcopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "common/fileprocs.h"
#include "common/tempfolder.h"

namespace kelpo {

QString TTempCopies::NewName(const QString& ext) {
  QUuid guid;
  NewGuid(guid);
  // A fresh GUID per name keeps copies from separate viewers and loads from colliding.
  const QString path = TempFolder() + guid.toString(QUuid::WithBraces).toUpper() + QLatin1Char('.') + ext;
  paths_.push_back(path);
  return path;
}

QString TTempCopies::Write(const QByteArray& bytes, const QString& ext) {
  const QString path = NewName(ext);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush()) return path;
  f.close();
  QFile::remove(path);
  paths_.removeAll(path);
  return QString();
}

void TTempCopies::DeleteAll() {
  QStringList kept;
  for (const QString& p : std::as_const(paths_))
    if (QFileInfo(p).isDir() ? !QDir(p).removeRecursively() : QFile::exists(p) && !QFile::remove(p)) kept.push_back(p);
  paths_ = kept;
}

}  // namespace kelpo
