// Opens a database file the way the start page does and is killed (SIGKILL) when the upgrade
// reaches a named point for the n-th time, so that a test can see what the next opening finds;
// with "pause" it says PAUSED there instead and goes on after a line on standard input.
//   upgrade_child <file> <program folder> <point> <n> [fallback|pause]
// Boxes are answered with OK and their texts written to standard output.
#include <QApplication>
#include <csignal>
#include <cstdio>

#include "common/programfolder.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "data/upgradefiles.h"
#include "platform/ui/dialogservice.h"

namespace {
class PrintingDialogs : public kelpo::DialogService {
 public:
  int show(const QString& text, kelpo::MsgType, int, const QString&) override {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
    return kelpo::mbOK;
  }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString file = QString::fromLocal8Bit(argv[1]);
  kelpo::SetProgramFolder(QString::fromLocal8Bit(argv[2]));
  const QByteArray point = argv[3];
  int remaining = QByteArray(argv[4]).toInt();
  kelpo::TUpgradeFiles::ForceRenameFallback = argc > 5 && QByteArray(argv[5]) == "fallback";
  const bool pause = argc > 5 && QByteArray(argv[5]) == "pause";
  kelpo::TUpgradeFiles::TestHook = [&](const char* reached) {
    if (point != reached || --remaining != 0) return;
    if (!pause) std::raise(SIGKILL);
    std::printf("PAUSED\n");
    std::fflush(stdout);
    char line[8];
    (void)std::fgets(line, sizeof line, stdin);
  };
  PrintingDialogs dialogs;
  kelpo::SetDialogService(&dialogs);
  // The test's settings file, where the upgrade notes its files.
  kelpo::WinUserName = qEnvironmentVariable("KELPO_TEST_USER");
  kelpo::Connections[0].User = QStringLiteral("SYSDBA");
  kelpo::Connections[0].Password = QStringLiteral("masterkey");
  kelpo::TKelpoDM dm;
  dm.EndApplication = [] {};
  return dm.OpenLocalBase(file) ? 0 : 1;
}
