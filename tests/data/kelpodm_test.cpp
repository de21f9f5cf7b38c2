// The main data module: opening a job file with every way it can fail, and what its datasets
// write and show.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "common/programfolder.h"
#include "data/dmfixture.h"
#include "data/oldfiles.h"
#include "data/kelpopictures.h"
#include "data/schema_sql.h"
#include "platform/db/statement.h"
#include "support/scripteddialogs.h"
#include "support/testpaths.h"

namespace kelpo::test {
namespace {

using sql::Text;

// True when any of the module's three main datasets is still active; a refused opening must leave
// this false.
bool AnyDatasetOpen(TKelpoDM& dm) { return dm.Docs.Active() || dm.Delo.Active() || dm.Docs1.Active(); }

bool AllDatasetsOpen(TKelpoDM& dm) { return dm.Docs.Active() && dm.Delo.Active() && dm.Docs1.Active(); }

// A file of the test's own with no generator VERSION at all.
QString FileWithoutVersion(const QString& path) {
  // Creates a new database holding only a KATALOG table, so the file has no VERSION generator for
  // the module to read.
  db::Database d;
  d.SetDatabaseName(path);
  d.CreateDatabase();
  d.Execute(QStringLiteral("create table KATALOG (GUID char(16) character set octets)"));
  d.Close();
  return path;
}

// The template opens with no box, all three datasets active, its own name and the UTF8 character
// set, and without asking the application to end.
TEST_F(DataModuleTest, OpensTheTemplateWithItsDatasets) {
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  EXPECT_TRUE(TestDialogs().shown.empty());
  EXPECT_TRUE(AllDatasetsOpen(*dm_));
  EXPECT_EQ(dm_->ibase.DatabaseName(), JobPath());
  EXPECT_EQ(dm_->ibase.CharSet(), QStringLiteral("UTF8"));
  EXPECT_EQ(ended_, 0);
}

// A path that does not exist is refused before the file already open is touched: one error box,
// and the connection and datasets stay as they were.
TEST_F(DataModuleTest, MissingPathKeepsTheOpenFileOpen) {
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  const QString missing = dir_.filePath(QStringLiteral("нет такого.fdb"));
  EXPECT_FALSE(dm_->OpenLocalBase(missing));
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].text, QStringLiteral("БД отсутствует:\n") + missing);
  EXPECT_EQ(TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_TRUE(dm_->ibase.Connected());
  EXPECT_EQ(dm_->ibase.DatabaseName(), JobPath());
  EXPECT_TRUE(AllDatasetsOpen(*dm_));
  // A folder is no file either.
  EXPECT_FALSE(dm_->OpenLocalBase(dir_.path()));
  EXPECT_TRUE(AllDatasetsOpen(*dm_));
}

// One refused file: its name for the test, how to make it, and the single box expected.
struct Refusal {
  const char* name;
  int version;  // 0: no generator VERSION; 3 to 9: a file of that version whose step is missing
  const char* message;
};

// A blank file of an old version (3 to 9) in the test's folder.
QString OldVersionFile(const QString& path, int version) {
  // Any earlier file of that name is removed first, because QFile::copy will not overwrite it.
  QFile::remove(path);
  EXPECT_TRUE(QFile::copy(BlankOfVersion(version), path));
  QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
  return path;
}

class RefusedFile : public DataModuleTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedFile, IsClosedAndAnotherFileOpensAfterIt) {
  const Refusal& r = GetParam();
  const QString old = dir_.filePath(QStringLiteral("old.fdb"));
  QString path;
  // Version 0 builds a file without the generator, kOldestUpgradableVersion and above copies a
  // blank old file and clears its step, and anything lower restarts the template's generator, for
  // example at 2.
  if (r.version == 0) {
    path = FileWithoutVersion(old);
  } else if (r.version >= kOldestUpgradableVersion) {
    path = OldVersionFile(old, r.version);
    // Steps are indexed from the oldest upgradable version, so version 5 clears the entry at 5 −
    // kOldestUpgradableVersion and leaves a gap in the chain.
    dm_->UpgradeSteps[static_cast<size_t>(r.version - kOldestUpgradableVersion)] = nullptr;
  } else {
    path = VersionFile(QStringLiteral("old.fdb"), r.version);
  }
  // The template is opened first, so the refusal must also close a file that is already open.
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  EXPECT_FALSE(dm_->OpenLocalBase(path));
  EXPECT_EQ(Shown(), QStringList{QString::fromUtf8(r.message)});
  EXPECT_FALSE(dm_->ibase.Connected());
  EXPECT_FALSE(AnyDatasetOpen(*dm_));
  EXPECT_EQ(ended_, 0);
  // Nothing beside the file was made and the file keeps its version.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);
  // A file without the generator has no version to read back.
  if (r.version != 0)
    EXPECT_EQ(IsqlRunner(path).scalar(QStringLiteral("select gen_id(VERSION, 0) from rdb$database;")),
              QString::number(r.version));

