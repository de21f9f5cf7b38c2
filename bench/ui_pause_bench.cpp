// How long the window stops answering during the long actions of the lists, measured as a 10 ms
// heartbeat timer on the interface thread sees it (uipause.h), with the peak memory of each
// action beside it; goal: no pause above 100 ms. Job files of 100,000 files and cards and of
// 1,000,000 files and cards, made once and kept in the build folder (they take minutes to
// write), copied into a temporary folder for each run.
//  - SaveNewLastFile: "Сохранить" in the file form on a new file numbered after the last one.
//  - AddFile: "Добавить" in the file form (it looks up the last file number).
//  - OpenCardList: the card list shown over its closed dataset until its count has landed.
//  - SortCardList: a click on the "Содержание" header, then on "Шифр".
//  - LastFile: "В конец списка" in the file list (this one runs under the wait window on the
//    interface thread, where input is dropped and Esc breaks it off).
// Other source files named ui_pause_*.cpp add their own cases to this executable.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "catalogue/kelpodeloform.h"
#include "catalogue/kelpodelotableframe.h"
#include "catalogue/kelpodoc2table.h"
#include "common/programfolder.h"
#include "common/vars.h"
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
#include "uipause.h"

using namespace kelpo;
using kelpo::bench::MeasurePause;
using kelpo::bench::PauseReport;

namespace kelpo::bench {

std::vector<std::function<void()>>& Cleanups() {
  static std::vector<std::function<void()>> list;
  return list;
}

void AtBenchEnd(std::function<void()> cleanup) { Cleanups().push_back(std::move(cleanup)); }

}  // namespace kelpo::bench

namespace {

using kelpo::bench::CachedJobFile;

// The job file open in the data module, with the file list, the file form and the card list
// in one window, as the program shows them.
struct Job {
  QTemporaryDir dir;
  std::unique_ptr<TKelpoDM> dm;
  std::unique_ptr<QWidget> window;
  TKelpoDeloTableFrame* files = nullptr;
  TKelpoDeloForm* form = nullptr;
  TKelpoDoc2Table* cards = nullptr;
  int rows;

