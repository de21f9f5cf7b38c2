// The scripts of INSTALL/ with stub apt-get, debconf-set-selections, systemctl and service
// first on PATH: the commands they run, and the password only on standard input.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "support/testpaths.h"

namespace {

// Fixture that puts stub commands first on PATH and reads back the log they write. The scripts
// therefore run against the stubs rather than the system's package and service tools.
class InstallScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stubs.isValid());
    // Each stub writes its name, arguments and DEBIAN_FRONTEND; debconf-set-selections its input too.
    for (const char* name : {"apt-get", "debconf-set-selections", "systemctl", "service"}) {
      // Each call appends a line such as "apt-get update [noninteractive]". The brackets show
      // DEBIAN_FRONTEND, which stays empty unless the script sets it.
      QByteArray body = "#!/bin/bash\necho \"$(basename \"$0\") $* [$DEBIAN_FRONTEND]\" >> \"$STUB_LOG\"\n";
      if (QByteArray(name) == "debconf-set-selections") body += "echo \"input: $(cat)\" >> \"$STUB_LOG\"\n";
      // The exit status comes from STUB_STATUS_ plus the name with dashes turned into underscores,
      // 0 by default. For example, apt-get reads STUB_STATUS_apt_get, so a test can make that one
      // command fail.
      body += "exit ${STUB_STATUS_" + QByteArray(name).replace('-', '_') + ":-0}\n";
      stub(name, body);
    }
  }
  void stub(const QString& name, const QByteArray& body) {
    QFile file(stubs.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    // Made executable for the owner so that the PATH lookup can run it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  int run(const QString& script, const QStringList& arguments, const QByteArray& input,
          const QStringList& environment = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", stubs.path() + ":" + env.value("PATH"));
    env.insert("STUB_LOG", stubs.filePath("log"));
    // Removed so that the bracketed value in the log is only what the script itself sets.
    env.remove("DEBIAN_FRONTEND");
    // Extra variables come as NAME=VALUE. section splits at the first '=' only, so any further '='
    // stays in the value.
    for (const QString& e : environment) env.insert(e.section('=', 0, 0), e.section('=', 1));
    process.setProcessEnvironment(env);
    process.start(kelpo::test::BuiltProgramFolder() + "INSTALL/" + script, arguments);
    EXPECT_TRUE(process.waitForStarted()) << script.toStdString();
    // The input goes on standard input, and the channel is closed so that a script reading to end
    // of input can finish.
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitCode();
  }
  QStringList log() const {
    QFile file(stubs.filePath("log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir stubs;
  QString errors;
};

TEST_F(InstallScripts, InstallPreseedsThePasswordInstallsStartsAndWaitsForThePort) {
  QTcpServer server;  // stands for the started service
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const QString port = QString::number(server.serverPort());
  // The listening server's free port is passed as the argument. The later waitForNewConnection
  // finds the connection the script made to it.
  EXPECT_EQ(run("install-firebird.sh", {port}, "Секрет 1\n"), 0) << errors.toStdString();

  // The expected start line depends on whether systemd runs on this machine.
  const QString start = QDir("/run/systemd/system").exists() ? "systemctl enable --now firebird3.0 [noninteractive]"
                                                             : "service firebird3.0 start [noninteractive]";
  // The password appears only in the debconf input line, never among any command's arguments.
  EXPECT_EQ(log(), (QStringList{"debconf-set-selections  [noninteractive]",
                                "input: firebird3.0-server shared/firebird/sysdba_password/first_install password Секрет 1",
                                "apt-get update [noninteractive]", "apt-get install -y firebird3.0-server [noninteractive]",
                                start}));
  EXPECT_TRUE(server.waitForNewConnection(1000)) << "the script waited for the port";
}

TEST_F(InstallScripts, FailingInstallationEndsWithItsStatus) {
  // apt-get fails with 100, and the script must end with that same status.
  EXPECT_EQ(run("install-firebird.sh", {"3050"}, "pw\n", {"STUB_STATUS_apt_get=100"}), 100);
  EXPECT_EQ(log().size(), 3);  // the preseed (two lines) and the failed update; nothing started
}

TEST_F(InstallScripts, RemoveTakesOnlyAServerPackageName) {
  EXPECT_EQ(run("remove-firebird.sh", {"firebird3.0-server"}, {}), 0) << errors.toStdString();
  EXPECT_EQ(log(), QStringList{"apt-get remove -y firebird3.0-server [noninteractive]"});

  // A related package, a library, a name with an appended shell command and an empty name must
  // each be refused.
  for (const char* wrong : {"firebird3.0-server-core", "libfbclient2", "firebird3.0-server; rm -rf /", ""}) {
    EXPECT_NE(run("remove-firebird.sh", {wrong}, {}), 0) << wrong;
  }
  // Only the first, valid run reached apt-get.
  EXPECT_EQ(log().size(), 1);
}

}  // namespace