  // The earlier box is cleared, so the reopening is judged only by the boxes it shows itself.
  TestDialogs().clear();
  EXPECT_TRUE(dm_->OpenLocalBase(JobPath()));
  EXPECT_TRUE(AllDatasetsOpen(*dm_));
  EXPECT_TRUE(Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Versions, RefusedFile,
    ::testing::Values(
        Refusal{"NoGenerator", 0,
                "Внимание!\nБД имеет устаревший формат!\nОбновление БД в текущей версии Вердинока - невозможно!"},
        Refusal{"Version2", 2,
                "Внимание!\nБД имеет устаревший формат!\nОбновление БД в текущей версии Вердинока - невозможно!"},
        // A chain with a gap: nothing may be changed.
        Refusal{"Version5WithoutItsStep", 5,
                "Внимание!\nБД имеет устаревший формат (версия 5)!\nОбновление БД до версии 10 этой сборкой "
                "программы не поддерживается. Файл оставлен без изменений."}),
    [](const auto& info) { return std::string(info.param.name); });

// Version 11 lies above the program's own version, and such a file opens with no box at all.
TEST_F(DataModuleTest, NewerVersionOpensWithoutAnnouncement) {
  const QString path = VersionFile(QStringLiteral("newer.fdb"), 11);
  ASSERT_TRUE(dm_->OpenLocalBase(path));
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_TRUE(AllDatasetsOpen(*dm_));
}

TEST_F(DataModuleTest, RemoteOpeningRefusesOlderVersionsWithoutUpgrading) {
  // Every step is replaced by one that fails the test, so the remote opening proves it calls no
  // step.
  dm_->UpgradeSteps.fill([](const QString&) -> bool {
    ADD_FAILURE() << "no upgrade on a remote opening";
    return false;
  });
  const QString path = OldVersionFile(dir_.filePath(QStringLiteral("v9.fdb")), 9);
  EXPECT_FALSE(dm_->OpenRemoteBase(path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey")));
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("БД имеет устаревший формат!\nПодключение невозможно!")});
  EXPECT_FALSE(dm_->ibase.Connected());
  // After the refusal, a remote opening of the template with the same login still succeeds.
  EXPECT_TRUE(dm_->OpenRemoteBase(JobPath(), QStringLiteral("SYSDBA"), QStringLiteral("masterkey")));
  EXPECT_TRUE(AllDatasetsOpen(*dm_));
}

TEST_F(DataModuleTest, OlderVersionRunsEachStepOnceAfterOneAnnouncement) {
  // The real steps read their templates from the built program folder. The folder is set back
  // before the assert, so a failed opening does not leave it set for later tests.
  SetProgramFolder(BuiltProgramFolder());  // the templates of the steps
  const QString path = OldVersionFile(dir_.filePath(QStringLiteral("v7.fdb")), 7);
  std::vector<std::pair<int, QString>> calls;
  for (int k = kOldestUpgradableVersion; k < kCurrentSchemaVersion; ++k) {
    TKelpoDM::UpgradeStep& step = dm_->UpgradeSteps[static_cast<size_t>(k - kOldestUpgradableVersion)];
    // real = step copies the real step into the lambda before step is overwritten. The wrapper
    // checks that the connection is open, records the version and file name, and then runs the
    // real step.
    step = [&, k, real = step](const QString& fname) {
      EXPECT_TRUE(dm_->ibase.Connected());
      calls.emplace_back(k, fname);
      return real(fname);
    };
  }
  const bool opened = dm_->OpenLocalBase(path);
  SetProgramFolder(QString());
  ASSERT_TRUE(opened);
  EXPECT_EQ(Shown(), QStringList{QStringLiteral(
                         "Внимание!\nБД имеет устаревший формат!\nСейчас будет произведено обновление БД до версии 10.")});
  // From version 7, steps 7, 8 and 9 each run once, in order and on the same path, after a single
  // announcement of the upgrade to 10.
  const std::vector<std::pair<int, QString>> expected{{7, path}, {8, path}, {9, path}};
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(AllDatasetsOpen(*dm_));
}

TEST_F(DataModuleTest, FailedUpgradeStepEndsTheChainAndClosesTheFile) {
  const QString path = OldVersionFile(dir_.filePath(QStringLiteral("v7.fdb")), 7);
  std::vector<int> calls;
  for (int k = kOldestUpgradableVersion; k < kCurrentSchemaVersion; ++k)
    dm_->UpgradeSteps[static_cast<size_t>(k - kOldestUpgradableVersion)] = [&, k](const QString&) {
      calls.push_back(k);
      return k != 8;
    };
  EXPECT_FALSE(dm_->OpenLocalBase(path));
  // Step 9 never runs once step 8 has failed, and the file ends up closed.
  EXPECT_EQ(calls, (std::vector<int>{7, 8}));
  EXPECT_FALSE(dm_->ibase.Connected());
  EXPECT_FALSE(AnyDatasetOpen(*dm_));
}

struct BadFile {
  const char* name;
  // Writes the bad file at path; templatePath lets a case derive it from the template.
  void (*make)(const QString& path, const QString& templatePath);
  const char* cause;  // the one line under the heading
};

// An ASSERT here returns only from this helper, so a failed open leaves the file unwritten and the
// test goes on.
void WriteFile(const QString& path, const QByteArray& content) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
}

