#pragma once
// Job files of the list benches: `rows` archival files (numbered 1 up) and as many catalogue
// cards (twenty fonds, seven inventories), written once into the build folder's bench cache
// (a million of each takes minutes) and kept there while they are newer than the template.
// The benches of the file list and of the window's pauses share them; each run works on a
// copy. The target defines KELPO_BENCH_CACHE (the cache folder) and KELPO_PROGRAM_DIR.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>

#include "platform/db/database.h"

namespace kelpo::bench {

inline QString CachedJobFile(int rows) {
  const QString kTemplate = QStringLiteral(KELPO_PROGRAM_DIR "/Templates/kelpo10.fdb");
  const QString cache = QStringLiteral(KELPO_BENCH_CACHE);
  QDir().mkpath(cache);
  const QString path = QStringLiteral("%1/lists-%2.fdb").arg(cache).arg(rows);
  if (QFileInfo(path).exists() && QFileInfo(path).lastModified() >= QFileInfo(kTemplate).lastModified()) return path;
  const QString making = path + QStringLiteral(".making");
  QFile::remove(making);
  if (!QFile::copy(kTemplate, making)) qFatal("the template cannot be copied");
  QFile::setPermissions(making, QFile::ReadOwner | QFile::WriteOwner);
  std::fprintf(stderr, "Writing a job file of %d files and %d cards (once, kept in %s)\n", rows, rows,
               qPrintable(cache));
  {
    db::Database db;
    db.SetDatabaseName(making);
    db.SetUserName(QStringLiteral("SYSDBA"));
    db.SetCharSet(QStringLiteral("UTF8"));
    db.SetForcedWrites(false);
    db.Open();
    // One statement each, run by the engine itself: no round trip per row.
    db.Execute(QStringLiteral(
                   "execute block as declare i integer = 1; begin while (i <= %1) do begin "
                   "insert into KATALOG (GUID, KTYPE, DNOM, DATE1, DATE2, KOLLIST, NAME, PRIM) values (gen_uuid(), -1, "
                   ":i, '01.02.1941', '31.12.1945', mod(:i, 300) + 1, 'Письма и фотографии семьи Ивановых, полученные "
                   "с фронта и из эвакуации, том ' || :i, 'Примечание ' || :i); i = i + 1; end end")
                   .arg(rows));
    db.Execute(QStringLiteral(
                   "execute block as declare i integer = 1; begin while (i <= %1) do begin "
                   "insert into KATALOG (GUID, KTYPE, FNOM, ONOM, DNOM, LNOM, DATE1, DATE2, NAME) values (gen_uuid(), 0, "
                   "mod(:i, 20) + 1, mod(:i, 7) + 1, :i / 140 + 1, mod(:i, 300), '1941', '1945', "
                   "'Карточка ' || (%1 - :i) || ': переписка о снабжении госпиталей'); i = i + 1; end end")
                   .arg(rows));
    db.Close();
    // Written without forced writes; used as the template's files are, with them.
    db.SetForcedWrites(true);
    db.Open();
    db.Close();
  }
  QFile::remove(path);
  QFile::rename(making, path);
  return path;
}

}  // namespace kelpo::bench
