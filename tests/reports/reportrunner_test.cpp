// Running report templates through the PHP interpreter, and the report parameters.
#include <gtest/gtest.h>

#include <functional>
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/waitsplash.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "reports/integerintervalform.h"
#include "reports/reportrunner.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"
#include "support/testpaths.h"

namespace kelpo {
namespace {

// Prints what the template was given, as JSON, with the command line as every local user
// sees it in /proc.
const char* const kArgsTemplate = R"(<?php
echo json_encode(['args' => array_slice($argv, 1), 'password' => getenv('KELPO_PASSWORD'),
                  'cmdline' => file_get_contents('/proc/' . getmypid() . '/cmdline'),
                  'cwd' => getcwd(), 'ini' => php_ini_loaded_file(),
                  'temp' => getenv('KELPO_TEMP'), 'firebird' => getenv('FIREBIRD')],
                 JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES);
)";

// Each test gets its own program folder holding PHP and Templates subfolders and a copy of the
// built php.ini; TearDown removes the temp folder, so output files from one test's runs are gone
// before the next test starts.
class ReportRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT failing in SetUp stops the test before its body runs.
    ASSERT_TRUE(QDir().mkpath(folder_.path("PHP")));
    ASSERT_TRUE(QDir().mkpath(folder_.path("Templates")));
    ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + "PHP/php.ini", folder_.path("PHP/php.ini")));
  }
  void TearDown() override { RemoveTempFolder(); }

  // Writes the template under Templates and returns its full path, the form RunPhpReport takes.
  QString writeTemplate(const QString& name, const QByteArray& php) {
    folder_.write("Templates/" + name, php);
    return folder_.path("Templates/" + name);
  }
  // Returns an empty array when the file cannot be opened, so a missing output shows up as a
  // failed comparison.
  static QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Runs the argument-printing template and returns what it printed.
  QJsonObject runArgs(const QString& db, const QString& user, const QString& password, bool preview,
                      const QString& params) {
    const QString tpl = writeTemplate("args.php", kArgsTemplate);
    QString html;
    // If the run fails, the texts of every dialog the runner has shown so far are printed with the
    // failure.
    EXPECT_TRUE(RunPhpReport(tpl, db, user, html, preview, params, password)) << test::TestDialogs().texts().join("\n").toStdString();
    // html holds the path of the output file, not its text; output that is not a JSON object gives
    // an empty QJsonObject, so the field checks fail instead of throwing.
    return QJsonDocument::fromJson(read(html)).object();
  }

  test::TempProgramFolder folder_;
};

// Converts a JSON array to a string list; a non-array value gives an empty list and non-string
// elements become empty strings.
QStringList strings(const QJsonValue& array) {
  QStringList list;
  for (const QJsonValue& v : array.toArray()) list << v.toString();
  return list;
}