const BadFile kBadFiles[] = {
    {"ZeroBytes", [](const QString& p, const QString&) { WriteFile(p, {}); }, "Файл не является базой данных."},
    {"ShortText", [](const QString& p, const QString&) { WriteFile(p, "это не база данных\n"); },
     "Файл не является базой данных."},
    {"LongText", [](const QString& p, const QString&) { WriteFile(p, QByteArray("это не база данных\n").repeated(2000)); },
     "Файл не является базой данных."},
    {"Truncated",
     [](const QString& p, const QString& t) {
       QFile f(t);
       ASSERT_TRUE(f.open(QIODevice::ReadOnly));
       // Keeps half of the template's bytes, so the file is shorter than its header says.
       WriteFile(p, f.read(f.size() / 2));
     },
     "Файл базы данных повреждён: он короче, чем записано в его заголовке."},
    {"MadeByFirebird25",
     [](const QString& p, const QString& t) {
       // The header page's on-disk structure number of a file made by Firebird 2.5 (ODS 11).
       ASSERT_TRUE(QFile::copy(t, p));
       // Overwrites two bytes at offset 18 of a full template copy with the value named in the
       // comment above; the rest of the file stays intact.
       QFile f(p);
       ASSERT_TRUE(f.open(QIODevice::ReadWrite));
       ASSERT_TRUE(f.seek(18));
       f.write(QByteArray::fromHex("0b80"));
     },
     "Файл создан другой версией Firebird (например, 2.5), и его формат эта версия прочитать не может. "
     "Сохраните файл программой gbak из Firebird 2.5 и восстановите его программой gbak из Firebird 3."},
};

class UnopenableFile : public DataModuleTest, public ::testing::WithParamInterface<BadFile> {};

// Unlike a refused file, a file the engine cannot open asks the application to end once. The box
// is a fixed heading followed by the single cause line.
TEST_P(UnopenableFile, NamesTheCauseInOneLineClosesEverythingAndEndsTheApplication) {
  const BadFile& b = GetParam();
  const QString path = dir_.filePath(QStringLiteral("bad.fdb"));
  b.make(path, TemplatePath());
  // The template is open first, so the test also shows that the failure closes it.
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  EXPECT_FALSE(dm_->OpenLocalBase(path));
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].text,
            QStringLiteral("Ошибка открытия БД!\nВозможно неверный логин или пароль!\n") + QString::fromUtf8(b.cause));
  EXPECT_EQ(ended_, 1);
  EXPECT_FALSE(dm_->ibase.Connected());
  EXPECT_FALSE(AnyDatasetOpen(*dm_));
}

