// What the code check of a job file adds to its opening (goal: at most 50 ms, median of 10).
// Check: the check alone (TJobCode::Foreign) on a copy of the built template, attached as the
// program attaches a job file. Opening: the whole OpenLocalBase of the same copy, the check
// included, and its lists closed again, as the share the check takes of an opening.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "common/programfolder.h"
#include "common/vars.h"
#include "data/jobcode.h"
#include "data/kelpodmod.h"
#include "nodialogs.h"
#include "platform/db/database.h"
#include "platform/db/fbenvironment.h"

using namespace kelpo;

namespace {

QString JobCopy(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("job.fdb"));
  QFile::remove(path);
  QFile::copy(ProgramFolder() + QStringLiteral("Templates/kelpo10.fdb"), path);
  QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
  return path;
}

void BM_Check(benchmark::State& state) {
  QTemporaryDir dir;
  db::Database db;
  db.SetDatabaseName(JobCopy(dir));
  db.SetNoDbTriggers(true);
  db.Open();
  for (auto _ : state) {
    const QStringList foreign = TJobCode::Foreign(db, kCurrentSchemaVersion);
    if (!foreign.isEmpty()) state.SkipWithError("the template was refused");
  }
  db.Close();
}

void BM_Opening(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = JobCopy(dir);
  TKelpoDM dm;
  for (auto _ : state) {
    if (!dm.OpenLocalBase(path)) state.SkipWithError("the template did not open");
    dm.CloseBase();
  }
}

BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_Opening)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetProgramFolder(QStringLiteral(KELPO_PROGRAM_DIR));
  db::PrepareFirebirdEnvironment(ProgramFolder());
  bench::RefuseDialogs();
  Connections[0].User = QStringLiteral("SYSDBA");
  Connections[0].Password = QStringLiteral("masterkey");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
