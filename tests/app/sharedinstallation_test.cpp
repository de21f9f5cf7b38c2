// Two OS users on one installation prepared by scripts/share-installation: each runs the
// program on the same job file at the same time; both write, each reads the other's rows, the
// second user's settings file is made and the second user's report runs. A user outside group
// firebird is told so at start-up.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/childprograms.h"
#include "support/childrole.h"
#include "support/testpaths.h"

using namespace kelpo;

namespace {

class SharedInstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: it runs the second program as user nobody through setpriv";
    if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "setpriv is not installed";
    if (!getpwnam("nobody")) GTEST_SKIP() << "the system has no user nobody";
    // Reachable by nobody: a temporary folder is 0700.
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                        QFile::ExeGroup));
    program_ = dir_.path() + "/kelpo";
    ASSERT_TRUE(QDir().mkpath(program_));
    ASSERT_TRUE(QDir().mkpath(dir_.path() + "/home"));
    QFile::setPermissions(dir_.path() + "/home", QFile::Permissions(0x7777));
    const QString built = test::BuiltProgramFolder();
    for (const char* item : {"Templates", "PHP", "firebird"})
      ASSERT_EQ(QProcess::execute("cp", {"-a", built + item, program_ + "/"}), 0) << item;
    ASSERT_TRUE(QDir(program_ + "/firebird/lock").removeRecursively());  // the build's own locks stay there

    QProcess share;
    share.setProcessChannelMode(QProcess::MergedChannels);
    share.start("bash", {test::SourceFolder() + "scripts/share-installation", program_});
    ASSERT_TRUE(share.waitForFinished(60000));
    ASSERT_EQ(share.exitCode(), 0) << share.readAll().toStdString();

    job_ = program_ + "/FDB/job.fdb";
    ASSERT_TRUE(QFile::copy(program_ + "/Templates/kelpo10.fdb", job_));
    ASSERT_EQ(QProcess::execute("chgrp", {"firebird", job_}), 0);
    ASSERT_TRUE(QFile::setPermissions(job_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));

    env_.insert("KELPO_CHILD_FOLDER", program_);
    env_.insert("KELPO_CHILD_FILE", job_);
    env_.insert("FIREBIRD", program_ + "/firebird");
    env_.insert("FIREBIRD_LOCK", program_ + "/firebird/lock");
    env_.insert("HOME", dir_.path() + "/home");
  }

  // Runs the second user's program as nobody to its end; its output.
  QString runSecondUser(const QStringList& groups, int* exitCode) {
    QProcess second;
    test::StartChildRole(second, "second-user", env_, "setpriv",
                         QStringList{"--reuid=nobody", "--regid=nogroup"} + groups);
    EXPECT_TRUE(second.waitForFinished(120000));
    *exitCode = second.exitCode();
    return QString::fromUtf8(second.readAllStandardOutput()) + QString::fromUtf8(second.readAllStandardError());
  }

  QTemporaryDir dir_;
  QString program_, job_;
  QProcessEnvironment env_;
};

}  // namespace

TEST_F(SharedInstallationTest, TwoUsersWorkOnOneFileAtTheSameTime) {
  QProcess first;
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  test::StartChildRole(first, "first-user", env_);
  ASSERT_TRUE(first.waitForStarted());
  QByteArray firstOut;
  while (!firstOut.contains("READY") && first.waitForReadyRead(30000)) firstOut += first.readAllStandardOutput();
  ASSERT_TRUE(firstOut.contains("READY")) << firstOut.toStdString();

  // The first program holds the file open all the while.
  int code = -1;
  const QString second = runSecondUser({"--groups=firebird"}, &code);
  EXPECT_EQ(code, 0) << second.toStdString();
  EXPECT_TRUE(second.contains("SETTINGS made")) << second.toStdString();
  EXPECT_TRUE(second.contains(QString("ROW ") + test::kFirstUsersFile)) << second.toStdString();
  EXPECT_TRUE(second.contains(QString("ROW ") + test::kSecondUsersFile)) << second.toStdString();
  EXPECT_TRUE(second.contains("REPORT ran with-first")) << second.toStdString();
  EXPECT_FALSE(second.contains("DIALOG")) << second.toStdString();
  EXPECT_TRUE(QFile::exists(program_ + "/nobody.ini"));

  first.write("\n");
  first.closeWriteChannel();
  ASSERT_TRUE(first.waitForFinished(60000));
  firstOut += first.readAllStandardOutput();
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_TRUE(firstOut.contains(QString("ROW " + QString(test::kSecondUsersFile)).toUtf8())) << firstOut.toStdString();
  EXPECT_FALSE(firstOut.contains("DIALOG")) << firstOut.toStdString();
}

TEST_F(SharedInstallationTest, UserOutsideGroupFirebirdIsToldAtStartUp) {
  int code = -1;
  const QString out = runSecondUser({"--clear-groups"}, &code);
  EXPECT_EQ(code, 3) << out.toStdString();  // start-up ended
  EXPECT_TRUE(out.contains("DIALOG Пользователь nobody не входит в группу firebird")) << out.toStdString();
  EXPECT_FALSE(QFile::exists(program_ + "/nobody.ini"));
}

TEST_F(SharedInstallationTest, FileTheUserMayNotUseIsNamedAsSuch) {
  const QString cause = "Нет прав на чтение и запись этого файла или на доступ к его папке.";
  struct Case {
    const char* what;
    QFile::Permissions mode;
  } cases[] = {
      {"no read permission", QFile::ReadOwner | QFile::WriteOwner},
      {"read only", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QFile::setPermissions(job_, c.mode));
    int code = -1;
    const QString out = runSecondUser({"--groups=firebird"}, &code);
    EXPECT_EQ(code, 4) << out.toStdString();  // the opening failed
    EXPECT_TRUE(out.contains("DIALOG Ошибка открытия БД! Возможно неверный логин или пароль! " + cause)) << out.toStdString();
  }
}