INSTANTIATE_TEST_SUITE_P(Files, UnopenableFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataModuleTest, FileHeldByAnEngineInSuperModeIsNamedAsBusy) {
  // isql-fb on Debian's own root (ServerMode Super, a lock folder of its own) holds the file.
  const QString path = CopyTemplate(QStringLiteral("held.fdb"));
  // A lock folder of its own keeps the holder's engine apart from the engine the module uses, so
  // the file is held by another engine instance; the temporary folder goes away with the test.
  QTemporaryDir locks;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FIREBIRD"), QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"));
  env.insert(QStringLiteral("FIREBIRD_LOCK"), locks.path());
  QProcess holder;
  holder.setProcessEnvironment(env);
  holder.setProcessChannelMode(QProcess::MergedChannels);
  // Started without -b and left reading standard input, so isql keeps the file attached until its
  // input is closed.
  holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
  ASSERT_TRUE(holder.waitForStarted());
  holder.write("set list on; select 7 as HELD from rdb$database;\n");
  QByteArray out;
  while (!out.contains("HELD") && holder.waitForReadyRead(20000)) out += holder.readAll();
  ASSERT_TRUE(out.contains("HELD")) << out.toStdString();

  EXPECT_FALSE(dm_->OpenLocalBase(path));
  // Closing standard input lets isql exit and release the file.
  holder.closeWriteChannel();
  holder.waitForFinished(20000);
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].text,
            QStringLiteral("Ошибка открытия БД!\nВозможно неверный логин или пароль!\n"
                           "Файл занят другой программой: его держит открытым другой экземпляр ядра базы данных."));
  EXPECT_EQ(ended_, 1);
}

// Each name exists as a file but cannot be opened by the engine: one contains a colon, the other
// ends in a space. The file already open, its datasets and ended_ must all stay unchanged.
TEST_F(DataModuleTest, NameTheEngineCannotOpenIsRefusedAndTheOpenFileStays) {
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  for (const QString& name : {QStringLiteral("a:b.fdb"), QStringLiteral("blank.fdb ")}) {
    TestDialogs().clear();
    const QString path = CopyTemplate(name);
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_FALSE(dm_->OpenLocalBase(path));
    ASSERT_EQ(TestDialogs().shown.size(), 1u) << name.toStdString();
    EXPECT_EQ(TestDialogs().shown[0].type, MsgType::Error);
    EXPECT_TRUE(dm_->ibase.Connected());
    EXPECT_EQ(dm_->ibase.DatabaseName(), JobPath());
    EXPECT_TRUE(dm_->Delo.Active());
    EXPECT_EQ(ended_, 0);
  }
}

// A pointer to one of the module's datasets, with the box its failure to open must show.
struct BrokenDataset {
  const char* name;
  db::Dataset TKelpoDM::*dataset;
  const char* message;
};

class DatasetFailing : public DataModuleTest, public ::testing::WithParamInterface<BrokenDataset> {};

