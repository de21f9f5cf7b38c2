// The file list as the program shows it (its frame with the grid's nine columns, bound to the
// data module's files) beside the same select read by a dataset alone, on job files of 100,000
// and 1,000,000 files (and as many cards), written once and kept in the build folder
// (jobfiles.h). Side-by-side cases run their sides in turn, A B B A, until each has run three
// times and two seconds have passed, and give the min, median and max of the ratio
// (sidebyside.h).
//  - Last: "Последняя" until the grid has drawn the last rows, against the dataset's Last
//    (goal: at most 1.5 times); the heap each side holds afterwards (goal: at most 1.5 times).
//  - NumberSearch: typing the last file's number into the list, against fetching every row
//    and comparing in a plain loop.
//  - Open: opening the list until its first rows are drawn (goal at 1,000,000: 0.5 s), and
//    until the status line's count, run in the background, has landed.
//  - Save: saving a new file in the file form over the list of 100,000 files, its place among
//    the rows already fetched, until the form shows it counted and the list, shown again, has
//    drawn it in its place (goal: 50 ms).
//  - SaveAtEnd: the same with a new last number, beside the same save in a list of 1,000 files
//    (goal: at most 1.5 times at any length).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "catalogue/incrementalsearch.h"
#include "catalogue/kelpodeloform.h"
#include "catalogue/kelpodelotableframe.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "controls/patternlabel.h"
#include "data/kelpodmod.h"
#include "frames/backgroundcount.h"
#include "frames/gridview.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/kelpoapplication.h"
#include "benchenvironment.h"
#include "jobfiles.h"
#include "nodialogs.h"
#include "sidebyside.h"

using namespace kelpo;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double HeapMb() { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); }

