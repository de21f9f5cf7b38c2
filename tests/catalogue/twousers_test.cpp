// Two programs on one job file edit the same record: the second save finds the first one's
// change, writes nothing and asks; "Нет" takes the stored record, "Да" writes the typing over
// it. Each program runs in a child process and is driven through standard input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include "app/startup.h"
#include "catalogue/childfixture.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/adbmemo.h"
#include "data/changedrecord.h"
#include "data/kelpodmod.h"
#include "images/annodialogu.h"
#include "images/kelpoimagesframe.h"
#include "platform/db/dberror.h"
#include "platform/db/fbclient.h"
#include "platform/db/fbenvironment.h"
#include "platform/db/field.h"
#include "support/childrole.h"
#include "support/scripteddialogs.h"
#include "support/testpaths.h"
#include "viewers/txtviewframeu.h"

namespace kelpo::test {
namespace {

// Each kind of record the data module edits: the field typed into, the row's key, the table.
struct Kind {
  const char* name;
  const char* field;
  int key;
  const char* table;
};
const Kind kKinds[] = {{"file", "NAME", 1, "KATALOG"},
                       {"document", "NAME", 2, "KATALOG"},
                       {"card", "PRIM", 3, "KATALOG"},
                       {"book", "TEXT", 4, "KSPRAV"}};

const Kind* KindNamed(const QString& name) {
  for (const Kind& k : kKinds)
    if (name == QLatin1String(k.name)) return &k;
  return nullptr;
}

void SayDialogs() {
  for (const ShownDialog& d : TestDialogs().shown)
    Say(QStringLiteral("DIALOG ") + QString(d.text).replace('\n', ' ') +
        (d.defaultButton == mbNo ? QStringLiteral(" DEFAULT-NO") : QString()));
}

// ---- A program with the main data module on the job file, commands from standard input:
//   load KIND       stands on the kind's record (the list read afresh)
//   append TEXT     edits the record: the field gets TEXT added
//   post ANSWER     saves, answering a box with yes or no; says POSTED or ERROR, the boxes and
//                   the field's VALUE with the dataset's STATE
int recordUserProgram() {
  SetProgramFolder(qEnvironmentVariable("KELPO_CHILD_FOLDER"));
  // The engine's root and lock folder of the test itself: every process on the job file shares
  // one lock folder, as the programs of one installation do.
  db::PrepareFirebirdEnvironment(BuiltProgramFolder());
  if (!PrepareSession()) return 3;
  Connections[0].User = QStringLiteral("SYSDBA");
  Connections[0].Password = QStringLiteral("masterkey");
  int code = 0;
  {
    TKelpoDM dm;
    KelpoDM = &dm;
    BaseDM = &dm;
    if (!dm.OpenLocalBase(qEnvironmentVariable("KELPO_CHILD_FILE"))) {
      SayDialogs();
      return 4;
    }
    db::Dataset* ds = nullptr;
    const Kind* kind = nullptr;
    QTextStream in(stdin);
    Say(QStringLiteral("READY"));
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
      const QString command = line.section(QLatin1Char(' '), 0, 0);
      const QString arg = line.section(QLatin1Char(' '), 1);
      try {
        if (command == QLatin1String("load")) {
          kind = KindNamed(arg);
          const QString name = QLatin1String(kind->name);
          ds = name == QLatin1String("file") ? &dm.Delo : name == QLatin1String("card") ? &dm.Docs
             : name == QLatin1String("book") ? &dm.LPSprav1 : &dm.Docs1;
          if (ds == &dm.Docs1) {
            dm.Delo.Reopen();
            dm.Delo.Locate(QStringLiteral("GUID"), ChildKey(1));
          }
          ds->Reopen();
          Say(ds->Locate(QStringLiteral("GUID"), ChildKey(kind->key)) ? QStringLiteral("LOADED") : QStringLiteral("MISSING"));
        } else if (command == QLatin1String("append")) {
          ds->Edit();
          db::Field& f = ds->FieldByName(QLatin1String(kind->field));
          f.SetAsString(f.AsString() + arg);
        } else if (command == QLatin1String("post")) {
          TestDialogs().clear();
          TestDialogs().answer(arg == QLatin1String("yes") ? mbYes : mbNo);
          try {
            ds->Post();
            Say(QStringLiteral("POSTED"));
          } catch (const db::DbError& e) {
            Say(QStringLiteral("ERROR ") + e.Message());
          }
          SayDialogs();
          Say(QStringLiteral("VALUE %1 STATE %2")
                  .arg(ds->FieldByName(QLatin1String(kind->field)).AsString())
                  .arg(int(ds->State())));
        }
      } catch (const std::exception& e) {
        Say(QStringLiteral("FAILED ") + QString::fromUtf8(e.what()));
        code = 6;
      }
      Say(QStringLiteral("DONE"));
    }
    dm.CloseBase();
    KelpoDM = nullptr;
    BaseDM = nullptr;
  }
  RemoveTempFolder();
  db::fb::ShutdownEngine();
  return code;
}

// ---- A program with the file form on its text page, commands from standard input:
//   type TEXT       types TEXT at the end of the text viewer
//   save ANSWER     clicks "Сохранить", answering a box; says the boxes and the SHOWN text
//   annoopen        opens the page's annotation dialog (its text read now)
//   annotype TEXT   types TEXT at the end of the annotation
//   annoclose ANSWER closes the dialog, answering a box; says the boxes and the page's ANNO
int pageUserProgram() {
  return RunFileFormOnPage([](TKelpoImagesFrame& strip) {
    ReadCommands([&strip](const QString& line) {
      const QString command = line.section(QLatin1Char(' '), 0, 0);
      const QString arg = line.section(QLatin1Char(' '), 1);
      auto* txt = qobject_cast<TTxtViewFrame*>(strip.CurrentFrame);
      auto* anno = strip.findChild<TAnnoDialog*>();
      if (command == QLatin1String("type") && txt) {
        TypeAtEnd(txt->cxMemo1, arg);
      } else if (command == QLatin1String("save") && txt) {
        TestDialogs().clear();
        TestDialogs().answer(arg == QLatin1String("yes") ? mbYes : mbNo);
        txt->SaveBtn->click();
        SayDialogs();
        Say(QStringLiteral("SHOWN ") + qobject_cast<TTxtViewFrame*>(strip.CurrentFrame)->cxMemo1->toPlainText());
      } else if (command == QLatin1String("annoopen")) {
        // The dialog's loop runs inside this call; the commands go on arriving meanwhile.
        QTimer::singleShot(0, &strip, [&strip] {
          strip.AnEditButton->click();
          SayDialogs();
          Say(QStringLiteral("ANNO ") + strip.AnEdit->text());
          Say(QStringLiteral("DONE"));
        });
        QTimer::singleShot(200, &strip, [] { Say(QStringLiteral("DONE")); });
        return;
      } else if (command == QLatin1String("annotype") && anno) {
        TypeAtEnd(anno->cxDBMemo1, arg);
      } else if (command == QLatin1String("annoclose") && anno) {
        TestDialogs().clear();
        TestDialogs().answer(arg == QLatin1String("yes") ? mbYes : mbNo);
        anno->cxButton2->click();
        return;  // the dialog's caller answers once it has closed
      } else {
        Say(QStringLiteral("UNKNOWN ") + line);
      }
      Say(QStringLiteral("DONE"));
    });
    Say(QStringLiteral("READY"));
  });
}

const bool registered =
    RegisterChildRole("record-user", recordUserProgram) && RegisterChildRole("page-user", pageUserProgram);

QString Stored(const ChildJobFile& job, const Kind& k) {
  return job.value(QStringLiteral("select %1 from %2 where GUID = CHAR_TO_UUID('%3')")
                       .arg(QLatin1String(k.field), QLatin1String(k.table), ChildKey(k.key)))
      .toString();
}

QString StoredPageText(const ChildJobFile& job) {
  return QString::fromUtf8(job.value(QStringLiteral("select ORIGINAL_IMAGE from IMAGES")).toByteArray());
}

QString StoredAnno(const ChildJobFile& job) { return job.value(QStringLiteral("select ANNO from IMAGES")).toString(); }

const QString kAsked = QStringLiteral("DIALOG ") + QString::fromUtf8(kRecordChangedText);

}  // namespace

