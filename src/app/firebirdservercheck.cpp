/*
 * Checks at start-up that a fit Firebird 3 server answers on the local connection's port. When
 * nothing answers, the server is installed; when an unfit one answers, its package is removed and
 * the server installed again. Every path but a fit answer shows a message and returns false, so
 * start-up ends. The version request goes through an exchangeable reader, and the install and
 * removal go through the scripts of the INSTALL folder.
 */
#include "app/firebirdservercheck.h"

#include <QFile>

#include "app/kelpooptionsform.h"
#include "common/globprocs.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "platform/db/dberror.h"
#include "platform/db/servicemanager.h"
#include "platform/system/serverpackages.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

// Compared with the version's digits after the dots are removed: "3.0.11.33637" reads as
// 301133637, "3.0.10.33601" as 301033601, which is lower.
constexpr qint64 kFitBuild = 301133637;  // 3.0.11.33637, the build Debian 12 ships
const QString kRemoveScript = QStringLiteral("remove-firebird.sh");

// A function-local static, so the reader exists at its first use; while it is empty the real
// services request is made.
ServerVersionReader& versionReader() {
  static ServerVersionReader reader;
  return reader;
}

QString readServerVersion(const QString& host, int port, const QString& user, const QString& password) {
  if (versionReader()) return versionReader()(host, port, user, password);
  return db::ReadServerVersion(host, port, user, password);
}

QString installFolder() { return ProgramFolder() + QStringLiteral("INSTALL/"); }

void warnInstallerMissing() {
  ShowWarning(QStringLiteral("Файл ") + FBInstallerName + QStringLiteral(" не был найден в папке INSTALL.") +
              QStringLiteral("\rВам необходимо скачать и установить Firebird самостоятельно или обратиться за "
                             "помощью к системному администратору.") +
              QStringLiteral("\rПоследняя версия находится на сайте https://firebirdsql.org"));
}

// Runs one script of INSTALL/; false (after the message) when it could not start or failed.
bool runScript(const QString& name, const QStringList& arguments, const QByteArray& input) {
  const ScriptResult result = InstalledServerPackages().RunScript(installFolder() + name, arguments, input);
  if (!result.Started) {
    MessageDlg(result.StartError, MsgType::Error, mbOK, QStringLiteral("Ошибка"));
    return false;
  }
  if (!result.Succeeded()) {
    QString text = QStringLiteral("Не удалось установить сервер Firebird!");
    if (!result.ErrorOutput.isEmpty()) text += QLatin1Char('\r') + result.ErrorOutput;
    ShowError(text);
    return false;
  }
  return true;
}

// Installs the server; false in every case, after the message that says how to go on.
bool installServer() {
  const TConParams& local = Connections[0];
  // The port goes as the script's argument, and the password, ended by a newline, goes on the
  // script's standard input.
  if (!runScript(FBInstallerName, {QString::number(local.Port)}, local.Password.toUtf8() + '\n')) return false;
  // Whether the port answers after installing decides which advice is shown: restart the program,
  // or restart the computer.
  if (IsServerPortOpen())
    ShowWarning(QStringLiteral("Для продолжения работы необходимо перезапустить Келпо!"));
  else
    ShowWarning(QStringLiteral("Для продолжения работы необходимо перезагрузить компьютер!"));
  return false;
}

// The version text a server of this package reports, as far as the package says it.
QString packageServerVersion(const ServerPackage& package) {
  // Example: name "firebird3.0-server" leaves series "3.0"; version "3.0.11.33637.ds4-1" keeps
  // "3.0.11.33637." up to the "d". The result, "V3.0.11.33637. Firebird 3.0", passes
  // ServerVersionFit as 301133637.
  QString series = package.Name;
  series.remove(QStringLiteral("firebird")).remove(QStringLiteral("-server"));
  QString upstream;
  for (const QChar ch : package.Version) {
    if (!ch.isDigit() && ch != QLatin1Char('.')) break;
    upstream += ch;
  }
  return QStringLiteral("V") + upstream + QStringLiteral(" Firebird ") + series;
}

void letUserCorrectLogin() {
  ShowError(QStringLiteral("Ошибка подключения к службе Firebird!\rВозможно неверно заданы локальные логин или пароль."));
  TKelpoOptionsForm form(nullptr);
  form.HideSpellCheck();
  form.exec();
}

}  // namespace

bool ServerVersionFit(const QString& version) {
  if (!version.toLower().contains(QLatin1String("firebird 3.0"))) return false;
  // A "3" always exists here, because the text contains "firebird 3.0"; the first one may still
  // sit in the build number before that, as in "WI-V3.0.10.33601 Firebird 3.0", which gives
  // 301033601 and is unfit.
  const qsizetype first = version.indexOf(QLatin1Char('3'));
  const qsizetype blank = version.indexOf(QLatin1Char(' '), first);
  if (blank < 0) return true;  // nothing taken: no number
  QString digits = version.mid(first, blank - first);
  digits.remove(QLatin1Char('.'));
  bool ok = false;
  const qint64 number = digits.toLongLong(&ok);
  if (!ok || number <= 0) return true;
  return number >= kFitBuild;
}

void SetServerVersionReader(ServerVersionReader reader) { versionReader() = std::move(reader); }

bool CheckFirebirdServer() {
  // Set before any use, because warnInstallerMissing and installServer both read this global.
  FBInstallerName = QStringLiteral("install-firebird.sh");
  const bool installerExists = QFile::exists(installFolder() + FBInstallerName);
  const TConParams& local = Connections[0];

  QString address;
  // On success the probe fills address, which the version request below reuses.
  if (!IsServerPortOpen(&address)) {
    if (!installerExists) {
      warnInstallerMissing();
      return false;
    }
    return installServer();
  }

  // The request goes to the address and the port that answered the probe.
  QString version;
  try {
    version = readServerVersion(address, local.Port, local.User, local.Password);
  } catch (const db::DbError&) {
    letUserCorrectLogin();
    return false;
  }
  if (ServerVersionFit(version)) return true;

  // Cancelling ends start-up and changes nothing.
  if (MessageDlg(QStringLiteral("Установленная СУБД Firebird требует обновления!\r"
                                "Сейчас запустится автоматическое обновление!"),
                 MsgType::Information, mbOK | mbCancel) != mbOK)
    return false;
  if (!installerExists) {
    warnInstallerMissing();
    return false;
  }
  // Only a package whose own version is unfit is removed: a fit one beside another server on
  // the port would be removed and installed again at every start.
  const ServerPackage package = InstalledServerPackages().InstalledServerPackage();
  const QString answered =
      QStringLiteral("На порту %1 отвечает сервер Firebird версии %2.").arg(QString::number(local.Port), version);
  // Without a known package there is nothing the removal script could be given.
  if (package.IsEmpty()) {
    ShowWarning(QStringLiteral("Пакет установленного сервера Firebird не найден!\r") + answered +
                QStringLiteral("\rВам необходимо вручную удалить Firebird!"));
    return false;
  }
  if (ServerVersionFit(packageServerVersion(package))) {
    ShowWarning(QStringLiteral("Установленный пакет %1 (версия %2) подходит, но отвечает не его сервер.\r")
                    .arg(package.Name, package.Version) +
                answered +
                QStringLiteral("\rВам необходимо вручную остановить или удалить сервер, который занимает этот порт."));
    return false;
  }
  // The package name is the removal script's only argument; installing follows only if the removal
  // succeeded.
  if (!runScript(kRemoveScript, {package.Name}, {})) return false;
  return installServer();
}

}  // namespace kelpo