TEST_P(DatasetFailing, ShowsItsOwnMessageAndClosesTheFile) {
  const BrokenDataset& b = GetParam();
  (*dm_.*b.dataset).SetSelectSQL(QStringLiteral("select NOSUCH from KATALOG"));
  EXPECT_FALSE(dm_->OpenLocalBase(JobPath()));
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].text, QString::fromUtf8(b.message));
  EXPECT_EQ(TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_FALSE(dm_->ibase.Connected());
  EXPECT_FALSE(AnyDatasetOpen(*dm_));
  // A failing dataset closes the file but, unlike an unopenable file, does not end the
  // application.
  EXPECT_EQ(ended_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Datasets, DatasetFailing,
    ::testing::Values(BrokenDataset{"Cards", &TKelpoDM::Docs, "Ошибка открытия таблицы каталожных катрочек!"},
                      BrokenDataset{"Files", &TKelpoDM::Delo, "Ошибка открытия таблицы дел!"},
                      BrokenDataset{"Documents", &TKelpoDM::Docs1, "Ошибка открытия таблицы документов!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every statement of the module, prepared as the module holds it, against the template.
TEST_F(DataModuleTest, EveryStatementRunsAgainstTheTemplate) {
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  std::vector<std::pair<QString, db::Dataset*>> datasets{
      {"Delo", &dm_->Delo}, {"Docs1", &dm_->Docs1}, {"Docs", &dm_->Docs}, {"BFiles", &dm_->BFiles},
      {"DirList", &dm_->DirList}, {"FileList", &dm_->FileList}};
  // The six reference lists are reached through Sprav(n) and named LPSprav1 to LPSprav6.
  for (int n = 1; n <= 6; ++n) datasets.emplace_back(QStringLiteral("LPSprav%1").arg(n), dm_->Sprav(n));
  for (const auto& [name, ds] : datasets) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_NO_THROW(ds->Open());
    // Each non-empty insert, update, delete and refresh statement is only prepared on WriteTrans,
    // not run, so the template's rows stay unchanged.
    for (const QString& sql : {ds->InsertSQL(), ds->UpdateSQL(), ds->DeleteSQL(), ds->RefreshSQL()}) {
      if (sql.isEmpty()) continue;
      db::Statement s(&dm_->ibase);
      s.SetSQL(sql);
      EXPECT_NO_THROW(s.Prepare(dm_->WriteTrans)) << sql.toStdString();
    }
  }
  // The export and key queries are executed and closed one by one.
  for (db::Query* q : {&dm_->DeloExport, &dm_->KatExport, &dm_->GuidQuery}) {
    EXPECT_NO_THROW(q->ExecQuery()) << q->SQLText().toStdString();
    q->Close();
  }
}

TEST_F(DataModuleTest, CardSelectTakesTheFiltersInLines13And14) {
  // Card 1 has fond, inventory and file numbers; card 2 has only a fond.
  exec(AddCardSql(1, {{"FNOM", "5"}, {"ONOM", "1"}, {"DNOM", "2"}, {"KCODE", Text("полный")}}) +
       AddCardSql(2, {{"FNOM", "5"}, {"KCODE", Text("неполный")}}));
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  EXPECT_EQ(dm_->Docs.RecordCount(), 2);
  // A reference to the select lines, which are changed in place while the dataset is closed and
  // take effect when it opens again.
  QStringList& lines = dm_->Docs.SelectSQL();
  ASSERT_EQ(lines.size(), 16);
  EXPECT_TRUE(lines[13].isEmpty());
  EXPECT_TRUE(lines[14].isEmpty());
  dm_->Docs.Close();
  lines[13] = sql::CipherFilter();
  dm_->Docs.Open();
  ASSERT_EQ(dm_->Docs.RecordCount(), 1);
  EXPECT_EQ(dm_->Docs.FieldByName("GUID").AsString(), Key(2));
}

TEST_F(DataModuleTest, NewDocumentTakesKindAndParentFromTheCurrentFile) {
  exec(AddFileSql(1, "1", -1, Text("Дело 1")) + AddFileSql(2, "2", -7, Text("Кинодело")));
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  // File 2 has KTYPE -7; the appended document takes KTYPE 7 and file 2 as its parent, with only
  // LNOM set by hand.
  ASSERT_TRUE(dm_->Delo.Locate("GUID", Key(2)));
  dm_->Docs1.Append();
  dm_->Docs1.FieldByName("LNOM").SetAsInteger(1);
  dm_->Docs1.Post();
  const QString key = dm_->Docs1.FieldByName("GUID").AsString();
  // The new key is 36 characters long, different from both file keys, and matches the stored GUID
  // read back as text.
  EXPECT_EQ(key.size(), 36);
  EXPECT_NE(key, Key(1));
  EXPECT_NE(key, Key(2));
  const IsqlResult r = exec(QStringLiteral(
      "select KTYPE, UUID_TO_CHAR(GUID_PARENT) as PARENT, UUID_TO_CHAR(GUID) as GUID from KATALOG where KTYPE > 0;"));
  ASSERT_EQ(r.rows.size(), 1);
  EXPECT_EQ(r.rows[0].value("KTYPE"), QStringLiteral("7"));
  EXPECT_EQ(r.rows[0].value("PARENT"), Key(2));
  EXPECT_EQ(r.rows[0].value("GUID"), key);
  EXPECT_EQ(dm_->Docs1.RecordCount(), 1);
}

TEST_F(DataModuleTest, NoDocumentWithoutAFile) {
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  // With no current file, Append throws and leaves Docs1 browsing and empty, and nothing is
  // written.
  EXPECT_THROW(dm_->Docs1.Append(), db::DbError);
  EXPECT_EQ(dm_->Docs1.State(), db::DataSetState::Browse);
  EXPECT_TRUE(dm_->Docs1.IsEmpty());
  EXPECT_EQ(count("select count(*) from KATALOG;"), 0);
}

TEST_F(DataModuleTest, EmptyPlainTextsAreStoredAsNullAndAnEmptyTitleStays) {
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  dm_->Delo.Append();
  dm_->Delo.FieldByName("DNOM").SetAsInteger(12);
  dm_->Delo.FieldByName("KTYPE").SetAsInteger(-3);
  dm_->Delo.FieldByName("NAME").SetAsString("");
  dm_->Delo.FieldByName("PRIM").SetAsString("");
  dm_->Delo.FieldByName("IND").SetAsString("И-1");
  dm_->Delo.Post();
  const QString guid = dm_->Delo.FieldByName("GUID").AsString();
  // NAME is cast to VARCHAR because isql list output shows a blob only by its id.
  const QString columns = QStringLiteral(
      "select GPODLINNOST, GLANGUAGE, GIZO, GKODFOTO, GMESTO, GSOHRANNOST, PRIM, IND, "
      "cast(NAME as varchar(10)) as NAME from KATALOG where GUID = CHAR_TO_UUID('%1');")
                              .arg(guid);
  IsqlResult r = exec(columns);
  ASSERT_EQ(r.rows.size(), 1);
  // Empty strings posted to these plain texts and reference columns are stored as NULL, while the
  // empty NAME stays an empty, non-null text.
  for (const char* c : {"GPODLINNOST", "GLANGUAGE", "GIZO", "GKODFOTO", "GMESTO", "GSOHRANNOST", "PRIM"})
    EXPECT_TRUE(r.rows[0].isNull(c)) << c;
  EXPECT_EQ(r.rows[0].value("IND"), QStringLiteral("И-1"));
  EXPECT_FALSE(r.rows[0].isNull("NAME"));
  EXPECT_EQ(r.rows[0].value("NAME"), QString());

  // A reference chosen and cleared again.
  dm_->Delo.Edit();
  // Setting a reference key stores it; setting "" afterwards stores NULL again.
  dm_->Delo.FieldByName("GIZO").SetAsString(Key(9));
  dm_->Delo.Post();
  EXPECT_FALSE(exec(columns).rows[0].isNull("GIZO"));
  dm_->Delo.Edit();
  dm_->Delo.FieldByName("GIZO").SetAsString("");
  dm_->Delo.Post();
  EXPECT_TRUE(exec(columns).rows[0].isNull("GIZO"));
}

TEST_F(DataModuleTest, NewCardsAndReferenceEntriesGetKeysOfTheirOwn) {
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  dm_->Docs.Append();
  dm_->Docs.FieldByName("FNOM").SetAsInteger(3);
  dm_->Docs.Post();
  dm_->LPSprav4.Open();
  dm_->LPSprav4.Append();
  dm_->LPSprav4.FieldByName("TEXT").SetAsString("Код 1");
  dm_->LPSprav4.Post();
  // The card posted through Docs is stored with KTYPE 0.
  EXPECT_EQ(count("select count(*) from KATALOG where KTYPE = 0 and FNOM = 3;"), 1);
  // The LPSprav4 entry is stored in KSPRAV with KOD 4, and its key is the one the dataset shows.
  EXPECT_EQ(exec("select UUID_TO_CHAR(GUID) as G from KSPRAV where KOD = 4 and TEXT = 'Код 1';").column("G"),
            QStringList{dm_->LPSprav4.FieldByName("GUID").AsString()});
  EXPECT_NE(dm_->Docs.FieldByName("GUID").AsString(), dm_->LPSprav4.FieldByName("GUID").AsString());
}

TEST_F(DataModuleTest, DocumentsFollowTheCurrentFile) {
  exec(AddFileSql(1, "1", -1, Text("А")) + AddFileSql(2, "2", -4, Text("Б")) + AddDocumentSql(11, 1, 1, "1") +
       AddDocumentSql(12, 1, 1, "2") + AddDocumentSql(21, 2, 4, "1") + AddCardSql(30, {{"FNOM", "1"}}));
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  // After opening, Delo stands on file 1, and Docs1 shows that file's two documents; moving Delo
  // to file 2 and back changes Docs1 with it. The card is never listed.
  EXPECT_EQ(dm_->Delo.FieldByName("GUID").AsString(), Key(1));
  EXPECT_EQ(dm_->Docs1.RecordCount(), 2);
  EXPECT_EQ(dm_->Docs1.FieldByName("GUID").AsString(), Key(11));
  dm_->Delo.Next();
  EXPECT_EQ(dm_->Docs1.RecordCount(), 1);
  EXPECT_EQ(dm_->Docs1.FieldByName("GUID").AsString(), Key(21));
  EXPECT_EQ(dm_->Docs1.FieldByName("GUID_PARENT").AsString(), Key(2));
  dm_->Delo.First();
  EXPECT_EQ(dm_->Docs1.RecordCount(), 2);
}

TEST_F(DataModuleTest, FileFieldsCalculatedOverNullZeroAndPositive) {
  struct Row {
    const char *filecount, *filechildcount, *childcount;
    int ktype;
    const char *dnom, *dliter, *name;
    int pvis, dvis;
    const char *stype, *caption;
  };
  // By this table, PVIS is 1 when FILECOUNT is positive, 2 when only FILECHILDCOUNT is, and 0
  // otherwise; DVIS is 1 when CHILDCOUNT is positive. For example "2" with letter 'а' and NULL
  // name gives "Дело № 2а. \"\"", and a NULL number gives "Дело № . ".
  const Row rows[] = {
      {"NULL", "NULL", "NULL", -1, "1", "NULL", "'Опись'", 0, 0, "у", "Дело № 1. \"Опись\""},
      {"0", "4", "0", -3, "2", "'а'", "NULL", 2, 0, "л/с", "Дело № 2а. \"\""},
      {"1", "4", "2", -7, "3", "NULL", "'Фильм'", 1, 1, "кино", "Дело № 3. \"Фильм\""},
      {"0", "0", "3", -10, "4", "NULL", "''", 0, 1, "м.ф.", "Дело № 4. \"\""},
      {"NULL", "0", "NULL", -11, "NULL", "NULL", "'Без номера'", 0, 0, "", "Дело № . \"Без номера\""},
  };
  QString script;
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    const Row& r = rows[i];
    // The counts are set by an update after the insert, as NULL, zero or positive literals.
    script += AddFileSql(i + 1, r.dnom, r.ktype, r.name, r.dliter) +
              QStringLiteral("update KATALOG set FILECOUNT = %1, FILECHILDCOUNT = %2, CHILDCOUNT = %3 where GUID = %4;\n")
                  .arg(r.filecount, r.filechildcount, r.childcount, KeyLiteral(i + 1));
  }
  exec(script);
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    SCOPED_TRACE(i);
    const Row& r = rows[i];
    ASSERT_TRUE(dm_->Delo.Locate("GUID", Key(i + 1)));
    EXPECT_EQ(dm_->Delo.FieldByName("PVIS").AsInteger(), r.pvis);
    EXPECT_EQ(dm_->Delo.FieldByName("DVIS").AsInteger(), r.dvis);
    EXPECT_EQ(dm_->Delo.FieldByName("STYPE").AsString(), QString::fromUtf8(r.stype));
    EXPECT_EQ(dm_->Delo.FieldByName("FULLCAPTION").AsString(), QString::fromUtf8(r.caption));
  }
}

TEST_F(DataModuleTest, CardAndDocumentFieldsCalculatedOverNullZeroAndPositive) {
  struct Card {
    const char *fnom, *onom, *oliter, *dnom, *filecount;
    bool showsCode;  // else KCODE
    int pvis;
  };
  // By this table, CCODE shows CODE only for cards with a positive fond, a file number, and either
  // a positive inventory or a non-empty letter; otherwise it shows KCODE. PVIS is 1 only when
  // FILECOUNT is positive.
  const Card cards[] = {
      {"5", "0", "''", "3", "NULL", false, 0},  {"5", "0", "'а'", "3", "0", true, 0},
      {"5", "2", "NULL", "NULL", "2", false, 1}, {"NULL", "2", "NULL", "3", "NULL", false, 0},
      {"5", "2", "NULL", "3", "1", true, 1},     {"0", "2", "'б'", "3", "0", false, 0},
  };
  QString script = AddFileSql(100, "1", -1, Text("Дело"));
  for (int i = 0; i < static_cast<int>(std::size(cards)); ++i) {
    const Card& c = cards[i];
    script += AddCardSql(i + 1, {{"FNOM", c.fnom},
                                 {"ONOM", c.onom},
                                 {"OLITER", c.oliter},
                                 {"DNOM", c.dnom},
                                 {"KCODE", Text(QStringLiteral("К%1").arg(i))}}) +
              QStringLiteral("update KATALOG set FILECOUNT = %1 where GUID = %2;\n").arg(c.filecount, KeyLiteral(i + 1));
    // Each card has a document under file 100 with the same FILECOUNT, so Docs1 must show the same
    // PVIS.
    script += AddDocumentSql(50 + i, 100, 1, QString::number(i + 1)) +
              QStringLiteral("update KATALOG set FILECOUNT = %1 where GUID = %2;\n").arg(c.filecount, KeyLiteral(50 + i));
  }
  exec(script);
  ASSERT_TRUE(dm_->OpenLocalBase(JobPath()));
  for (int i = 0; i < static_cast<int>(std::size(cards)); ++i) {
    SCOPED_TRACE(i);
    const Card& c = cards[i];
    ASSERT_TRUE(dm_->Docs.Locate("GUID", Key(i + 1)));
    const QString code = dm_->Docs.FieldByName("CODE").AsString();
    EXPECT_EQ(dm_->Docs.FieldByName("CCODE").AsString(), c.showsCode ? code : QStringLiteral("К%1").arg(i));
    if (c.showsCode) EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(dm_->Docs.FieldByName("PVIS").AsInteger(), c.pvis);
    ASSERT_TRUE(dm_->Docs1.Locate("GUID", Key(50 + i)));
    EXPECT_EQ(dm_->Docs1.FieldByName("PVIS").AsInteger(), c.pvis);
  }
}

TEST_F(DataModuleTest, PicturesKeepTheNumbersTheScreensUse) {
  for (int i : {int(kImageSave), int(kImageDelete), int(kImageCopy), int(kImagePaste), int(kImagePages),
                int(kImageDocuments), int(kImageChildPages)}) {
    SCOPED_TRACE(i);
    const QImage image = dm_->ImageList.Pixmap(i).toImage();
    EXPECT_EQ(image.size(), QSize(16, 16));
    // Something is drawn on the transparent square.
    bool drawn = false;
    // The scan stops at the first pixel that is not fully transparent.
    for (int y = 0; y < 16 && !drawn; ++y)
      for (int x = 0; x < 16 && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn);
  }
  EXPECT_TRUE(dm_->ImageList.Icon(43).isNull());
  // The pages picture and the child pages picture must be drawn differently.
  EXPECT_NE(dm_->ImageList.Pixmap(kImagePages).toImage(), dm_->ImageList.Pixmap(kImageChildPages).toImage());
  EXPECT_FALSE(dm_->ImageList1.Icon(kImageDatabaseFile).isNull());
  // Every index from kImageSave to kImagePaste also has an icon in ImageList1.
  for (int i = kImageSave; i <= kImagePaste; ++i) EXPECT_FALSE(dm_->ImageList1.Icon(i).isNull());
}

}  // namespace
}  // namespace kelpo::test