// Counts the paints of a widget while it lives.
struct PaintCounter : QObject {
  explicit PaintCounter(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~PaintCounter() override { widget_->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
  int count = 0;

 private:
  QWidget* widget_;
};

// A job file with the given number of files, typed in number order, and as many cards (made
// once and kept, jobfiles.h), shown in the file list.
struct Job {
  QTemporaryDir dir;
  std::unique_ptr<TKelpoDM> dm;
  std::unique_ptr<QWidget> window;
  TKelpoDeloTableFrame* list = nullptr;
  TKelpoDeloForm* form = nullptr;  // hidden but while a save is measured
  std::unique_ptr<db::Dataset> alone;  // the list's select with nothing bound
  int files;

  explicit Job(int count) : files(count) {
    SetProgramFolder(dir.path());
    const QString path = dir.filePath(QStringLiteral("job.fdb"));
    if (!QFile::copy(kelpo::bench::CachedJobFile(count), path)) qFatal("the job file cannot be copied");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Connections[0].User = QStringLiteral("SYSDBA");
    Connections[0].Password = QStringLiteral("masterkey");
    dm = std::make_unique<TKelpoDM>();
    if (!dm->OpenLocalBase(path)) qFatal("the job file cannot be opened");
    KelpoDM = dm.get();
    BaseDM = dm.get();
    window = std::make_unique<QWidget>();
    window->resize(1148, 720);
    list = new TKelpoDeloTableFrame(window.get());
    list->SetDataSet(&dm->Delo, &dm->DSDelo);
    list->setGeometry(window->rect());
    window->show();
    list->ShowFrame();
    form = new TKelpoDeloForm(window.get());
    form->SetDataSet(&dm->Delo, &dm->DSDelo);
    form->setGeometry(window->rect());
    Settle();
    WaitForCount();
    alone = std::make_unique<db::Dataset>(dm->ibase);
    alone->SetTransaction(&dm->ReadTrans);
    alone->SetSelectSQL(dm->Delo.SelectText());
  }
  ~Job() {
    alone.reset();
    window.reset();
    KelpoDM = nullptr;
    BaseDM = nullptr;
  }
  // Lets the window draw what changed.
  void Settle() {
    QCoreApplication::processEvents();
    list->Table->viewport()->repaint();
  }
  // Lets the window paint what changed, the list's rows at least once: a paint forced on top
  // would draw them twice.
  void DrawList() {
    PaintCounter painted(list->Table->viewport());
    QCoreApplication::processEvents();
    if (painted.count == 0) list->Table->viewport()->repaint();
  }
  // Lets the status line's background count land.
  void WaitForCount() {
    while (list->Counter->Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  void ReopenList() {
    dm->Delo.Close();
    dm->Delo.Open();
    Settle();
  }
};

// Made and freed within main(): their windows may not outlive the application object.
std::unique_ptr<Job> job;
std::unique_ptr<Job> small;  // 1,000 files, beside the long list's saves

// The data module the frames reach through the globals is job's.
void Use(Job& job) {
  SetProgramFolder(job.dir.path());
  KelpoDM = job.dm.get();
  BaseDM = job.dm.get();
}

Job& JobOf(const benchmark::State& state) {
  if (!job || job->files != state.range(0)) {
    job.reset();
    job = std::make_unique<Job>(static_cast<int>(state.range(0)));
  }
  Use(*job);
  return *job;
}

// The number of files the status line shows.
int StatusCount(const Job& job) {
  for (const TPatParam& p : job.list->SLabel->Params())
    if (p.Name == QLatin1String("count")) return p.Value.toInt();
  return -1;
}

void Last(benchmark::State& state) {
  Job& job = JobOf(state);
  std::vector<double> listHeap, aloneHeap;
  for (auto _ : state) {
    const kelpo::bench::SideBySideFigures f = kelpo::bench::RunSideBySide(
        [&] {
          job.ReopenList();
          const double before = HeapMb();
          const double ms = kelpo::bench::TimeMs([&] {
            job.list->LastBtn->click();
            job.Settle();
          });
          listHeap.push_back(HeapMb() - before);
          if (job.dm->Delo.RecNo() != job.files) state.SkipWithError("the list is not on its last file");
          job.dm->Delo.Close();
          job.Settle();
          return ms;
        },
        [&] {
          const double before = HeapMb();
          job.alone->Open();
          const double ms = kelpo::bench::TimeMs([&] { job.alone->Last(); });
          aloneHeap.push_back(HeapMb() - before);
          job.alone->Close();
          return ms;
        });
    kelpo::bench::PutSideBySide(state, f, "list", "dataset");  // goal: ratio <= 1.5
  }
  job.dm->Delo.Open();
  const double l = kelpo::bench::Median(listHeap), d = kelpo::bench::Median(aloneHeap);
  state.counters["list_heap_mb"] = l;
  state.counters["dataset_heap_mb"] = d;
  state.counters["heap_ratio"] = d > 0 ? l / d : 0;  // goal <= 1.5
}

void NumberSearch(benchmark::State& state) {
  Job& job = JobOf(state);
  const QString wanted = QString::number(job.files);
  for (auto _ : state) {
    const kelpo::bench::SideBySideFigures f = kelpo::bench::RunSideBySide(
        [&] {
          job.ReopenList();
          int found = -1;
          const double ms = kelpo::bench::TimeMs([&] {
            found = job.list->NumberSearch->Find(wanted);
            job.Settle();
          });
          job.list->NumberSearch->EndSearch();
          if (found != job.files - 1) state.SkipWithError("the list did not find the last file");
          return ms;
        },
        [&] {
          job.alone->Close();
          job.alone->Open();
          int row = -1;
          const double ms = kelpo::bench::TimeMs([&] {
            job.alone->FetchAll();
            const db::Field& number = job.alone->FieldByName(QStringLiteral("FULLNOMER"));
            for (int r = 0; r < job.alone->RowCount() && row < 0; ++r)
              if (job.alone->ValueAt(r, number).toString().startsWith(wanted, Qt::CaseInsensitive)) row = r;
            job.alone->MoveBy(row - job.alone->CurrentRow());
          });
          if (row != job.files - 1) state.SkipWithError("the loop did not find the last file");
          job.alone->Close();
          return ms;
        });
    kelpo::bench::PutSideBySide(state, f, "list", "dataset");
  }
}

// As the program opens the list: the frame shown over its closed dataset.
void Open(benchmark::State& state) {
  Job& job = JobOf(state);
  double openMs = 0, countMs = 0;
  for (auto _ : state) {
    job.dm->Delo.Close();
    job.Settle();
    auto t0 = Clock::now();
    job.list->ShowFrame();
    job.Settle();
    auto t1 = Clock::now();
    if (job.list->Table->model()->rowCount() == 0) state.SkipWithError("the list shows no rows");
    job.WaitForCount();
    auto t2 = Clock::now();
    openMs += Ms(t0, t1);
    countMs += Ms(t0, t2);
    if (StatusCount(job) != job.files) state.SkipWithError("the status line counts wrong");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["open_ms"] = openMs / n;  // goal at 1,000,000 files: 500
  state.counters["count_landed_ms"] = countMs / n;
}

// Saving a new file in the file form: "Сохранить", its count, and the list shown again with
// the file drawn in its place. Untimed: adding it in the form, and deleting it afterwards.
// dnom and dliter: the new file's number; place: its 1-based place in the list.
double SaveOnce(benchmark::State& state, Job& job, int dnom, const QString& dliter, int place) {
  db::Dataset& files = job.dm->Delo;
  job.list->hide();
  job.form->ShowFrame();
  job.form->show();
  job.form->AppendBtn->click();
  files.FieldByName(QStringLiteral("DNOM")).SetAsInteger(dnom);
  files.FieldByName(QStringLiteral("DLITER")).SetAsString(dliter);
  job.Settle();
  const double ms = kelpo::bench::TimeMs([&] {
    job.form->SaveBtn->click();
    QCoreApplication::processEvents();
    job.form->ExitFrame();
    job.form->hide();
    job.list->show();
    job.list->ShowFrame();
    job.DrawList();
  });
  if (files.RecNo() != place) state.SkipWithError("the new file is not in its place");
  if (StatusCount(job) != job.files + 1) state.SkipWithError("the status line counts wrong");
  files.Delete();
  job.list->ExecuteQuery();
  job.WaitForCount();
  return ms;
}

void PrepareSave(Job& job) {
  Use(job);
  job.ReopenList();
  job.WaitForCount();
  for (int n = 1; n <= 6; ++n) job.dm->Sprav(n)->Open();
}

// A new file numbered 25 with the letter "б" goes to place 26, among the rows the list has
// fetched (goal: 50 ms).
void Save(benchmark::State& state) {
  Job& job = JobOf(state);
  PrepareSave(job);
  double saveMs = 0;
  for (auto _ : state) saveMs += SaveOnce(state, job, 25, QStringLiteral("б"), 26);
  state.counters["save_ms"] = saveMs / static_cast<double>(state.iterations());  // goal: 50
}

// The common case: a new file numbered after the last one, at the end of the list, beside the
// same save in a list of 1,000 files, in turn (goal: ratio at most 1.5 at any length).
void SaveAtEnd(benchmark::State& state) {
  Job& job = JobOf(state);
  if (!small) small = std::make_unique<Job>(1000);
  PrepareSave(*small);
  PrepareSave(job);
  for (auto _ : state) {
    const kelpo::bench::SideBySideFigures f = kelpo::bench::RunSideBySide(
        [&] {
          Use(job);
          return SaveOnce(state, job, job.files + 1, QString(), job.files + 1);
        },
        [&] {
          Use(*small);
          return SaveOnce(state, *small, small->files + 1, QString(), small->files + 1);
        });
    kelpo::bench::PutSideBySide(state, f, "long", "list1000");
  }
  Use(job);
}

}  // namespace

BENCHMARK(Open)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAtEnd)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Last)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberSearch)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Open)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAtEnd)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Last)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberSearch)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  kelpo::bench::UseBenchEnvironment();
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  KelpoApplication app(argc, argv);
  kelpo::bench::RefuseDialogs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  small.reset();
  job.reset();
  benchmark::Shutdown();
  return 0;
}