TEST_F(ReportRunnerTest, ArgumentsArriveInOrderAndIntact) {
  struct Case {
    QString db, user, password;
    bool preview;
    QString params;
    QStringList expected;
  };
  // Blanks, quotes, $ and backticks would be split or expanded if a shell took part in starting
  // the interpreter.
  const QString odd = QStringLiteral("/tmp/my base/\"quoted\" $HOME `id` 'x'.fdb");
  const QString pass = QStringLiteral("pa ss\"$PATH';&|<>*");
  // The arguments are the database, the user, an empty third argument in place of the password,
  // the preview flag as "1" or "0", then the parameters split at blanks, with double quotes
  // keeping "b c" together and :IDA replaced by a number.
  const Case cases[] = {
      {odd, "SYSDBA", pass, true, "", {odd, "SYSDBA", "", "1"}},
      {"", "", "", false, "", {"", "", "", "0"}},
      {"db.fdb", "Иван Петров", "секрет42", false, "a \"b c\" :IDA", {"db.fdb", "Иван Петров", "", "0", "a", "b c", "0"}},
  };
  for (const Case& c : cases) {
    const QJsonObject out = runArgs(c.db, c.user, c.password, c.preview, c.params);
    EXPECT_EQ(strings(out["args"]), c.expected) << c.db.toStdString();
    // The password comes in the environment, which only the same user can read.
    EXPECT_EQ(out["password"].toString(), c.password);
    // Skipped for an empty password, because every string contains the empty string.
    if (!c.password.isEmpty()) EXPECT_FALSE(out["cmdline"].toString().contains(c.password)) << c.password.toStdString();
  }
  // None of the three runs may show any dialog.
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

TEST_F(ReportRunnerTest, RunsInPhpFolderWithItsIniAndTheProgramsEnvironment) {
  const QJsonObject out = runArgs("db", "u", "p", false, "");
  // canonicalPath resolves symbolic links on both sides, so a temp folder reached through a link
  // still compares equal.
  EXPECT_EQ(QDir(out["cwd"].toString()).canonicalPath(), QDir(folder_.path("PHP")).canonicalPath());
  EXPECT_EQ(QFileInfo(out["ini"].toString()).canonicalFilePath(), QFileInfo(folder_.path("PHP/php.ini")).canonicalFilePath());
  // The environment variable must equal TempFolder() exactly, trailing slash included.
  EXPECT_EQ(out["temp"].toString(), TempFolder());
  EXPECT_EQ(out["firebird"].toString(), qEnvironmentVariable("FIREBIRD"));
}

TEST_F(ReportRunnerTest, EachRunWritesANewFileInThePrivateTempFolder) {
  const QString tpl = writeTemplate("page.php", "<?php echo '<p>Опись</p>';");
  QString first, second;
  ASSERT_TRUE(RunPhpReport(tpl, "db", "u", first, false, "", "p"));
  ASSERT_TRUE(RunPhpReport(tpl, "db", "u", second, true, "", "p"));
  // A braced GUID in lowercase hex followed by .html.
  const QRegularExpression name(R"(^\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}\.html$)");
  for (const QString& f : {first, second}) {
    // QFileInfo::path() drops the trailing separator that TempFolder() keeps, hence the added
    // slash.
    EXPECT_EQ(QFileInfo(f).path() + '/', TempFolder());
    EXPECT_TRUE(name.match(QFileInfo(f).fileName()).hasMatch()) << f.toStdString();
    EXPECT_EQ(QString::fromUtf8(read(f)), "<p>Опись</p>");
  }
  // Two runs of the same template, one plain and one preview, must not reuse a file name.
  EXPECT_NE(first, second);
}

TEST_F(ReportRunnerTest, FailingTemplateIsReported) {
  struct Case {
    const char* name;
    QByteArray php;  // empty: the template file does not exist
    QStringList inMessage;
  };
  const Case cases[] = {
      {"exit.php", "<?php echo 'half'; fwrite(STDERR, \"нет таблицы KATALOG\\n\"); exit(3);",
       {"exit.php", "код 3", "нет таблицы KATALOG"}},
      {"syntax.php", "<?php foo(;", {"syntax.php", "код 255", "syntax error"}},
      {"silent.php", "<?php ", {"silent.php", "ничего не вывел"}},
      {"missing.php", "", {"missing.php", "Could not open input file"}},
  };
  for (const Case& c : cases) {
    test::TestDialogs().clear();
    // The missing case passes a path that was never written.
    const QString tpl = c.php.isEmpty() ? folder_.path("Templates/" + QString(c.name)) : writeTemplate(c.name, c.php);
    QString html;
    EXPECT_FALSE(RunPhpReport(tpl, "db", "u", html, false, "", "p")) << c.name;
    EXPECT_FALSE(html.isEmpty()) << c.name;  // it ran; whatever it wrote is there
    // Exactly one error dialog per failing run; clearing the dialogs at the top of each pass keeps
    // earlier cases out of the count.
    ASSERT_EQ(test::TestDialogs().shown.size(), 1u) << c.name;
    EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Error);
    // The message names the template and then the exit code or the interpreter's standard error:
    // exit(3) gives "код 3", a parse error gives 255, and a template that prints nothing gets its
    // own text.
    for (const QString& part : c.inMessage)
      EXPECT_TRUE(test::TestDialogs().shown[0].text.contains(part))
          << c.name << ": " << test::TestDialogs().shown[0].text.toStdString();
  }
  // After four failures the wait splash level is back to zero, so every failing path ends its
  // wait.
  EXPECT_EQ(AppWaitSplash().Count(), 0);
}

TEST_F(ReportRunnerTest, MissingInterpreterIsReportedAndGivesNoFile) {
  const QString tpl = writeTemplate("args.php", kArgsTemplate);
  QTemporaryDir emptyBin;
  const QByteArray path = qgetenv("PATH");
  // An empty temporary folder as PATH leaves no interpreter to find.
  qputenv("PATH", QFile::encodeName(emptyBin.path()));
  QString html = "stale";
  const bool ok = RunPhpReport(tpl, "db", "u", html, false, "", "p");
  // PATH is restored before any assertion, so an early return from an ASSERT cannot leave it
  // pointing at the empty folder for later tests.
  qputenv("PATH", path);
  EXPECT_FALSE(ok);
  // Starting from "stale" shows the out parameter is cleared, not just left alone, when nothing
  // was started.
  EXPECT_TRUE(html.isEmpty());
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.startsWith("Не удалось запустить интерпретатор PHP"));
}

