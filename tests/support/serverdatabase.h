#pragma once
// The full system as its branches need it in a test: a server database and a thumbnail
// database made from db/server.sql and db/thumbs.sql on the tests' Firebird server, a TMainDM
// connected to them and installed as MainDM, and an edition mode of the full system. The
// program folder is a temporary one; the global state is put back at the end.
#include <gtest/gtest.h>

#include <QUuid>
#include <memory>

#include "common/vars.h"
#include "data/maindm.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "support/tempprogramfolder.h"
#include "support/testfirebirdserver.h"
#include "support/testpaths.h"

namespace kelpo::test {

class ServerDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestFirebirdServer& server = TestFirebirdServer::Shared();
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    QString error;
    ASSERT_TRUE(server.CreateServerDatabases(&serverName, &thumbsName, &error, &serverPath)) << error.toStdString();
    dm = std::make_unique<TMainDM>();
    dm->ibase.SetDatabaseName(serverName);
    dm->ibase.SetUserName(server.User());
    dm->ibase.SetPassword(server.Password());
    dm->ibase.Open();
    dm->SmallBases = {{1, thumbsName, server.User(), server.Password()}};
    MainDM = dm.get();
    AppMode = 1;
    CurIDA = 1;
    CurrentCon.Server = "127.0.0.1";
  }
  void TearDown() override {
    MainDM = nullptr;
    dm.reset();
  }
  // Runs a statement on the server database and commits it.
  void Exec(const QString& sql) {
    dm->WQuery.Close();
    dm->WQuery.SetSQL(sql);
    dm->WQuery.ExecQuery();
    dm->WQuery.Close();
  }
  // The first column of the first row of sql on db ("<none>" without a row).
  static QString Scalar(db::Database& db, const QString& sql) {
    db::Transaction tr(db, db::Transaction::ReadOptions());
    db::Query q(db, &tr);
    q.SetSQL(sql);
    q.ExecQuery();
    return q.Eof() ? QStringLiteral("<none>") : q.Fields(0).AsString();
  }
  QString Scalar(const QString& sql) { return Scalar(dm->ibase, sql); }

  TempProgramFolder folder;
  std::unique_ptr<TMainDM> dm;
  QString serverPath, serverName, thumbsName;
};

}  // namespace kelpo::test