TEST(TwoUsers, SecondSaveOfEveryRecordKindAsksAndEachAnswerDoesWhatItSays) {
  ChildJobFile job;
  job.exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, NAME) values (CHAR_TO_UUID('%1'), -1, 1, 'Дело')")
               .arg(ChildKey(1)));
  job.exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, LNOM, NAME, GUID_PARENT) values (CHAR_TO_UUID('%1'), 1, 1, "
                          "'Документ', CHAR_TO_UUID('%2'))")
               .arg(ChildKey(2), ChildKey(1)));
  job.exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, DNOM, PRIM) values (CHAR_TO_UUID('%1'), 0, 1, 1, "
                          "'Карточка')")
               .arg(ChildKey(3)));
  job.exec(QStringLiteral("insert into KSPRAV (GUID, KOD, TEXT) values (CHAR_TO_UUID('%1'), 1, 'Язык')").arg(ChildKey(4)));
  // One after the other: start-up makes the shared program folder's files.
  ChildProgram first("record-user", job);
  ASSERT_EQ(first.waitFor("READY"), "READY");
  ChildProgram second("record-user", job);
  ASSERT_EQ(second.waitFor("READY"), "READY");
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const QString original = Stored(job, k);
    ASSERT_EQ(first.run(QStringLiteral("load ") + k.name), QStringList{"LOADED"});
    ASSERT_EQ(second.run(QStringLiteral("load ") + k.name), QStringList{"LOADED"});

    // The first saves; the second, typing on what it read before, takes the stored record.
    first.run(QStringLiteral("append  первый"));
    EXPECT_EQ(first.run(QStringLiteral("post yes")).value(0), "POSTED");
    second.run(QStringLiteral("append  второй"));
    const QStringList refused = second.run(QStringLiteral("post no"));
    ASSERT_EQ(refused.size(), 3) << refused.join(" | ").toStdString();
    EXPECT_EQ(refused[0], "POSTED");
    EXPECT_TRUE(refused[1].startsWith(kAsked)) << refused[1].toStdString();
    EXPECT_TRUE(refused[1].endsWith(QStringLiteral(" DEFAULT-NO"))) << refused[1].toStdString();  // Enter keeps theirs
    EXPECT_EQ(refused[2], QStringLiteral("VALUE %1 первый STATE 1").arg(original)) << "the stored record, in browse";
    EXPECT_EQ(Stored(job, k), original + QStringLiteral(" первый"));

    // Again, and now the second writes its typing over the first one's change.
    first.run(QStringLiteral("append  снова"));
    EXPECT_EQ(first.run(QStringLiteral("post yes")).value(0), "POSTED");
    second.run(QStringLiteral("append  второй"));
    const QStringList overwritten = second.run(QStringLiteral("post yes"));
    ASSERT_EQ(overwritten.size(), 3) << overwritten.join(" | ").toStdString();
    EXPECT_TRUE(overwritten[1].startsWith(kAsked)) << overwritten[1].toStdString();
    EXPECT_EQ(Stored(job, k), original + QStringLiteral(" первый второй"));

    // Saving what nobody else changed asks nothing.
    second.run(QStringLiteral("append !"));
    EXPECT_EQ(second.run(QStringLiteral("post no")),
              (QStringList{"POSTED", QStringLiteral("VALUE %1 первый второй! STATE 1").arg(original)}));
    EXPECT_EQ(Stored(job, k), original + QStringLiteral(" первый второй!"));
  }

  // A record deleted meanwhile keeps its own message, and the typing stays in edit.
  ASSERT_EQ(second.run(QStringLiteral("load card")), QStringList{"LOADED"});
  job.exec(QStringLiteral("delete from KATALOG where GUID = CHAR_TO_UUID('%1')").arg(ChildKey(3)));
  ASSERT_FALSE(job.value(QStringLiteral("select 1 from KATALOG where GUID = CHAR_TO_UUID('%1')").arg(ChildKey(3))).isValid());
  second.run(QStringLiteral("append  набрано"));
  const QStringList gone = second.run(QStringLiteral("post yes"));
  ASSERT_EQ(gone.size(), 2) << gone.join(" | ").toStdString();
  EXPECT_TRUE(gone[0].startsWith(QStringLiteral("ERROR Запись не сохранена: в базе данных её больше нет"))) << gone[0].toStdString();
  EXPECT_EQ(gone[1], QStringLiteral("VALUE Карточка первый второй! набрано STATE 2")) << gone[1].toStdString();
}

