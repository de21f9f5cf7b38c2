// main() of every test executable: offscreen platform, Russian default locale, the
// program's application object and the scripted dialog service; or, with KELPO_CHILD_ROLE set,
// a child program playing that role (support/childrole.h).
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/db/fbenvironment.h"
#include "platform/system/endsignals.h"
#include "platform/ui/kelpoapplication.h"
#include "support/childrole.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"

namespace {
class ClearDialogs : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    kelpo::test::TestDialogs().clear();
    kelpo::test::TestFileDialogs().clear();
  }
};
}  // namespace

int main(int argc, char** argv) {
  const QByteArray childRole = qgetenv("KELPO_CHILD_ROLE");
  if (!childRole.isEmpty()) kelpo::BlockEndSignals();  // as the program's main, before any thread
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("FIREBIRD")) qputenv("FIREBIRD", KELPO_PROGRAM_DIR "/firebird");
  // The user's own lock folder, as the program's: the tests and the programs they start open
  // the same files, which must never be open from two lock folders at once.
  {
    const QString lock = kelpo::db::FirebirdLockFolder();
    const QString problem = kelpo::db::PrepareLockFolder(lock);
    if (!problem.isEmpty()) qWarning("%s", qPrintable(problem));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
  }
  // As start-up does: Debian's default GStreamer backend crashes without its plugin packages.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // Tests scan only with SANE's own test backend (devices test:0 and test:1), never with the
  // machine's scanners or a network search.
  QTemporaryDir saneConfig;
  if (!qEnvironmentVariableIsSet("SANE_CONFIG_DIR") && saneConfig.isValid()) {
    QFile dll(saneConfig.filePath(QStringLiteral("dll.conf")));
    if (dll.open(QIODevice::WriteOnly)) dll.write("test\n");
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(saneConfig.path()));
  }
  kelpo::KelpoApplication app(argc, argv);
  kelpo::SetDialogService(&kelpo::test::TestDialogs());
  kelpo::SetFileDialogService(&kelpo::test::TestFileDialogs());
  if (!childRole.isEmpty()) {
    const kelpo::test::ChildRole role = kelpo::test::FindChildRole(childRole);
    return role ? role() : 125;
  }
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClearDialogs);
  return RUN_ALL_TESTS();
}
