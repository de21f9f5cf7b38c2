/*
 * Answers the package questions with Debian's own tools. dpkg-query lists the firebird*-server
 * packages with their status and version, and the first line whose name and status qualify is
 * returned. Scripts run directly as root or else through pkexec, with input written to their
 * standard input and standard error collected. Both kinds of child get the ending signals back
 * before they start. InstalledServerPackages hands out the layer set by a test, else a
 * function-local Debian one.
 */
#include "platform/system/serverpackages.h"

#include <unistd.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/system/endsignals.h"

namespace kelpo {
namespace {

class DebianServerPackages final : public ServerPackages {
 public:
  ServerPackage InstalledServerPackage() override {
    QProcess query;
    UnblockEndSignalsInChild(query);
    query.start(QStringLiteral("dpkg-query"),
                {QStringLiteral("-W"), QStringLiteral("-f=${Package}\\t${Status}\\t${Version}\\n"),
                 QStringLiteral("firebird*-server")});
    // A dpkg-query that cannot start or cannot be waited for gives an empty package.
    if (!query.waitForFinished(-1)) return {};
    // A pattern that matches nothing ends with status 1 and no lines: no package.
    static const QRegularExpression serverName(QStringLiteral("^firebird[0-9]+(\\.[0-9]+)*-server$"));
    const QStringList lines = QString::fromUtf8(query.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
      const QStringList parts = line.split(QLatin1Char('\t'));
      // The anchored pattern needs a version right after firebird: firebird3.0-server passes, and
      // a name with no digits there is skipped.
      if (parts.size() != 3 || !serverName.match(parts[0]).hasMatch()) continue;
      // Packages that are removed but keep their configuration files are listed with another
      // status and are skipped.
      if (parts[1] != QLatin1String("install ok installed")) continue;
      return {parts[0], parts[2]};
    }
    return {};
  }

  ScriptResult RunScript(const QString& script, const QStringList& arguments, const QByteArray& input) override {
    ScriptResult result;
    QString program = script;
    QStringList programArguments = arguments;
    if (geteuid() != 0) {
      // pkexec asks for an administrator's password and clears the environment.
      const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
      if (pkexec.isEmpty()) {
        result.StartError = QStringLiteral("Для этого нужны права администратора.\rЗапустите от имени root: ") +
                            QStringList(QStringList{script} + arguments).join(QLatin1Char(' '));
        return result;
      }
      program = pkexec;
      // pkexec takes the script as its first argument and hands the others on to it.
      programArguments.prepend(script);
    }
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    UnblockEndSignalsInChild(process);
    process.start(program, programArguments);
    if (!process.waitForStarted(-1)) {
      result.StartError = script + QStringLiteral(": ") + process.errorString();
      return result;
    }
    result.Started = true;
    process.write(input);
    // Closing the channel gives the script the end of its input, so a script that reads to the end
    // does not wait forever.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    result.ErrorOutput = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() == QProcess::NormalExit) result.ExitStatus = process.exitCode();
    return result;
  }
};

ServerPackages* g_packages = nullptr;

}  // namespace

void SetServerPackages(ServerPackages* packages) { g_packages = packages; }

ServerPackages& InstalledServerPackages() {
  static DebianServerPackages debian;
  return g_packages ? *g_packages : debian;
}

}  // namespace kelpo
