// The local database server check in start-up: a real Firebird 3 server of the tests on a
// private port named by the settings file, the package layer and (for unfit versions) the
// version reader replaced.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/firebirdservercheck.h"
#include "app/kelpooptionsform.h"
#include "app/startup.h"
#include "common/globprocs.h"
#include "common/kelpovars.h"
#include "common/vars.h"
#include "platform/db/dberror.h"
#include "platform/system/serverpackages.h"
#include "platform/ui/dialogservice.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"
#include "support/testfirebirdserver.h"
#include "support/typing.h"

// Readable texts in failure messages.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kelpo {
namespace {

using test::TestDialogs;
using test::TestFirebirdServer;

// Shown as a warning after an install that opened the port.
const QString kRestart = "Для продолжения работы необходимо перезапустить Келпо!";
// Shown as a warning when the install script ran but the port stays closed.
const QString kReboot = "Для продолжения работы необходимо перезагрузить компьютер!";
// As the boxes show them: "\r" is a line break.
const QString kLoginError =
    DialogText("Ошибка подключения к службе Firebird!\rВозможно неверно заданы локальные логин или пароль.");
// Asked with OK and Cancel when the answering server's version is unfit; OK starts the remove and
// install path.
const QString kUpdate =
    DialogText("Установленная СУБД Firebird требует обновления!\rСейчас запустится автоматическое обновление!");
// Shown when INSTALL holds no install script, both for a closed port and before removing an unfit
// server.
const QString kInstallerMissing = DialogText(
    "Файл install-firebird.sh не был найден в папке INSTALL.\rВам необходимо скачать и установить Firebird "
    "самостоятельно или обратиться за помощью к системному администратору.\rПоследняя версия находится на сайте "
    "https://firebirdsql.org");

// The match ignores case, as the lower-case string passes. Within 3.0, build 3.0.11 and later fit
// while 3.0.10 does not. Versions 2.5 and 4.0 do not fit. A 3.0 string whose build number cannot
// be read counts as fit.
TEST(ServerVersionFit, DebiansBuildAndLaterThreeZeroOnly) {
  const struct {
    const char* version;
    bool fit;
  } cases[] = {
      {"LI-V3.0.11.33637 Firebird 3.0", true},
      {"LI-V3.0.12.33787 Firebird 3.0", true},
      {"li-v3.0.11.33637 FIREBIRD 3.0", true},
      {"LI-V3.0.10.33601 Firebird 3.0", false},
      {"WI-V2.5.0.26074 Firebird 2.5", false},
      {"LI-V4.0.2.2816 Firebird 4.0", false},
      {"Firebird 3.0", true},  // no blank after the first "3": no number
      {"LI-V3.0.x Firebird 3.0", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerVersionFit(c.version), c.fit) << c.version;
}

// Records what the check asks of the package layer; a script may act (start a server).
class FakePackages : public ServerPackages {
 public:
  // Registers itself as the package layer for as long as it lives, and unregisters on destruction
  // so the check never reaches a destroyed object.
  FakePackages() { SetServerPackages(this); }
  ~FakePackages() override { SetServerPackages(nullptr); }

  ServerPackage InstalledServerPackage() override {
    // Logged as "query" so tests can tell a package lookup apart from script runs.
    calls << "query";
    return package;
  }
  ScriptResult RunScript(const QString& script, const QStringList& arguments, const QByteArray& input) override {
    // Logs the script's file name plus its arguments, for example "install-firebird.sh 3051". The
    // full path and the bytes given on standard input are kept separately. `onRun` fires before
    // the result returns, so a test can start a server as if the script had installed one.
    calls << QDir(script).dirName() + " " + arguments.join(' ');
    inputs << input;
    scripts << script;
    if (onRun) onRun();
    return result;
  }

  ServerPackage package;
  // Going by the outcomes table below, this means a script that started and exited with code 0 and
  // no output.
  ScriptResult result{true, {}, 0, {}};
  std::function<void()> onRun;
  QStringList calls, scripts;
  QList<QByteArray> inputs;
};

// A program folder of the full system (mode 4) whose settings file names the login and port.
class ServerCheck : public ::testing::Test {
 protected:
  // Clears any replaced version reader before and after each test so one test's reader does not
  // answer in the next.
  void SetUp() override { SetServerVersionReader({}); }
  void TearDown() override { SetServerVersionReader({}); }

  void writeSettings(int port, const QString& password) {
    // The real user name is set so SaveSettings writes the same file that start-up will read.
    WinUserName = GetWindowsUserName();
    Connections[0].User = TestFirebirdServer::User();
    Connections[0].Password = password;
    Connections[0].Port = port;
    ASSERT_TRUE(SaveSettings());
    // The in-memory connection is emptied so the check must take the login, password and port from
    // the file.
    Connections[0] = {};
  }
  void withInstaller() {
    QDir(folder.path()).mkpath("INSTALL");
    folder.write("INSTALL/install-firebird.sh", "#!/bin/sh\n");
  }
  bool start(int mode = 4) {
    AppMode = mode;
    // PrepareSession runs the server check only in the mode given here; 4 is the full system.
    return PrepareSession();
  }
  // A free port with nothing listening on it.
  static int closedPort() {
    // Listening on port 0 lets the system pick a free port. The probe closes when it goes out of
    // scope, leaving that port closed.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
  }

  test::TempProgramFolder folder;
  FakePackages packages;
};

TEST_F(ServerCheck, ThisEditionChecksNothing) {
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  writeSettings(listener.serverPort(), "wrong");
  withInstaller();
  bool read = false;
  SetServerVersionReader([&](const QString&, int, const QString&, const QString&) {
    read = true;
    return QString("LI-V2.5.0.1 Firebird 2.5");
  });
  // The reset restores the edition's own mode, 7. In that mode start-up succeeds even with a wrong
  // password, an unfit version and an installer present, because it never looks.
  ResetGlobalState();  // the initial mode is this edition's
  EXPECT_EQ(AppMode, 7);
  EXPECT_TRUE(PrepareSession());
  EXPECT_FALSE(read);
  EXPECT_TRUE(packages.calls.isEmpty());
  EXPECT_TRUE(TestDialogs().shown.empty());
  // No pending connection means nothing even opened a socket to the configured port.
  EXPECT_FALSE(listener.waitForNewConnection(0)) << "no socket was opened";
}

TEST_F(ServerCheck, RightLoginPassesWithoutABox) {
  TestFirebirdServer& server = TestFirebirdServer::Shared();
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  writeSettings(server.Port(), server.Password());
  EXPECT_TRUE(start());
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join('\n').toStdString();
  EXPECT_TRUE(packages.calls.isEmpty());
  // A successful check still records the installer's name.
  EXPECT_EQ(FBInstallerName, "install-firebird.sh");
}

TEST_F(ServerCheck, ServerOnTheIpv6LoopbackIsAskedThere) {
  TestFirebirdServer server("::1");
  ASSERT_TRUE(server.Start()) << server.Error().toStdString();
  writeSettings(server.Port(), server.Password());
  EXPECT_TRUE(start());
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join('\n').toStdString();
}

// The first start fails after the login box, even though the user fixes the password. The saved
// password is then reloaded, and a second start passes with no box.
TEST_F(ServerCheck, WrongPasswordOpensTheOptionsWindowWhichSavesTheLogin) {
  TestFirebirdServer& server = TestFirebirdServer::Shared();
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  writeSettings(server.Port(), "wrong");

  bool optionsShown = false;
  bool spellHidden = false;
  // PrepareSession shows the options window modally and does not return until it closes. This
  // timer fires inside that modal loop every 20 ms, finds the visible window by object name, types
  // the right password and clicks OK.
  QTimer poll;  // answers the options window once start-up shows it
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "KelpoOptionsForm" || !w->isVisible()) continue;
      poll.stop();
      optionsShown = true;
      // The window opened by the check must hide the spell-check box.
      spellHidden = w->findChild<QWidget*>("cxCheckBox1")->isHidden();
      QLineEdit* password = w->findChild<QLineEdit*>("cxMaskEdit1");
      password->clear();
      test::Type(password, server.Password());
      QTest::mouseClick(w->findChild<QPushButton*>("cxButton1"), Qt::LeftButton);
      return;
    }
  });
  poll.start(20);

  EXPECT_FALSE(start());
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].text, kLoginError);
  EXPECT_EQ(TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_TRUE(optionsShown);
  EXPECT_TRUE(spellHidden);
  EXPECT_TRUE(packages.calls.isEmpty());

  // Emptying and reloading shows the password came from the file the options window wrote.
  Connections[0] = {};
  LoadSettings();
  EXPECT_EQ(Connections[0].Password, server.Password());

  TestDialogs().clear();
  EXPECT_TRUE(start());
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join('\n').toStdString();
}