TEST_F(ReportRunnerTest, OutputFileThatCannotBeMadeIsNamedNotTakenForTheInterpreter) {
  const QString tpl = writeTemplate("args.php", kArgsTemplate);
  const QString temp = TempFolder();
  // An immutable folder refuses new files even to root.
  if (QProcess::execute("chattr", {"+i", temp}) != 0) GTEST_SKIP() << "chattr +i is not available here";
  QString html = "stale";
  const bool ok = RunPhpReport(tpl, "db", "u", html, false, "", "p");
  // Undone right after the run and before any assertion, so TearDown can still remove the folder.
  QProcess::execute("chattr", {"-i", temp});
  EXPECT_FALSE(ok);
  EXPECT_TRUE(html.isEmpty());
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  const QString text = test::TestDialogs().shown[0].text;
  EXPECT_TRUE(text.startsWith("Не удалось создать файл отчёта " + temp)) << text.toStdString();
  // The message must not blame the interpreter for a file the program itself failed to create.
  EXPECT_FALSE(text.contains("PHP"));
}

TEST_F(ReportRunnerTest, InterpreterGetsTheEndingSignalsTheProgramBlocks) {
  // The program blocks them from the top of main; a template must still end on logout.
  const QString tpl = writeTemplate("mask.php", R"(<?php
foreach (file('/proc/self/status') as $line)
  if (strncmp($line, 'SigBlk:', 7) === 0) echo trim(substr($line, 7));
)");
  // The test thread blocks SIGTERM, SIGINT and SIGHUP around the run to give the runner the
  // program's mask; the old mask is restored before any assertion.
  sigset_t set, old;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
  pthread_sigmask(SIG_BLOCK, &set, &old);
  QString html;
  const bool ok = RunPhpReport(tpl, "db", "u", html, false, "", "p");
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(ok);
  bool parsed = false;
  // SigBlk is a hexadecimal mask in which signal s is bit s-1: SIGTERM, signal 15 on Linux, is bit
  // 14 (0x4000), SIGINT 2 is bit 1 and SIGHUP 1 is bit 0.
  const qulonglong blocked = QString::fromLatin1(read(html)).toULongLong(&parsed, 16);
  ASSERT_TRUE(parsed) << read(html).toStdString();
  for (int s : {SIGTERM, SIGINT, SIGHUP}) EXPECT_EQ(blocked & (1ull << (s - 1)), 0u) << s;
}

TEST_F(ReportRunnerTest, WindowsKeepWorkingUnderTheWaitWindowWhileItRuns) {
  const QString tpl = writeTemplate("slow.php", "<?php usleep(400000); echo 'done';");
  int levelSeen = -1;
  // Fires only if the runner keeps processing events during the 400 ms sleep; -1 left in levelSeen
  // means it never ran during the run.
  QTimer::singleShot(50, [&] { levelSeen = AppWaitSplash().Count(); });
  QString html;
  ASSERT_TRUE(RunPhpReport(tpl, "db", "u", html, false, "", "p"));
  EXPECT_EQ(levelSeen, 1);  // the timer ran while the interpreter did
  EXPECT_EQ(AppWaitSplash().Count(), 0);
}

