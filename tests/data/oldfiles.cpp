/*
 * Creates database files of an older schema version for the upgrade tests, fills them and reads
 * them back. OldFile copies the version's blank file to a path, opens it with that version's
 * character set and keeps one write transaction that Write and Exec share. Close, also run by the
 * destructor, commits that transaction and closes the connection. ReadRows and VersionOf open
 * their own connection on each call, so rows written through an OldFile become visible to them
 * only after its Close commits. The remaining functions make keys and picture bytes for rows.
 */
#include "data/oldfiles.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

#include "support/testpaths.h"

namespace kelpo::test {

// Version 3 comes from the tests' fixture folder and the others from the built Templates folder;
// for example, 7 gives Templates/kelpo7.fdb.
QString BlankOfVersion(int version) {
  if (version == 3) return QStringLiteral(KELPO_FIXTURE_DIR "/kelpo3.fdb");
  return BuiltProgramFolder() + QStringLiteral("Templates/kelpo%1.fdb").arg(version);
}

// Versions up to 5 use WIN1251, and 6 and later use UTF8.
QString CharSetOfVersion(int version) {
  return version <= 5 ? QStringLiteral("WIN1251") : QStringLiteral("UTF8");
}

OldFile::OldFile(const QString& path, int version) : path_(path) {
  // QFile::copy does not overwrite, so a file left by an earlier run is removed first. Owner write
  // permission is then added so the copied file can be opened for writing.
  QFile::remove(path);
  EXPECT_TRUE(QFile::copy(BlankOfVersion(version), path)) << BlankOfVersion(version).toStdString();
  QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
  db_.SetDatabaseName(path);
  db_.SetCharSet(CharSetOfVersion(version));
  db_.Open();
  tr_ = std::make_unique<db::Transaction>(db_, db::Transaction::WriteOptions());
}

OldFile::~OldFile() { Close(); }

void OldFile::Close() {
  // Commits only a live transaction and drops it before the connection closes. A second call finds
  // no transaction and only closes the connection again.
  if (tr_ && tr_->Active()) tr_->Commit();
  tr_.reset();
  db_.Close();
}

// Column order follows values; for example, {GUID, NAME} gives "insert into T (GUID,NAME) values
// (CHAR_TO_UUID(:GUID),:NAME)". Each value, NULL when invalid, is then bound by its name.
void OldFile::Write(const QString& table, const Values& values) {
  QStringList names, params;
  for (const auto& [name, value] : values) {
    names << name;
    // Every column whose name begins with G is a key or a reference (a binary UUID).
    const bool uuid = name.startsWith(QLatin1Char('G'));
    params << (uuid ? QStringLiteral("CHAR_TO_UUID(:%1)").arg(name) : QLatin1Char(':') + name);
  }
  db::Query q(db_, tr_.get());
  q.SetSQL(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QLatin1Char(',')),
                                                                  params.join(QLatin1Char(','))));
  for (const auto& [name, value] : values) q.ParamByName(name).SetValue(value);
  q.ExecQuery();
  q.Close();
}

void OldFile::Exec(const QString& sql) {
  db::Query q(db_, tr_.get());
  q.SetSQL(sql);
  q.ExecQuery();
  q.Close();
}

// Guid(7) is "00000000-0000-0000-0000-000000000007", with n zero-padded to 12 digits.
QString Guid(int n) { return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')); }

QList<QVariantMap> ReadRows(const QString& path, const QString& sql, const QString& charSet) {
  QList<QVariantMap> rows;
  db::Database d;
  d.SetDatabaseName(path);
  d.SetCharSet(charSet);
  d.Open();
  {
    db::Transaction t(d, db::Transaction::ReadOptions());
    db::Query q(d, &t);
    q.SetSQL(sql);
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
      QVariantMap row;
      // Each row maps field names to values.
      for (int i = 0; i < q.FieldCount(); ++i) row.insert(q.Fields(i).FieldName(), q.Fields(i).Value());
      rows << row;
    }
    q.Close();
  }
  d.Close();
  return rows;
}

int VersionOf(const QString& path) {
  const auto rows = ReadRows(path, QStringLiteral("select gen_id(VERSION, 0) as V from rdb$database"));
  // Gives -1 when the select returns no row.
  return rows.isEmpty() ? -1 : rows[0].value(QStringLiteral("V")).toInt();
}

QByteArray JpegOfSize(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(Qt::blue);
  // Draws a white picture with a blue diagonal and a red top-left quarter, saved at quality 90.
  p.drawLine(0, 0, width - 1, height - 1);
  p.fillRect(0, 0, width / 2, height / 2, Qt::red);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return bytes;
}

QByteArray Incompressible(int size, int seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  // The same seed always gives the same bytes, each the low byte of one generated number.
  QRandomGenerator g(static_cast<quint32>(seed));
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(g.generate() & 0xff);
  return bytes;
}

}  // namespace kelpo::test