  explicit Job(int count) : rows(count) {
    SetProgramFolder(dir.path());
    const QString path = dir.filePath(QStringLiteral("job.fdb"));
    if (!QFile::copy(CachedJobFile(count), path)) qFatal("the job file cannot be copied");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Connections[0].User = QStringLiteral("SYSDBA");
    Connections[0].Password = QStringLiteral("masterkey");
    dm = std::make_unique<TKelpoDM>();
    if (!dm->OpenLocalBase(path)) qFatal("the job file cannot be opened");
    KelpoDM = dm.get();
    BaseDM = dm.get();
    for (int n = 1; n <= 6; ++n) dm->Sprav(n)->Open();
    window = std::make_unique<QWidget>();
    window->resize(1148, 720);
    files = new TKelpoDeloTableFrame(window.get());
    files->SetDataSet(&dm->Delo, &dm->DSDelo);
    files->setGeometry(window->rect());
    form = new TKelpoDeloForm(window.get());
    form->SetDataSet(&dm->Delo, &dm->DSDelo);
    form->setGeometry(window->rect());
    form->hide();
    cards = new TKelpoDoc2Table(window.get());
    cards->SetDataSet(&dm->Docs, &dm->DSDocs);
    cards->setGeometry(window->rect());
    cards->hide();
    window->show();
    files->ShowFrame();
    Settle();
    while (files->Counter->Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  ~Job() {
    window.reset();
    dm.reset();
    KelpoDM = nullptr;
    BaseDM = nullptr;
  }
  void Settle() { QCoreApplication::processEvents(); }
  void Show(QWidget* frame) {
    for (QWidget* w : {static_cast<QWidget*>(files), static_cast<QWidget*>(form), static_cast<QWidget*>(cards)})
      w->setVisible(w == frame);
    Settle();
  }
};

std::unique_ptr<Job> job;

Job& JobOf(const benchmark::State& state) {
  if (!job || job->rows != state.range(0)) {
    job.reset();
    job = std::make_unique<Job>(static_cast<int>(state.range(0)));
  }
  return *job;
}

// "Сохранить" on a new file numbered after the last one: the common case of typing a list.
void SaveNewLastFile(benchmark::State& state) {
  Job& j = JobOf(state);
  db::Dataset& files = j.dm->Delo;
  j.Show(j.form);
  j.form->ShowFrame();
  PauseReport report;
  for (auto _ : state) {
    j.form->AppendBtn->click();
    files.FieldByName(QStringLiteral("DNOM")).SetAsInteger(j.rows + 1);
    j.Settle();
    report.Add(MeasurePause([&] { j.form->SaveBtn->click(); }));
    if (files.State() != db::DataSetState::Browse || files.FieldByName(QStringLiteral("DNOM")).AsInteger() != j.rows + 1)
      state.SkipWithError("the new file was not saved");
    files.Delete();
    j.Settle();
  }
  j.form->ExitFrame();
  report.Put(state);
}

// "Добавить" in the file form: the new file's number is the last number plus one.
void AddFile(benchmark::State& state) {
  Job& j = JobOf(state);
  db::Dataset& files = j.dm->Delo;
  j.Show(j.form);
  j.form->ShowFrame();
  PauseReport report;
  for (auto _ : state) {
    report.Add(MeasurePause([&] { j.form->AppendBtn->click(); }));
    if (files.State() != db::DataSetState::Insert ||
        files.FieldByName(QStringLiteral("DNOM")).AsInteger() != j.rows + 1)
      state.SkipWithError("the new file has not the next number");
    files.Cancel();
    j.Settle();
  }
  j.form->ExitFrame();
  report.Put(state);
}

// The card list shown over its closed dataset, until the status line's count has landed.
void OpenCardList(benchmark::State& state) {
  Job& j = JobOf(state);
  PauseReport report;
  for (auto _ : state) {
    j.dm->Docs.Close();
    j.Show(j.cards);
    report.Add(MeasurePause([&] { j.cards->ShowFrame(); }, [&] { return !j.cards->Counter->Running(); }));
    if (j.cards->Table->model()->rowCount() == 0) state.SkipWithError("the card list shows no rows");
  }
  report.Put(state);
}

// A click on the "Содержание" header (the title order), then on "Шифр" (the cipher order).
void SortCardList(benchmark::State& state) {
  Job& j = JobOf(state);
  if (!j.dm->Docs.Active()) j.dm->Docs.Open();
  j.Show(j.cards);
  PauseReport byName, byCipher;
  for (auto _ : state) {
    byName.Add(MeasurePause([&] { j.cards->TableColumnHeaderClick(2, false); }));
    byCipher.Add(MeasurePause([&] { j.cards->TableColumnHeaderClick(1, false); }));
    if (!j.dm->Docs.Active() || j.dm->Docs.IsEmpty()) state.SkipWithError("the card list is empty after sorting");
  }
  byName.Put(state, "name_");
  byCipher.Put(state, "cipher_");
}

// "В конец списка" in the file list.
void LastFile(benchmark::State& state) {
  Job& j = JobOf(state);
  j.Show(j.files);
  PauseReport report;
  for (auto _ : state) {
    j.dm->Delo.Close();
    j.dm->Delo.Open();
    j.Settle();
    report.Add(MeasurePause([&] { j.files->LastBtn->click(); }));
    if (j.dm->Delo.RecNo() != j.rows) state.SkipWithError("the list is not on its last file");
  }
  report.Put(state);
}

}  // namespace

#define LIST_CASE(name, iterations)                                                                 \
  BENCHMARK(name)->Arg(100000)->Iterations(iterations)->Unit(benchmark::kMillisecond)->UseRealTime(); \
  BENCHMARK(name)->Arg(1000000)->Iterations(iterations)->Unit(benchmark::kMillisecond)->UseRealTime()

LIST_CASE(SaveNewLastFile, 5);
LIST_CASE(AddFile, 5);
LIST_CASE(OpenCardList, 3);
LIST_CASE(SortCardList, 2);
LIST_CASE(LastFile, 2);

int main(int argc, char** argv) {
  kelpo::bench::UseBenchEnvironment();
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  KelpoApplication app(argc, argv);
  kelpo::bench::RefuseDialogs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  job.reset();
  auto& cleanups = kelpo::bench::Cleanups();
  for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) (*it)();
  cleanups.clear();
  benchmark::Shutdown();
  return 0;
}
