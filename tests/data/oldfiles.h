#pragma once
// Database files of the older schema versions (3 to 9) for the upgrade tests: a blank file of
// a version is a copy of its template (version 3: the tests' own), rows go in through the
// data layer with the character set that version's files were written with (version 3
// through WIN1251 into its columns of no character set).
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kelpo::test {

// The built blank file of the version (3 to 10).
QString BlankOfVersion(int version);
// The connection character set of a version's files.
QString CharSetOfVersion(int version);

// Values by name for Write; an invalid QVariant is NULL.
using Values = QList<std::pair<QString, QVariant>>;

class OldFile {
 public:
  // Copies the blank file of the version to path and opens it.
  OldFile(const QString& path, int version);
  ~OldFile();

  const QString& Path() const { return path_; }
  // Inserts one row; the statement is made from the names.
  void Write(const QString& table, const Values& values);
  // Runs a statement, committed.
  void Exec(const QString& sql);
  void Close();

 private:
  QString path_;
  db::Database db_;
  std::unique_ptr<db::Transaction> tr_;
};

// A UUID literal as a test writes keys: key n as text, for CHAR_TO_UUID.
QString Guid(int n);

// The rows of a select read back through the data layer with the given character set
// (blobs as QByteArray, text blobs as QString, NULL as an invalid QVariant).
QList<QVariantMap> ReadRows(const QString& path, const QString& sql, const QString& charSet = QStringLiteral("UTF8"));
// The generator VERSION of a file.
int VersionOf(const QString& path);

// A JPEG picture of the size with a pattern, and bytes that are no JPEG.
QByteArray JpegOfSize(int width, int height);
QByteArray Incompressible(int size, int seed);

}  // namespace kelpo::test
