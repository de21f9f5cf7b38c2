/*
 * Gives each test its own writable copy of the built template in a temporary folder, reached
 * through an isql runner. exec and count turn failed scripts and unexpected results into test
 * failures.
 */
#include "data/schema_fixture.h"

#include <QFile>

#include "support/testpaths.h"

namespace kelpo::test {

QString TemplatePath() { return BuiltProgramFolder() + QStringLiteral("Templates/kelpo10.fdb"); }

QString Key(int n) {
  return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QString KeyLiteral(int n) { return QStringLiteral("CHAR_TO_UUID('%1')").arg(Key(n)); }

void SchemaTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  ASSERT_TRUE(QFile::exists(TemplatePath())) << TemplatePath().toStdString();
  const QString path = dir_.filePath(QStringLiteral("job.fdb"));
  // The copy is made owner-writable so the tests' scripts can change it.
  ASSERT_TRUE(QFile::copy(TemplatePath(), path));
  QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
  db_.setDatabase(path);
}

IsqlResult SchemaTest::exec(const QString& script) {
  IsqlResult r = db_.run(script);
  EXPECT_TRUE(r.ok) << script.toStdString() << "\n" << r.errors.toStdString();
  return r;
}

qint64 SchemaTest::count(const QString& select) {
  const IsqlResult r = exec(select);
  // Anything other than one row with one value is a test failure and gives -1.
  if (r.rows.size() != 1 || r.rows[0].values.size() != 1) {
    ADD_FAILURE() << "not one value: " << select.toStdString() << "\n" << r.output.toStdString();
    return -1;
  }
  return r.rows[0].values[0].toLongLong();
}

}  // namespace kelpo::test
