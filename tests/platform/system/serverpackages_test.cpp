// The Debian package layer of the server check, on this machine's package database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/system/serverpackages.h"

namespace kelpo {
namespace {

TEST(ServerPackages, FindsTheInstalledServerPackageNotTheEngine) {
  // scripts/install-deps installs firebird3.0-server for the tests (and with it -server-core).
  const ServerPackage package = InstalledServerPackages().InstalledServerPackage();
  EXPECT_EQ(package.Name, "firebird3.0-server");
  // Only the start of the upstream version is fixed; the rest depends on the machine's package.
  EXPECT_TRUE(package.Version.startsWith("3.0.")) << package.Version.toStdString();
}

TEST(ServerPackages, RunsAScriptWithArgumentsAndInput) {
  // This runs only as root, where the script is started directly.
  if (geteuid() != 0) GTEST_SKIP() << "as a user the layer goes through pkexec, which asks for a password";
  QTemporaryDir dir;
  const QString script = dir.filePath("job.sh");
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The script records its two arguments and its first input line in "seen" next to itself, writes
  // one line to each output and exits with 3.
  file.write("#!/bin/bash\n"
             "read -r line\n"
             "printf '%s|%s|%s' \"$1\" \"$2\" \"$line\" > \"$(dirname \"$0\")/seen\"\n"
             "echo 'to the log' ; echo 'E: it failed' >&2\n"
             "exit 3\n");
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const ScriptResult result = InstalledServerPackages().RunScript(script, {"one", "two words"}, "secret\n");
  EXPECT_TRUE(result.Started);
  EXPECT_EQ(result.ExitStatus, 3);
  EXPECT_FALSE(result.Succeeded());
  // Only standard error is kept, without its trailing newline; the standard output line is not in
  // it.
  EXPECT_EQ(result.ErrorOutput, "E: it failed");
  QFile seen(dir.filePath("seen"));
  ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
  // "two words" arrives as one argument, so the arguments are not split by a shell.
  EXPECT_EQ(seen.readAll(), "one|two words|secret");

  // A missing script is not started, and the error names its path.
  const ScriptResult missing = InstalledServerPackages().RunScript(dir.filePath("none.sh"), {}, {});
  EXPECT_FALSE(missing.Started);
  EXPECT_TRUE(missing.StartError.contains(dir.filePath("none.sh"))) << missing.StartError.toStdString();
}

TEST(ServerPackages, AUserWithoutPkexecIsToldToRunTheScriptAsRoot) {
  if (geteuid() == 0 || !QStandardPaths::findExecutable("pkexec").isEmpty())
    GTEST_SKIP() << "only for a user on a machine without pkexec";
  const ScriptResult result = InstalledServerPackages().RunScript("/opt/kelpo/INSTALL/install-firebird.sh", {"3050"}, "pw\n");
  EXPECT_FALSE(result.Started);
  // The message gives the whole command, path and arguments, for the user to run as root.
  EXPECT_TRUE(result.StartError.contains("root: /opt/kelpo/INSTALL/install-firebird.sh 3050")) << result.StartError.toStdString();
}

}  // namespace
}  // namespace kelpo
