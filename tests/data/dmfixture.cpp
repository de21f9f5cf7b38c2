/*
 * Builds insert statements for file, document and card rows by binding values into the schema's
 * insert texts, and sets up the data module fixture. SetUp runs the schema fixture first, clears
 * the global state, sets the local login and makes a fresh TKelpoDM with its end and termination
 * callbacks replaced; TearDown destroys the module before clearing the globals again. CopyTemplate
 * and VersionFile make further copies of the template in the test's folder, the latter also
 * restarting its VERSION generator through isql.
 */
#include "data/dmfixture.h"

#include <QFile>

#include "common/vars.h"
#include "data/schema_sql.h"
#include "support/scripteddialogs.h"

namespace kelpo::test {

QString AddFileSql(int key, const QString& dnom, int ktype, const QString& name, const QString& dliter) {
  // Only the key is wrapped by sql::Text here; the other texts go in as given, so callers pass SQL
  // literals such as Text("два") or "NULL", and ktype -1 becomes "-1".
  return sql::Bind(sql::FileInsert(), {{"GUID", sql::Text(Key(key))},
                                       {"DNOM", dnom},
                                       {"DLITER", dliter},
                                       {"KTYPE", QString::number(ktype)},
                                       {"NAME", name}});
}

QString AddDocumentSql(int key, int file, int ktype, const QString& lnom) {
  return sql::Bind(sql::DocumentInsert(), {{"GUID", sql::Text(Key(key))},
                                           {"GUID_PARENT", sql::Text(Key(file))},
                                           {"KTYPE", QString::number(ktype)},
                                           {"LNOM", lnom}});
}

QString AddCardSql(int key, const QMap<QString, QString>& values) {
  QMap<QString, QString> all = values;
  // Inserted after the copy, so a GUID given in values is overwritten by the key.
  all.insert(QStringLiteral("GUID"), sql::Text(Key(key)));
  return sql::Bind(sql::CardInsert(), all);
}

void DataModuleTest::SetUp() {
  SchemaTest::SetUp();
  // Stops before building the module when the schema fixture failed fatally, so dm_ stays empty.
  if (HasFatalFailure()) return;
  ResetGlobalState();
  Connections[0].User = QStringLiteral("SYSDBA");
  Connections[0].Password = QStringLiteral("masterkey");
  dm_ = std::make_unique<TKelpoDM>();
  // Counts each request to end the application instead of ending it; tests read the count from
  // ended_.
  dm_->EndApplication = [this] { ++ended_; };
  // Turns an attempt to end the process into a test failure, so the test run carries on.
  dm_->TerminateProcess = [] { ADD_FAILURE() << "the process would have ended"; };
}

void DataModuleTest::TearDown() {
  dm_.reset();
  ResetGlobalState();
}

QString DataModuleTest::CopyTemplate(const QString& name) {
  const QString path = dir_.filePath(name);
  // QFile::copy does not overwrite an existing file, so an earlier copy of that name is removed
  // first.
  QFile::remove(path);
  EXPECT_TRUE(QFile::copy(TemplatePath(), path)) << path.toStdString();
  // Adds owner write permission, so the engine can write to the copy even when the template itself
  // is read-only.
  QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
  return path;
}

QString DataModuleTest::VersionFile(const QString& name, int version) {
  const QString path = CopyTemplate(name);
  const IsqlResult r = IsqlRunner(path).run(QStringLiteral("ALTER SEQUENCE VERSION RESTART WITH %1;").arg(version));
  EXPECT_TRUE(r.ok) << r.errors.toStdString();
  return path;
}

QStringList DataModuleTest::Shown() const { return TestDialogs().texts(); }

}  // namespace kelpo::test
