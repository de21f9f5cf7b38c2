#pragma once
// The Debian package system as the local database server check sees it, in place of the
// registry's uninstall entries and the silent installers: which server package is installed,
// and running the scripts of INSTALL/ with the rights they need. Tests replace it through
// SetServerPackages. User-interface thread only.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelpo {

// An installed server package; empty Name when none is installed.
struct ServerPackage {
  QString Name;     // "firebird<version>-server", e.g. "firebird3.0-server"
  QString Version;  // Debian's version, e.g. "3.0.11.33637.ds4-2+deb12u1"
  bool IsEmpty() const { return Name.isEmpty(); }
};

struct ScriptResult {
  bool Started = false;
  QString StartError;   // why it could not start (Russian), when !Started
  int ExitStatus = -1;  // the script's exit status; -1 when it crashed or never started
  QString ErrorOutput;  // what it wrote to standard error
  bool Succeeded() const { return Started && ExitStatus == 0; }
};

class ServerPackages {
 public:
  virtual ~ServerPackages() = default;
  // The installed package firebird<version>-server (never …-server-core, the engine the
  // program itself runs); empty when none is installed.
  virtual ServerPackage InstalledServerPackage() = 0;
  // Runs script with arguments, input on its standard input, and waits without a limit for it
  // to end: directly as root, else through pkexec when it is installed. A non-root user without
  // pkexec gets a StartError that says to run the script as root.
  virtual ScriptResult RunScript(const QString& script, const QStringList& arguments, const QByteArray& input) = 0;
};

// The layer in use. Not owned; nullptr restores the Debian one.
void SetServerPackages(ServerPackages* packages);
ServerPackages& InstalledServerPackages();

}  // namespace kelpo