TEST_F(ServerCheck, NothingOnThePortInstallsWithThePasswordOnInput) {
  // The server object gets a port but is not started, so nothing answers until the fake install
  // script starts it.
  TestFirebirdServer server;
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  writeSettings(server.Port(), "Пароль1");
  withInstaller();
  packages.onRun = [&] { ASSERT_TRUE(server.Start()) << server.Error().toStdString(); };

  EXPECT_FALSE(start());
  // One install run with the configured port as its only argument and no package query before it.
  EXPECT_EQ(packages.calls, QStringList{"install-firebird.sh " + QString::number(server.Port())});
  EXPECT_EQ(packages.scripts.value(0), folder.path("INSTALL/install-firebird.sh"));
  // The settings password reaches the script on standard input, UTF-8 encoded and followed by a
  // newline.
  EXPECT_EQ(packages.inputs.value(0), QString("Пароль1\n").toUtf8());
  EXPECT_EQ(TestDialogs().texts(), QStringList{kRestart});
  EXPECT_EQ(TestDialogs().shown[0].type, MsgType::Warning);
}

// Each case starts from a closed port. With the script present but the port still closed
// afterwards, the result is the reboot warning. With no script, the missing-installer warning
// appears and nothing runs. A failing exit code gives an error with the script's output appended.
// A script that cannot start gives an error titled "Ошибка" carrying the result's own message.
TEST_F(ServerCheck, InstallationOutcomes) {
  const struct {
    const char* name;
    bool installer;
    ScriptResult result;
    QStringList texts;
    MsgType type;
    QString title;
    int runs;
  } cases[] = {
      {"port still closed", true, {true, {}, 0, {}}, {kReboot}, MsgType::Warning, {}, 1},
      {"script missing", false, {true, {}, 0, {}}, {kInstallerMissing}, MsgType::Warning, {}, 0},
      {"script failing", true, {true, {}, 100, "E: Unable to locate package firebird3.0-server"},
       {DialogText("Не удалось установить сервер Firebird!\rE: Unable to locate package firebird3.0-server")}, MsgType::Error, {}, 1},
      {"script cannot start", true, {false, "Нет прав на запуск", -1, {}}, {"Нет прав на запуск"}, MsgType::Error,
       "Ошибка", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempProgramFolder caseFolder;
    // A fresh package layer per case, so script counts do not add up across cases.
    FakePackages casePackages;
    casePackages.result = c.result;
    writeSettings(closedPort(), "pw");
    if (c.installer) {
      QDir(caseFolder.path()).mkpath("INSTALL");
      caseFolder.write("INSTALL/install-firebird.sh", "#!/bin/sh\n");
    }
    TestDialogs().clear();
    EXPECT_FALSE(start());
    // The number of script runs in this case: 0 when the installer is absent, else 1.
    EXPECT_EQ(casePackages.scripts.size(), c.runs);
    EXPECT_EQ(TestDialogs().texts(), c.texts);
    if (!TestDialogs().shown.empty()) {
      EXPECT_EQ(TestDialogs().shown[0].type, c.type);
      EXPECT_EQ(TestDialogs().shown[0].title, c.title);
    }
  }
}

// The server on the port reports an unfit version (the reader replaced).
class UnfitServer : public ServerCheck {
 protected:
  void SetUp() override {
    // A bare TCP listener makes the port look open; the replaced reader then decides which version
    // answers.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    writeSettings(listener.serverPort(), "pw");
    withInstaller();
    // Records the host and port the check asked, so tests can confirm the configured port was
    // used.
    SetServerVersionReader([this](const QString& host, int port, const QString&, const QString&) {
      asked = host + "/" + QString::number(port);
      return version;
    });
    // The installed package has the same unfit build the reader reports.
    packages.package = {"firebird3.0-server", "3.0.7.33374.ds4-1"};
  }
  QTcpServer listener;
  QString version = "LI-V3.0.7.33374 Firebird 3.0";
  QString asked;
};

TEST_F(UnfitServer, CancelChangesNothing) {
  TestDialogs().answer(mbCancel);
  EXPECT_FALSE(start());
  // The check asks the IPv4 loopback on the configured port.
  EXPECT_EQ(asked, "127.0.0.1/" + QString::number(listener.serverPort())) << "the configured port, not 3050";
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].text, kUpdate);
  EXPECT_EQ(TestDialogs().shown[0].buttons, mbOK | mbCancel);
  EXPECT_TRUE(packages.calls.isEmpty());
}

