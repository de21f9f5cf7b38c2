/*
 * Builds the database fixture for the frame tests. SetUp copies the built template into a
 * temporary program folder, makes the copy writable and opens it through a new data module, which
 * then becomes the global KelpoDM and BaseDM. Exec, AddFile and AddCard write rows through that
 * module's writing query. ReadBack checks what reached the file over a separate connection.
 * TearDown releases the window, then the module, then the folder, so frames go before the data
 * they show and the file is closed before its folder is removed.
 */
#include "frames/framefixture.h"

#include <QFile>

#include "common/vars.h"
#include "controls/patternlabel.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testpaths.h"

namespace kelpo::test {

// Returns the value of the first parameter whose name matches, scanning the label's parameters in
// order.
QString StatusParam(const TPatternLabel* label, const char* name) {
  for (const TPatParam& p : label->Params())
    if (p.Name == QLatin1String(name)) return p.Value;
  return QStringLiteral("<unset>");
}

// The number fills the last UUID group, zero-padded to twelve decimal digits: Key(7) gives
// "00000000-0000-0000-0000-000000000007".
QString Key(int n) { return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')); }

void FrameDbTest::SetUp() {
  folder_ = std::make_unique<TempProgramFolder>();
  ASSERT_TRUE(QFile::copy(BuiltProgramFolder() + QStringLiteral("Templates/kelpo10.fdb"), JobPath()));
  // The copy can carry the template's permissions, so the owner write bit is added before the
  // module writes to it.
  QFile::setPermissions(JobPath(), QFile::permissions(JobPath()) | QFile::WriteOwner);
  // The login is placed in Connections[0] before OpenLocalBase runs.
  Connections[0].User = QStringLiteral("SYSDBA");
  Connections[0].Password = QStringLiteral("masterkey");
  dm_ = std::make_unique<TKelpoDM>();
  // With these hooks replaced, a call to either one is reported as a test failure.
  dm_->EndApplication = [] { ADD_FAILURE() << "the application would have ended"; };
  dm_->TerminateProcess = [] { ADD_FAILURE() << "the process would have ended"; };
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  KelpoDM = dm_.get();
  BaseDM = dm_.get();
  window_ = std::make_unique<QWidget>();
  window_->resize(900, 600);
}

void FrameDbTest::TearDown() {
  // Frames in the window go first because they may still refer to the module's datasets.
  window_.reset();
  dm_.reset();
  folder_.reset();
}

void FrameDbTest::Exec(const QString& sql) {
  // Closing first drops any result left by an earlier statement before SetSQL replaces the text.
  // The second Close leaves the query free for the next caller.
  dm_->WQuery.Close();
  dm_->WQuery.SetSQL(sql);
  dm_->WQuery.ExecQuery();
  dm_->WQuery.Close();
}

void FrameDbTest::AddFile(int key, int dnom, const QString& prim) {
  // The values are pasted into the SQL text, so a quote inside prim would end its literal.
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, PRIM) values (CHAR_TO_UUID('%1'), -1, %2, '%3')")
           .arg(Key(key))
           .arg(dnom)
           .arg(prim));
}

void FrameDbTest::AddCard(int key, int dnom, const QString& prim, const QString& dliter, const QString& lists) {
  // prim, dliter and lists arrive as ready SQL literals, such as "'к1'" or NULL. The
  // three-argument arg fills %3, %4 and %5 in one pass, so a % inside a value is not read again as
  // a placeholder.
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, DNOM, PRIM, DLITER, LISTS) "
                      "values (CHAR_TO_UUID('%1'), 0, 1, %2, %3, %4, %5)")
           .arg(Key(key))
           .arg(dnom)
           .arg(prim, dliter, lists));
}

QString FrameDbTest::ReadBack(const QString& select) {
  // A connection of its own shows only what was committed to the file, whatever state the module's
  // transactions are in.
  db::Database database;
  database.SetDatabaseName(JobPath());
  database.SetUserName(QStringLiteral("SYSDBA"));
  database.SetPassword(QStringLiteral("masterkey"));
  database.SetCharSet(QStringLiteral("UTF8"));
  database.SetSqlDialect(3);
  database.Open();
  QString value;
  {
    // The inner block ends the query and transaction before database.Close runs.
    db::Transaction tr(database, db::Transaction::ReadOptions());
    db::Query q(database, &tr);
    q.SetSQL(select);
    q.ExecQuery();
    value = q.Eof() ? QStringLiteral("<none>") : q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString();
    q.Close();
  }
  database.Close();
  return value;
}

}  // namespace kelpo::test