TEST(TwoUsers, SecondSaveOfAPageTextAndOfAnAnnotationAsksAndEachAnswerDoesWhatItSays) {
  ChildJobFile job;
  job.addFileWithPage(8, QByteArray("текст"));
  // One after the other: start-up makes the shared program folder's files.
  ChildProgram first("page-user", job);
  ASSERT_EQ(first.waitFor("READY"), "READY");
  ChildProgram second("page-user", job);
  ASSERT_EQ(second.waitFor("READY"), "READY");

  // Text written back by the viewer: "Нет" shows the stored page, "Да" writes over it.
  first.run(QStringLiteral("type  первый"));
  EXPECT_EQ(first.run(QStringLiteral("save yes")), QStringList{"SHOWN текст первый"});
  second.run(QStringLiteral("type  второй"));
  const QStringList refused = second.run(QStringLiteral("save no"));
  ASSERT_EQ(refused.size(), 2) << refused.join(" | ").toStdString();
  EXPECT_TRUE(refused[0].startsWith(kAsked)) << refused[0].toStdString();
  EXPECT_EQ(refused[1], "SHOWN текст первый");
  EXPECT_EQ(StoredPageText(job), "текст первый");
  first.run(QStringLiteral("type  снова"));
  first.run(QStringLiteral("save yes"));
  second.run(QStringLiteral("type  второй"));
  const QStringList overwritten = second.run(QStringLiteral("save yes"));
  ASSERT_EQ(overwritten.size(), 2) << overwritten.join(" | ").toStdString();
  EXPECT_TRUE(overwritten[0].startsWith(kAsked));
  EXPECT_EQ(StoredPageText(job), "текст первый второй");

  // The annotation, read when its dialog opens.
  first.run(QStringLiteral("annoopen"));
  second.run(QStringLiteral("annoopen"));
  first.run(QStringLiteral("annotype  первый"));
  EXPECT_EQ(first.run(QStringLiteral("annoclose yes")), QStringList{"ANNO Аннотация первый"});
  second.run(QStringLiteral("annotype  второй"));
  const QStringList annoRefused = second.run(QStringLiteral("annoclose no"));
  ASSERT_EQ(annoRefused.size(), 2) << annoRefused.join(" | ").toStdString();
  EXPECT_TRUE(annoRefused[0].startsWith(kAsked)) << annoRefused[0].toStdString();
  EXPECT_EQ(annoRefused[1], "ANNO Аннотация первый");
  EXPECT_EQ(StoredAnno(job), "Аннотация первый");
  first.run(QStringLiteral("annoopen"));
  second.run(QStringLiteral("annoopen"));
  first.run(QStringLiteral("annotype  снова"));
  first.run(QStringLiteral("annoclose yes"));
  second.run(QStringLiteral("annotype  второй"));
  const QStringList annoOverwritten = second.run(QStringLiteral("annoclose yes"));
  ASSERT_EQ(annoOverwritten.size(), 2) << annoOverwritten.join(" | ").toStdString();
  EXPECT_EQ(StoredAnno(job), "Аннотация первый второй");
}

}  // namespace kelpo::test
