/*
 * Builds a fresh database file for each test: TestDb creates it with the sample schema in the
 * chosen character set, then opens a long-lived read transaction and write transaction that serve
 * as the connection's default and default update transactions. Connect opens further connections
 * to the same file, and Scalar opens one for each call, so it sees only data already committed,
 * regardless of the test's own open transactions. FillCards writes through the write transaction
 * and commits it.
 */
#include "testdb.h"

#include <gtest/gtest.h>

#include "platform/db/query.h"

namespace kelpo::db::test {

QStringList SampleSchema() {
  return {
      "create table CARDS (GUID char(16) character set octets not null primary key, "
      "NOM integer, KTYPE smallint default 0, FNOM integer, CODE varchar(10), PRIM varchar(200), "
      "NAME blob sub_type text, DATASORT timestamp, TOTAL bigint, PRICE numeric(15,2))",
      "create index CARDS_NOM on CARDS (NOM)",
      "create table PAGES (ID integer not null primary key, CARD_ID char(16) character set octets, "
      "NOM integer, DATA blob sub_type binary)",
      "create table KEYS (K char(16) character set octets not null primary key, T varchar(20))",
      "create sequence VERSION",
  };
}

TestDb::TestDb(const QString& charSet) {
  EXPECT_TRUE(dir_.isValid());
  db_ = std::make_unique<Database>();
  db_->SetDatabaseName(Path());
  db_->SetUserName(QStringLiteral("SYSDBA"));
  db_->SetPassword(QStringLiteral("masterkey"));
  db_->SetCharSet(charSet);
  db_->CreateDatabase();
  // Each statement is executed on its own, in list order, so the CARDS index comes after its
  // table.
  for (const QString& ddl : SampleSchema()) db_->Execute(ddl);
  read_ = std::make_unique<Transaction>(*db_, Transaction::ReadOptions());
  write_ = std::make_unique<Transaction>(*db_, Transaction::WriteOptions());
  // The connection's default read and update transactions are the two held here; both live as long
  // as the TestDb.
  db_->SetDefaultTransaction(read_.get());
  db_->SetDefaultUpdateTransaction(write_.get());
}

std::unique_ptr<Database> TestDb::Connect(const QString& charSet) const {
  auto db = std::make_unique<Database>();
  db->SetDatabaseName(Path());
  db->SetUserName(QStringLiteral("SYSDBA"));
  db->SetCharSet(charSet);
  db->Open();
  return db;
}

void TestDb::FillCards(int n) {
  Query q(*db_, write_.get());
  q.SetSQL(QStringLiteral("insert into CARDS (GUID, NOM, CODE, PRIM, NAME) "
                          "values (gen_uuid(), :NOM, :CODE, :PRIM, :NAME)"));
  // NOM runs 1 to n, and CODE, PRIM and NAME carry the same number, so FillCards(3) gives C1, C2,
  // C3.
  for (int i = 1; i <= n; ++i) {
    q.ParamByName(QStringLiteral("NOM")).SetInteger(i);
    q.ParamByName(QStringLiteral("CODE")).SetString(QStringLiteral("C%1").arg(i));
    q.ParamByName(QStringLiteral("PRIM")).SetString(QStringLiteral("Примечание %1").arg(i));
    q.ParamByName(QStringLiteral("NAME")).SetString(QStringLiteral("Заголовок %1").arg(i));
    q.ExecQuery();
  }
  // A single commit after all n rows makes them visible to other connections at once.
  write_->Commit();
}

QVariant TestDb::Scalar(const QString& sql) const {
  // A new connection each call keeps the query apart from any uncommitted work of the test's
  // transactions.
  auto db = Connect();
  Transaction tr(*db, Transaction::ReadOptions());
  Query q(*db, &tr);
  q.SetSQL(sql);
  q.ExecQuery();
  // With no rows the result is a null QVariant; otherwise it is the first column of the first row.
  return q.Eof() ? QVariant() : q.Fields(0).Value();
}

}  // namespace kelpo::db::test
