// The file form and the file list's number search on a job file, each beside the work it is
// measured against in the same run:
//  - 1,000 record moves with the personal-file panel shown in the form (ten panels bound to
//    the files) against the same moves with that panel alone bound;
//  - finding the last of 100,000 files by its number against fetching every row and
//    comparing in a plain loop.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <memory>

#include "catalogue/delopanels.h"
#include "catalogue/incrementalsearch.h"
#include "catalogue/kelpodeloform.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "frames/gridview.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/field.h"
#include "platform/ui/kelpoapplication.h"

using namespace kelpo;

namespace {

constexpr int kMoves = 1000;

// A job file from the built template, opened by the main data module, with files of kind -4.
struct Job {
  QTemporaryDir dir;
  std::unique_ptr<TKelpoDM> dm;

  explicit Job(int files) {
    SetProgramFolder(dir.path());
    const QString path = dir.filePath(QStringLiteral("job.fdb"));
    QFile::copy(QStringLiteral(KELPO_PROGRAM_DIR "/Templates/kelpo10.fdb"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Connections[0].User = QStringLiteral("SYSDBA");
    Connections[0].Password = QStringLiteral("masterkey");
    dm = std::make_unique<TKelpoDM>();
    if (!dm->OpenLocalBase(path)) qFatal("the job file cannot be opened");
    KelpoDM = dm.get();
    BaseDM = dm.get();
    dm->ibase.Execute(QStringLiteral(
        "execute block as declare i integer = 1; begin while (i <= %1) do begin "
        "insert into KATALOG (GUID, KTYPE, DNOM, DATE1, NAME, PRIM) values (gen_uuid(), -4, :i, '1941', "
        "'Письма и фотографии семьи, том ' || :i, 'Примечание ' || :i); i = i + 1; end end")
                                .arg(files));
    dm->HardRefresh(&dm->Delo);
  }
  ~Job() {
    KelpoDM = nullptr;
    BaseDM = nullptr;
  }
};

void MoveThrough(benchmark::State& state, db::Dataset& files) {
  for (auto _ : state) {
    files.First();
    for (int i = 1; i < kMoves; ++i) {
      if (files.Eof()) files.First();
      else files.Next();
    }
  }
  state.SetItemsProcessed(state.iterations() * kMoves);
}

void BM_FormWithTenPanels(benchmark::State& state) {
  Job job(300);
  QWidget window;
  window.resize(1000, 700);
  auto* form = new TKelpoDeloForm(&window);
  form->setGeometry(window.rect());
  form->SetDataSet(&job.dm->Delo, &job.dm->DSDelo);
  form->ShowFrame();
  form->show();
  window.show();
  if (form->CurrentFrame != form->DeloFrames[3]) state.SkipWithError("the personal-file panel is not shown");
  MoveThrough(state, job.dm->Delo);
  form->ExitFrame();
}
BENCHMARK(BM_FormWithTenPanels)->Unit(benchmark::kMillisecond);

void BM_PersonalPanelAlone(benchmark::State& state) {
  Job job(300);
  for (int n = 1; n <= 6; ++n) job.dm->Sprav(n)->Open();
  QWidget window;
  window.resize(1000, 700);
  auto* panel = new TKelpoDelo4(&window);
  panel->show();
  panel->setGeometry(0, 0, 1000, 600);
  panel->SetDataSource(&job.dm->DSDelo, &job.dm->Delo);
  window.show();
  MoveThrough(state, job.dm->Delo);
}
BENCHMARK(BM_PersonalPanelAlone)->Unit(benchmark::kMillisecond);

constexpr int kManyFiles = 100000;

void BM_NumberSearchFindsTheLastFile(benchmark::State& state) {
  Job job(kManyFiles);
  TGridView grid;
  grid.AddColumn(QStringLiteral("FULLNOMER"), QStringLiteral("Номер"));
  grid.SetDataSource(&job.dm->DSDelo);
  TIncrementalSearch search(&grid, 0);
  for (auto _ : state) {
    state.PauseTiming();
    job.dm->Delo.Close();
    job.dm->Delo.Open();
    state.ResumeTiming();
    if (search.Find(QString::number(kManyFiles)) != kManyFiles - 1) state.SkipWithError("not found");
    search.EndSearch();
  }
}
BENCHMARK(BM_NumberSearchFindsTheLastFile)->Unit(benchmark::kMillisecond);

void BM_FetchAllAndCompareInALoop(benchmark::State& state) {
  Job job(kManyFiles);
  db::Dataset& files = job.dm->Delo;
  // The same grid, moved to the row found, as the search moves it.
  TGridView grid;
  grid.AddColumn(QStringLiteral("FULLNOMER"), QStringLiteral("Номер"));
  grid.SetDataSource(&job.dm->DSDelo);
  for (auto _ : state) {
    state.PauseTiming();
    files.Close();
    files.Open();
    state.ResumeTiming();
    files.FetchAll();
    const db::Field& number = files.FieldByName(QStringLiteral("FULLNOMER"));
    const QString wanted = QString::number(kManyFiles);
    int found = -1;
    for (int row = 0; row < files.RowCount() && found < 0; ++row)
      if (files.ValueAt(row, number).toString().startsWith(wanted, Qt::CaseInsensitive)) found = row;
    if (found != kManyFiles - 1) state.SkipWithError("not found");
    grid.DataModel()->SetCurrentRow(found);
  }
}
BENCHMARK(BM_FetchAllAndCompareInALoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("FIREBIRD")) qputenv("FIREBIRD", KELPO_PROGRAM_DIR "/firebird");
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  KelpoApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
