// The file form and the file list's number search on a job file, each beside the work it is
// measured against in the same run, the two sides in turn, A B B A, until each has run three
// times and two seconds have passed (sidebyside.h: each side's median time and the min, median
// and max of their ratio):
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
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/ui/kelpoapplication.h"
#include "benchenvironment.h"
#include "nodialogs.h"
#include "sidebyside.h"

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

void MoveThrough(db::Dataset& files) {
  files.First();
  for (int i = 1; i < kMoves; ++i) {
    if (files.Eof()) files.First();
    else files.Next();
  }
}

// The form and the panel each on a data source of its own, only one of them enabled while it
// is timed; the documents follow the files through the module's own source on both sides.
void BM_FormWithTenPanelsBesideThePanelAlone(benchmark::State& state) {
  Job job(300);
  for (int n = 1; n <= 6; ++n) job.dm->Sprav(n)->Open();
  db::DataSource formSource(&job.dm->Delo), panelSource(&job.dm->Delo);
  QWidget window;
  window.resize(1000, 700);
  auto* form = new TKelpoDeloForm(&window);
  form->setGeometry(window.rect());
  form->SetDataSet(&job.dm->Delo, &formSource);
  form->ShowFrame();
  form->show();
  QWidget panelWindow;
  panelWindow.resize(1000, 700);
  auto* panel = new TKelpoDelo4(&panelWindow);
  panel->show();
  panel->setGeometry(0, 0, 1000, 600);
  panel->SetDataSource(&panelSource, &job.dm->Delo);
  window.show();
  panelWindow.show();
  if (form->CurrentFrame != form->DeloFrames[3]) state.SkipWithError("the personal-file panel is not shown");
  for (auto _ : state) {
    const bench::SideBySideFigures f = bench::RunSideBySide(
        [&] {
          panelSource.SetEnabled(false);
          formSource.SetEnabled(true);
          return bench::TimeMs([&] { MoveThrough(job.dm->Delo); });
        },
        [&] {
          formSource.SetEnabled(false);
          panelSource.SetEnabled(true);
          return bench::TimeMs([&] { MoveThrough(job.dm->Delo); });
        });
    bench::PutSideBySide(state, f, "form", "panel");  // goal: ratio at most 1.3
  }
  panelSource.SetEnabled(false);
  formSource.SetEnabled(true);
  form->ExitFrame();
}
BENCHMARK(BM_FormWithTenPanelsBesideThePanelAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kManyFiles = 100000;

// Both sides move the same grid to the row found, as the search moves it.
void BM_NumberSearchBesideALoop(benchmark::State& state) {
  Job job(kManyFiles);
  db::Dataset& files = job.dm->Delo;
  TGridView grid;
  grid.AddColumn(QStringLiteral("FULLNOMER"), QStringLiteral("Номер"));
  grid.SetDataSource(&job.dm->DSDelo);
  TIncrementalSearch search(&grid, 0);
  const QString wanted = QString::number(kManyFiles);
  for (auto _ : state) {
    const bench::SideBySideFigures f = bench::RunSideBySide(
        [&] {
          files.Close();
          files.Open();
          int found = -1;
          const double ms = bench::TimeMs([&] { found = search.Find(wanted); });
          search.EndSearch();
          if (found != kManyFiles - 1) state.SkipWithError("the search did not find the last file");
          return ms;
        },
        [&] {
          files.Close();
          files.Open();
          int found = -1;
          const double ms = bench::TimeMs([&] {
            files.FetchAll();
            const db::Field& number = files.FieldByName(QStringLiteral("FULLNOMER"));
            for (int row = 0; row < files.RowCount() && found < 0; ++row)
              if (files.ValueAt(row, number).toString().startsWith(wanted, Qt::CaseInsensitive)) found = row;
            grid.DataModel()->SetCurrentRow(found);
          });
          if (found != kManyFiles - 1) state.SkipWithError("the loop did not find the last file");
          return ms;
        });
    bench::PutSideBySide(state, f, "search", "loop");  // goal: ratio at most 1.2
  }
}
BENCHMARK(BM_NumberSearchBesideALoop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  kelpo::bench::UseBenchEnvironment();
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  KelpoApplication app(argc, argv);
  kelpo::bench::RefuseDialogs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