TEST_F(ReportRunnerTest, TemplateReadsTheDatabaseTheProgramHoldsOpen) {
  const QString path = folder_.path("job.fdb");
  // A copy of the built database; the copy may keep a read-only mode, hence the owner write bit
  // added next.
  ASSERT_TRUE(QFile::copy(test::BuiltProgramFolder() + "Templates/kelpo10.fdb", path));
  QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
  db::Database database;
  database.SetDatabaseName(path);
  database.SetUserName("SYSDBA");
  database.SetPassword("masterkey");
  // The program's own connection stays open through the run, so the template opens a second
  // connection to the same file.
  database.Open();
  // Cyrillic text and guillemets check the UTF8 charset from insert to page.
  database.Execute("insert into KSPRAV (GUID, KOD, TEXT) values (gen_uuid(), 1, 'Русский «язык»')");

  // The template connects with the path and user from its arguments and the password from
  // KELPO_PASSWORD, as the runner passes them.
  const QString tpl = writeTemplate("ksprav.php", R"(<?php
$db = new PDO("firebird:dbname={$argv[1]};charset=UTF8", $argv[2], getenv('KELPO_PASSWORD'),
              [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
foreach ($db->query('select TEXT from KSPRAV where KOD = 1') as $row) echo $row[0], "\n";
)");
  QString html;
  EXPECT_TRUE(RunPhpReport(tpl, path, "SYSDBA", html, false, "", "masterkey"))
      << test::TestDialogs().texts().join("\n").toStdString();
  EXPECT_EQ(QString::fromUtf8(read(html)), "Русский «язык»\n");

  // The program's own connection is still in working order.
  db::Transaction tr(database, db::Transaction::ReadOptions());
  db::Query q(database, &tr);
  q.SetSQL("select count(*) from KSPRAV where KOD = 1");
  q.ExecQuery();
  EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}

TEST(ReportParams, PlaceholdersAreFilled) {
  struct Case {
    QString params;
    bool preview;
    QString expected;
  };
  test::TempProgramFolder folder;
  // CurIDA is global state; :IDA in any letter case is replaced by it.
  CurIDA = 7;
  // A preview fills :I1 and :I2 with 1 and 20 without a dialog. Outside a preview nothing is asked
  // unless both :I1 and :I2 appear exactly, so ":i1" and "only :I1" stay as written. ":I10" shows
  // plain text replacement: :I1 becomes 1 and the trailing 0 stays, giving "10".
  const Case cases[] = {
      {"", false, ""},
      {"id=:IDA&x=:ida&y=:IdA", false, "id=7&x=7&y=7"},
      {"from :I1 to :I2", true, "from 1 to 20"},
      {"from :i1 to :I2", false, "from :i1 to :I2"},  // the presence test is exact: no dialog
      {":I10 :I2", true, "10 20"},                      // plain text matching
      {"only :I1", false, "only :I1"},
  };
  for (const Case& c : cases) {
    QString result;
    FillReportParams(c.params, c.preview, result);
    EXPECT_EQ(result, c.expected) << c.params.toStdString();
  }
}

TEST(ReportParams, IntervalIsAskedOutsideAPreview) {
  test::TempProgramFolder folder;
  bool shown = false;
  // A zero-delay timer fires once the modal dialog's event loop runs, so it finds the form as the
  // active modal widget; an ASSERT in the lambda only returns from the lambda.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TIntegerIntervalForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    shown = true;
    EXPECT_EQ(form->windowTitle(), "Задайте интервал");
    EXPECT_EQ(form->cxSpinEdit1->value(), 1);
    EXPECT_EQ(form->cxSpinEdit1->minimum(), 1);
    form->cxSpinEdit1->setValue(5);
    form->cxSpinEdit2->setValue(12);
    // cxButton1 accepts; after the dialog, ":i1" in lower case is replaced too, so ":I1-:I2-:i1"
    // becomes "5-12-5".
    form->findChild<QPushButton*>("cxButton1")->click();
  });
  QString result;
  EXPECT_TRUE(FillReportParams(":I1-:I2-:i1", false, result));
  EXPECT_TRUE(shown);
  EXPECT_EQ(result, "5-12-5");

  // Closing the window by its frame or "Отмена" runs nothing.
  const std::function<void(TIntegerIntervalForm*)> cancels[] = {
      [](TIntegerIntervalForm* form) { form->close(); },
      [](TIntegerIntervalForm* form) { form->findChild<QPushButton*>("cxButton2")->click(); },
  };
  for (const auto& cancel : cancels) {
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TIntegerIntervalForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      // The changed value must not reach the result when the dialog is cancelled.
      form->cxSpinEdit2->setValue(3);
      cancel(form);
    });
    // A cancelled dialog makes FillReportParams return false; MakeReportUrl shows its own dialog
    // and returns false as well.
    EXPECT_FALSE(FillReportParams(":I1-:I2", false, result));
    QString query;
    QTimer::singleShot(0, [&] { cancel(qobject_cast<TIntegerIntervalForm*>(QApplication::activeModalWidget())); });
    EXPECT_FALSE(MakeReportUrl("&a=:I1&b=:I2", false, query, TConParams{}));
  }
}

TEST(ReportParams, ServerQueryKeepsConnectionValuesApart) {
  test::TempProgramFolder folder;
  CurIDA = 3;
  TConParams server;
  server.Path = "/data/arch ive.fdb";
  server.User = "user";
  // URL separators and a placeholder, all inside the password.
  server.Password = "a&b=c :IDA#";
  QString query;
  MakeReportUrl("&fond = :IDA&from=:I1&to=:I2", true, query, server);
  // Connection values are percent-encoded, so the password's & and = cannot split the query and
  // its :IDA is not replaced. Each placeholder becomes an empty value, and the filled value
  // follows under its own name: "fond = :IDA" gives "fond=&ida=3", with the blanks around =
  // dropped. A preview gives 1 and 20 for :I1 and :I2.
  EXPECT_EQ(query,
            "?basename=127.0.0.1:%2Fdata%2Farch%20ive.fdb&user=user&passwd=a%26b%3Dc%20%3AIDA%23"
            "&preview=1&fond=&ida=3&from=&i1=1&to=&i2=20");
}

}  // namespace
}  // namespace kelpo
