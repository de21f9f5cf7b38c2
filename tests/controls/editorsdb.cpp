/*
 * Makes a throwaway job database for the editor tests and the two datasets the editors are bound
 * to. The built template is copied into the temporary folder and opened with a read transaction
 * for queries and a write transaction for updates. Keys travel as trimmed text through
 * UUID_TO_CHAR and CHAR_TO_UUID, and each dataset's after-insert hook fills GUID from NewGuid.
 * AddFile and AddEntry commit rows at once. Scalar reads on a second connection, so it sees only
 * what was committed to the file.
 */
#include "editorsdb.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/db/query.h"
#include "support/testpaths.h"

namespace kelpo::test {

namespace {
// Shared by the select and the refresh statements so that a refreshed row has the same fields,
// with both keys as trimmed text, as a selected one.
const char* kFileColumns =
    "TRIM(UUID_TO_CHAR(GUID)) as GUID, DNOM, NAME, PRIM, DATASORT, TRIM(UUID_TO_CHAR(GLANGUAGE)) as GLANGUAGE";
}

EditorsDb::EditorsDb() {
  const QString path = FDir.filePath(QStringLiteral("job.fdb"));
  // A failed copy only records a test failure; construction goes on and the open below then works
  // on whatever is at the path.
  if (!QFile::copy(BuiltProgramFolder() + QStringLiteral("Templates/kelpo10.fdb"), path))
    ADD_FAILURE() << "the template could not be copied";
  // Owner read and write are set on the copy, whatever the template's permissions were, so the
  // connection can write to it.
  QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  FDb = std::make_unique<db::Database>();
  FDb->SetDatabaseName(path);
  FDb->Open();
  FRead = std::make_unique<db::Transaction>(*FDb, db::Transaction::ReadOptions());
  FWrite = std::make_unique<db::Transaction>(*FDb, db::Transaction::WriteOptions());
  // Queries and datasets that name no transaction of their own read through FRead and update
  // through FWrite.
  FDb->SetDefaultTransaction(FRead.get());
  FDb->SetDefaultUpdateTransaction(FWrite.get());

  Files = std::make_unique<db::Dataset>(*FDb);
  // KTYPE<0 picks the archival files; the insert below writes KTYPE -1, so a row added through the
  // dataset still matches this filter.
  Files->SetSelectSQL(QStringLiteral("SELECT %1 FROM KATALOG where KTYPE<0 order by DNOM").arg(kFileColumns));
  Files->SetInsertSQL(QStringLiteral(
      "INSERT INTO KATALOG (GUID, DNOM, NAME, PRIM, DATASORT, KTYPE, GLANGUAGE) VALUES (CHAR_TO_UUID(:GUID), :DNOM, "
      ":NAME, :PRIM, :DATASORT, -1, CHAR_TO_UUID(:GLANGUAGE))"));
  Files->SetUpdateSQL(QStringLiteral(
      "UPDATE KATALOG SET DNOM = :DNOM, NAME = :NAME, PRIM = :PRIM, DATASORT = :DATASORT, "
      "GLANGUAGE = CHAR_TO_UUID(:GLANGUAGE) WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"));
  Files->SetDeleteSQL(QStringLiteral("DELETE FROM KATALOG WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"));
  Files->SetRefreshSQL(
      QStringLiteral("SELECT %1 FROM KATALOG where KATALOG.GUID = CHAR_TO_UUID(:OLD_GUID)").arg(kFileColumns));
  // The key is filled in after Insert, before the row is posted; a test clears this hook on Book
  // so that the insert has no key and fails.
  Files->SetAfterInsert([this](db::Dataset& d) { d.FieldByName(QStringLiteral("GUID")).SetAsString(NewGuid()); });
  DSFiles = std::make_unique<db::DataSource>(Files.get());

  Book = std::make_unique<db::Dataset>(*FDb);
  // Only book 1 is listed, and the insert fixes KOD to 1, so entries of other books never show
  // here.
  Book->SetSelectSQL(
      QStringLiteral("SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, KOD, TEXT FROM KSPRAV where KOD=1 order by TEXT"));
  Book->SetInsertSQL(QStringLiteral("INSERT INTO KSPRAV( GUID, KOD, TEXT ) VALUES( CHAR_TO_UUID(:GUID), 1, :TEXT )"));
  Book->SetUpdateSQL(QStringLiteral("UPDATE KSPRAV SET TEXT = :TEXT WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"));
  Book->SetDeleteSQL(QStringLiteral("DELETE FROM KSPRAV WHERE GUID = CHAR_TO_UUID(:OLD_GUID)"));
  Book->SetRefreshSQL(QStringLiteral(
      "SELECT TRIM(UUID_TO_CHAR(GUID)) as GUID, KOD, TEXT FROM KSPRAV where KSPRAV.GUID = CHAR_TO_UUID(:OLD_GUID)"));
  Book->SetAfterInsert([this](db::Dataset& d) { d.FieldByName(QStringLiteral("GUID")).SetAsString(NewGuid()); });
  DSBook = std::make_unique<db::DataSource>(Book.get());
}

// The members are declared in an order that would destroy the transactions and the database before
// the datasets, so the data sources and datasets are released here first, and the file is closed
// while it is still open.
EditorsDb::~EditorsDb() {
  DSBook.reset();
  DSFiles.reset();
  Book.reset();
  Files.reset();
  FDb->Close();
}

// Runs on the default read transaction; gen_uuid comes back as a trimmed 36-character text.
QString EditorsDb::NewGuid() {
  db::Query q(*FDb);
  q.SetSQL(QStringLiteral("select TRIM(UUID_TO_CHAR(gen_uuid())) from rdb$database"));
  q.ExecQuery();
  return q.Fields(0).AsString();
}

QString EditorsDb::AddFile(int dnom, const QVariant& language) {
  const QString guid = NewGuid();
  // Auto-commit puts the row in the file at once, so a Files dataset opened afterwards and
  // Scalar's own connection both see it.
  db::Query q(*FDb, FWrite.get());
  q.SetAutoCommit(true);
  q.SetSQL(QStringLiteral(
      "insert into KATALOG (GUID, KTYPE, DNOM, GLANGUAGE) values (CHAR_TO_UUID(:GUID), -1, :DNOM, CHAR_TO_UUID(:LANG))"));
  q.ParamByName(QStringLiteral("GUID")).SetString(guid);
  q.ParamByName(QStringLiteral("DNOM")).SetInteger(dnom);
  // A null variant stores a NULL language; any other value is passed as text for CHAR_TO_UUID.
  if (language.isNull()) q.ParamByName(QStringLiteral("LANG")).SetNull();
  else q.ParamByName(QStringLiteral("LANG")).SetString(language.toString());
  q.ExecQuery();
  return guid;
}

QString EditorsDb::AddEntry(int kod, const QString& text) {
  const QString guid = NewGuid();
  db::Query q(*FDb, FWrite.get());
  q.SetAutoCommit(true);
  q.SetSQL(QStringLiteral("insert into KSPRAV (GUID, KOD, TEXT) values (CHAR_TO_UUID(:GUID), :KOD, :TEXT)"));
  q.ParamByName(QStringLiteral("GUID")).SetString(guid);
  q.ParamByName(QStringLiteral("KOD")).SetInteger(kod);
  q.ParamByName(QStringLiteral("TEXT")).SetString(text);
  q.ExecQuery();
  return guid;
}

// A fresh connection with its own read transaction sees only committed data, never what the
// datasets still hold unposted.
QVariant EditorsDb::Scalar(const QString& sql) const {
  db::Database other;
  other.SetDatabaseName(FDb->DatabaseName());
  other.Open();
  db::Transaction tr(other, db::Transaction::ReadOptions());
  db::Query q(other, &tr);
  q.SetSQL(sql);
  q.ExecQuery();
  // No row gives a null QVariant, so Count turns it into 0.
  const QVariant v = q.Eof() ? QVariant() : q.Fields(0).Value();
  q.Close();
  other.Close();
  return v;
}

}  // namespace kelpo::test
