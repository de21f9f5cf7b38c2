#pragma once
// The main data module over a fresh copy of the built template (job.fdb of SchemaTest), with
// the local login set and the end of the application recorded instead of carried out.
#include <QMap>
#include <QString>
#include <memory>

#include "data/kelpodmod.h"
#include "data/schema_fixture.h"

namespace kelpo::test {

// Statements that put rows into a job file through isql; keys are Key(n). Values are SQL
// literals or NULL.
QString AddFileSql(int key, const QString& dnom, int ktype, const QString& name,
                   const QString& dliter = QStringLiteral("NULL"));
QString AddDocumentSql(int key, int file, int ktype, const QString& lnom);
QString AddCardSql(int key, const QMap<QString, QString>& values);

class DataModuleTest : public SchemaTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString JobPath() const { return db_.database(); }
  // Another copy of the template in the test's folder; its path.
  QString CopyTemplate(const QString& name);
  // A copy of the template whose generator VERSION holds version.
  QString VersionFile(const QString& name, int version);
  // The texts of every box shown so far.
  QStringList Shown() const;

  std::unique_ptr<TKelpoDM> dm_;
  int ended_ = 0;  // times the module asked the application to end
};

}  // namespace kelpo::test