TEST_F(UnfitServer, OkRemovesTheFoundPackageThenInstalls) {
  TestDialogs().answer(mbOK);
  EXPECT_FALSE(start());
  // OK queries the package, removes it by name, then installs with the configured port, in that
  // order.
  EXPECT_EQ(packages.calls, (QStringList{"query", "remove-firebird.sh firebird3.0-server",
                                         "install-firebird.sh " + QString::number(listener.serverPort())}));
  EXPECT_EQ(packages.scripts.value(0), folder.path("INSTALL/remove-firebird.sh"));
  // Index 1 is the install run, which gets the password on standard input.
  EXPECT_EQ(packages.inputs.value(1), "pw\n");
  EXPECT_EQ(TestDialogs().texts(), (QStringList{kUpdate, kRestart}));
}

// No removable package: the box says which server answered, with its version, and what the
// package is, when there is one.
TEST_F(UnfitServer, NoRemovableServerPackageIsReported) {
  const QString port = QString::number(listener.serverPort());
  const struct {
    const char* name;
    ServerPackage package;
    QString version;
    QString message;
  } cases[] = {
      {"no package", {}, "LI-V3.0.7.33374 Firebird 3.0",
       "Пакет установленного сервера Firebird не найден!\rНа порту " + port +
           " отвечает сервер Firebird версии LI-V3.0.7.33374 Firebird 3.0.\rВам необходимо вручную удалить Firebird!"},
      {"a fit package beside another server", {"firebird3.0-server", "3.0.11.33637.ds4-2+deb12u1"},
       "LI-V4.0.2.2816 Firebird 4.0",
       "Установленный пакет firebird3.0-server (версия 3.0.11.33637.ds4-2+deb12u1) подходит, но отвечает не его "
       "сервер.\rНа порту " + port +
           " отвечает сервер Firebird версии LI-V4.0.2.2816 Firebird 4.0.\rВам необходимо вручную остановить или "
           "удалить сервер, который занимает этот порт."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's package layer is shared by all cases, so its log is cleared each time.
    packages.calls.clear();
    packages.package = c.package;
    version = c.version;
    TestDialogs().clear();
    TestDialogs().answer(mbOK);
    EXPECT_FALSE(start());
    // Only the lookup happens: no script runs when no removable package matches the answering
    // server.
    EXPECT_EQ(packages.calls, QStringList{"query"});
    EXPECT_EQ(TestDialogs().texts(), (QStringList{kUpdate, DialogText(c.message)}));
  }
}

TEST_F(UnfitServer, MissingInstallerStopsBeforeRemoving) {
  QFile::remove(folder.path("INSTALL/install-firebird.sh"));
  TestDialogs().answer(mbOK);
  EXPECT_FALSE(start());
  // Not even the package query runs, so the installer's presence is checked before anything else
  // on the update path.
  EXPECT_TRUE(packages.calls.isEmpty());
  EXPECT_EQ(TestDialogs().texts(), (QStringList{kUpdate, kInstallerMissing}));
}

}  // namespace
}  // namespace kelpo
