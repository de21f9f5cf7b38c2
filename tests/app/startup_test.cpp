/*
 * Checks what PrepareSession does on start-up in a throw-away program folder. It creates the TEMP
 * and FILES folders and the per-user settings file, and in terminal mode a private FDB/<user>
 * folder. It fills an incomplete engine root and gives the TEMP folder its modes. Each test reads
 * the resulting files, modes, globals and the dialog texts recorded by the scripted dialogs, so a
 * wrong step shows up as a missing folder, a mode or an extra or missing message.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <functional>

#include "app/startup.h"
#include "common/sharedplaces.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"

using namespace kelpo;
using kelpo::test::TempProgramFolder;

TEST(Startup, UserNameIsTheProcessLogin) {
  const QString name = GetWindowsUserName();
  EXPECT_FALSE(name.isEmpty());
  // GetWindowsUserName must return the real login of the running process here, not its fallback
  // text.
  EXPECT_NE(name, "Unknown");  // the test runs under a real account
}

TEST(Startup, FirstStartMakesFoldersAndSettingsFile) {
  TempProgramFolder folder;
  ASSERT_TRUE(PrepareSession());
  const QString user = GetWindowsUserName();
  // PrepareSession stores the login in the WinUserName global, so later code can read it without
  // asking again.
  EXPECT_EQ(WinUserName, user);
  EXPECT_TRUE(QDir(folder.path("TEMP")).exists());
  EXPECT_TRUE(QDir(folder.path("FILES")).exists());
  EXPECT_TRUE(QFile::exists(folder.path(user + ".ini")));
  // Without Terminal=Y in the settings file, no per-user database folder is made.
  EXPECT_FALSE(QDir(folder.path("FDB")).exists());  // terminal mode off
  // With no settings read yet, the first connection gets port 3050.
  EXPECT_EQ(Connections[0].Port, 3050);
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

TEST(Startup, TerminalModeMakesTheUsersDatabaseFolder) {
  TempProgramFolder folder;
  // Writing the settings file before start-up is how the test switches terminal mode on.
  folder.write(GetWindowsUserName() + ".ini", "[Common]\nTerminal=Y\n");
  ASSERT_TRUE(PrepareSession());
  EXPECT_TRUE(TerminalMode);
  EXPECT_TRUE(QDir(folder.path("FDB/" + GetWindowsUserName())).exists());
  // The user's alone.
  struct stat st{};
  ASSERT_EQ(::stat(QFile::encodeName(folder.path("FDB/" + GetWindowsUserName())), &st), 0);
  // Masking with 07777 keeps the setuid, setgid and sticky bits as well, so an exact 0700 means no
  // extra bit is set either.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

// Another member may have made FDB/<user> before this user's first start, to read or replace
// the job files that would go there.
TEST(Startup, TerminalModeUsesOnlyAPrivateFolderOfTheUsersOwn) {
  const QString user = GetWindowsUserName();
  struct Case {
    const char* what;
    std::function<void(TempProgramFolder&)> plant;
    // A non-empty reason must appear in the one dialog shown, together with the folder's path.
    const char* reason;  // empty: the folder is used
  } cases[] = {
      {"a link to a folder", [&](TempProgramFolder& f) {
         QDir().mkpath(f.path("elsewhere"));
         QDir().mkpath(f.path("FDB"));
         QFile::link(f.path("elsewhere"), f.path("FDB/" + user));
       }, "это ссылка"},
      {"another user's folder", [&](TempProgramFolder& f) {
         QDir().mkpath(f.path("FDB/" + user));
         ::chown(QFile::encodeName(f.path("FDB/" + user)).constData(), 65534, 65534);
       }, "её создал другой пользователь"},
      {"the user's own, open to all", [&](TempProgramFolder& f) {
         // The user's own folder is accepted even when open to all, and start-up narrows it to
         // 0700, which is checked below.
         QDir().mkpath(f.path("FDB/" + user));
         ::chmod(QFile::encodeName(f.path("FDB/" + user)).constData(), 0777);
       }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case that hands the folder to another owner is skipped when the test is not root,
    // because only root may call chown.
    if (QString(c.what).startsWith("another") && ::geteuid() != 0) continue;  // chown needs root
    // The scripted dialogs keep their record across cases, so each case starts from an empty one,
    // in a fresh program folder.
    test::TestDialogs().clear();
    TempProgramFolder folder;
    folder.write(user + ".ini", "[Common]\nTerminal=Y\n");
    c.plant(folder);
    ASSERT_TRUE(PrepareSession());
    const QStringList shown = test::TestDialogs().texts();
    if (*c.reason) {
      ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
      EXPECT_TRUE(shown[0].contains(c.reason)) << shown[0].toStdString();
      EXPECT_TRUE(shown[0].contains(folder.path("FDB/" + user))) << shown[0].toStdString();
      // When the folder is refused, the job folder falls back to the home folder with a trailing
      // slash, and start-up still succeeds.
      EXPECT_EQ(UserJobFolder(), QDir::homePath() + "/");
    } else {
      EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
      EXPECT_EQ(UserJobFolder(), folder.path("FDB/" + user) + "/");
      struct stat st{};
      ASSERT_EQ(::stat(QFile::encodeName(folder.path("FDB/" + user)), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
  }
}

TEST(Startup, UnwritableProgramFolderEndsWithTheMessage) {
  TempProgramFolder folder;
  folder.write("plain-file", "");
  // The program folder lies under a plain file, so neither TEMP nor the settings file can be made.
  SetProgramFolder(folder.path("plain-file/kelpo"));
  EXPECT_FALSE(PrepareSession());
  // The temporary folder is named first; the settings file ends start-up.
  ASSERT_EQ(test::TestDialogs().shown.size(), 2u);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("TEMP"));
  // The settings file's error is the one that makes PrepareSession return false. The TEMP failure
  // before it is only reported.
  EXPECT_EQ(test::TestDialogs().shown[1].text, "Ошибка создания файла " + GetWindowsUserName() + ".ini!");
}

namespace {

// Points the engine at a root and lock folder for one test, and back afterwards.
class EngineEnvironment {
 public:
  // The constructor saves the current FIREBIRD and FIREBIRD_LOCK values before setting new ones.
  // The destructor puts the saved values back, so later tests see the old environment.
  EngineEnvironment(const QString& root, const QString& lock)
      : root_(qgetenv("FIREBIRD")), lock_(qgetenv("FIREBIRD_LOCK")) {
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
  }
  ~EngineEnvironment() {
    qputenv("FIREBIRD", root_);
    qputenv("FIREBIRD_LOCK", lock_);
  }

 private:
  QByteArray root_, lock_;
};

}  // namespace

TEST(Startup, MissingFirebirdRootIsMadeAsTheBuildMakesIt) {
  TempProgramFolder folder;
  // The root points at a folder that does not exist yet, while the lock folder stays as the
  // surrounding environment has it.
  EngineEnvironment env(folder.path("firebird"), QFile::decodeName(qgetenv("FIREBIRD_LOCK")));
  ASSERT_TRUE(PrepareSession());
  EXPECT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().texts().join('|').toStdString();
  EXPECT_TRUE(folder.read("firebird/firebird.conf").contains("ServerMode = SuperClassic"));
  for (const char* item : {"plugins", "firebird.msg", "plugins.conf", "intl/libfbintl.so", "intl/fbintl.conf"})
    EXPECT_TRUE(QFileInfo::exists(folder.path(QString("firebird/") + item))) << item;
  EXPECT_TRUE(QFileInfo(folder.path("firebird/intl/libfbintl.so")).isFile());
  // The message library must be a real file copied into the root, not a link.
  EXPECT_FALSE(QFileInfo(folder.path("firebird/intl/libfbintl.so")).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(folder.path("firebird/lock")));  // no lock folder shared by the users

  // An incomplete root (the configuration gone) is completed too.
  ASSERT_TRUE(QFile::remove(folder.path("firebird/firebird.conf")));
  // A second start over the same root must put back the removed configuration file.
  ASSERT_TRUE(PrepareSession());
  EXPECT_TRUE(folder.read("firebird/firebird.conf").contains("ServerMode = SuperClassic"));

  // The root works: isql-fb on it reads a file it creates while another isql-fb holds it.
  const QString db = folder.path("made.fdb");
  QProcess holder;
  holder.setProcessChannelMode(QProcess::MergedChannels);
  // The holder creates the database and keeps its session open. It then prints READY, so the
  // reader runs while the file is still held.
  holder.start("isql-fb", {"-q"});
  ASSERT_TRUE(holder.waitForStarted());
  holder.write(QString("create database '%1' user 'SYSDBA'; create table T (X integer); insert into T values (5); "
                       "commit; set list on; select 1 as READY from rdb$database;\n")
                   .arg(db)
                   .toUtf8());
  QByteArray out;
  while (!out.contains("READY") && holder.waitForReadyRead(20000)) out += holder.readAll();
  ASSERT_TRUE(out.contains("READY")) << out.toStdString();
  QProcess reader;
  // The reader opens the same file from a second process. Seeing X 5 proves the root lets two
  // clients share a database.
  reader.start("isql-fb", {"-q", "-user", "SYSDBA", db});
  ASSERT_TRUE(reader.waitForStarted());
  reader.write("set list on; select X from T;\n");
  reader.closeWriteChannel();
  ASSERT_TRUE(reader.waitForFinished(30000));
  holder.closeWriteChannel();
  holder.waitForFinished(30000);
  const QString read = QString::fromUtf8(reader.readAllStandardOutput() + reader.readAllStandardError());
  EXPECT_TRUE(read.contains(QRegularExpression("X\\s+5"))) << read.toStdString();
}

TEST(Startup, FirebirdRootThatCannotBeMadeEndsWithTheReason) {
  TempProgramFolder folder;
  EngineEnvironment env(folder.path("firebird"), QFile::decodeName(qgetenv("FIREBIRD_LOCK")));
  // An immutable program folder takes no new entry, even from root.
  if (QProcess::execute("chattr", {"+i", folder.path()}) != 0) GTEST_SKIP() << "chattr +i is not available here";
  const bool started = PrepareSession();
  // The flag is cleared before any check, so an early ASSERT return cannot leave an immutable
  // folder behind.
  QProcess::execute("chattr", {"-i", folder.path()});
  EXPECT_FALSE(started);
  ASSERT_FALSE(test::TestDialogs().shown.empty());
  const QString last = test::TestDialogs().shown.back().text;
  EXPECT_TRUE(last.contains(folder.path("firebird"))) << last.toStdString();
  EXPECT_TRUE(last.contains("программа работать не может")) << last.toStdString();
}

TEST(Startup, TempFolderLikeTmpAndPrivateSubfolder) {
  TempProgramFolder folder;
  ASSERT_TRUE(PrepareSession());
  struct stat temp{}, mine{};
  ASSERT_EQ(::stat(QFile::encodeName(folder.path("TEMP")), &temp), 0);
  ASSERT_EQ(::stat(QFile::encodeName(TempFolder()), &mine), 0);
  // TEMP is shared and sticky, like /tmp (01777), while each user's folder inside it is private
  // (0700).
  EXPECT_EQ(temp.st_mode & 07777, 01777u);
  EXPECT_EQ(mine.st_mode & 07777, 0700u);
  EXPECT_TRUE(test::TestDialogs().shown.empty());
  // The private subfolder is removed so that it does not outlast the test.
  RemoveTempFolder();
}

TEST(Startup, TempFolderThatIsAFileIsReportedAndStartUpGoesOn) {
  TempProgramFolder folder;
  folder.write("TEMP", "not a folder");
  // A file named TEMP only produces a warning naming its path. Start-up still goes on to write the
  // settings file.
  ASSERT_TRUE(PrepareSession());
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Warning);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains(folder.path("TEMP"))) << test::TestDialogs().shown[0].text.toStdString();
  EXPECT_TRUE(QFile::exists(folder.path(GetWindowsUserName() + ".ini")));
  RemoveTempFolder();
}
