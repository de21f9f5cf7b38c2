// Printing "Опись дел" of 300 files (17 pages) and of 2,000 files (about 115 pages) through the
// report window's own path, offscreen: "Печать" makes the PDF and opens the preview, which is
// scrolled to its last page, then "Печать…" with a scripted print dialog sends the PDF to a
// stand-in for the CUPS call. Beside it, in the same run, the baseline: the same page in a bare
// web page of the same engine, printed to PDF with the same layout, nothing else.
// Counters: the time from "Печать" to the preview shown (goal for 17 pages: under 3 s), the
// baseline's time, the pages, and the growth of the process's peak resident memory over the
// window's idle size with the preview open at the last page (goal: under 300 MB), and the peak
// of the web engine's renderer process, which lays the pages out.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPdfView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "common/externalapps.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "platform/db/database.h"
#include "platform/db/fbenvironment.h"
#include "platform/print/printdialogservice.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/kelpoapplication.h"
#include "reports/reportformu.h"
#include "reports/reportpage.h"
#include "reports/reportpdf.h"
#include "reports/reportprintpreview.h"
#include "reports/reportrunner.h"

using namespace kelpo;

namespace {

class SilentDialogs : public DialogService {
 public:
  int show(const QString& text, MsgType, int buttons, const QString&) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    return buttons & mbOK ? mbOK : buttons;
  }
};

class ScriptedPrintDialog : public PrintDialogService {
 public:
  bool Choose(QWidget*, int, TPrintChoice& choice) override {
    choice.printer = QStringLiteral("Office");
    choice.copies = 1;
    return true;
  }
};

// Of this process, or of process pid (the web engine's renderer).
double StatusMb(const char* key, const std::string& pid = "self") {
  std::ifstream status("/proc/" + pid + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
  return 0;
}
void ResetPeak(const std::string& pid = "self") { std::ofstream("/proc/" + pid + "/clear_refs") << "5"; }

QString Built(const QString& name) { return QStringLiteral(KELPO_PROGRAM_DIR "/") + name; }

// A program folder of the bench's own (its templates and php.ini from the build) with a job
// file of `files` archival files, and the inventory's page made by the program's runner.
struct Report {
  QTemporaryDir folder;
  QString html;

  explicit Report(int files) {
    QDir().mkpath(folder.filePath(QStringLiteral("PHP")));
    QDir().mkpath(folder.filePath(QStringLiteral("Templates")));
    QDir().mkpath(folder.filePath(QStringLiteral("TEMP")));
    QFile::copy(Built(QStringLiteral("PHP/php.ini")), folder.filePath(QStringLiteral("PHP/php.ini")));
    const QDir templates(Built(QStringLiteral("Templates")));
    for (const QString& name : templates.entryList({QStringLiteral("*.php"), QStringLiteral("*.inc")}, QDir::Files))
      QFile::copy(templates.filePath(name), folder.filePath(QStringLiteral("Templates/") + name));
    const QString job = folder.filePath(QStringLiteral("job.fdb"));
    QFile::copy(Built(QStringLiteral("Templates/kelpo10.fdb")), job);
    QFile::setPermissions(job, QFile::permissions(job) | QFile::WriteOwner);
    db::Database db;
    db.SetDatabaseName(job);
    db.SetUserName(QStringLiteral("SYSDBA"));
    db.Open();
    db.Execute(QStringLiteral(
                   "execute block as declare i integer = 1; begin while (i <= %1) do begin "
                   "insert into KATALOG (GUID, KTYPE, DNOM, NAME, DATE1, DATE2, KOLLIST, PRIM) values (gen_uuid(), -1, :i, "
                   "'Дело номер ' || :i || ' о деятельности учреждения и его подразделений за отчётный год', "
                   "'01.01.1990', '31.12.1991', mod(:i, 300) + 1, 'Примечание ' || :i); i = i + 1; end end")
                   .arg(files));
    db.Close();
    SetProgramFolder(folder.path());
  }
  // After the report window is made: its creation empties the temporary folder.
  bool Run() {
    return RunPhpReport(folder.filePath(QStringLiteral("Templates/opis_del.php")), folder.filePath(QStringLiteral("job.fdb")),
                        QStringLiteral("SYSDBA"), html, false, QString(), QStringLiteral("masterkey"));
  }
  ~Report() {
    RemoveTempFolder();
    SetProgramFolder(QString());
  }
};

bool Load(QWebEnginePage* page, const QString& html) {
  QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
  page->load(QUrl::fromLocalFile(html));
  return loaded.wait(120000) && loaded.at(0).at(0).toBool();
}

struct Result {
  double toPreviewS = 0, baselineS = 0, peakGrowthMb = 0, rendererPeakMb = 0;
  int pages = 0, runs = 0;
};
std::map<int, Result>& Results() {
  static std::map<int, Result> r;
  return r;
}

void PrintInventory(benchmark::State& state) {
  const int files = int(state.range(0));
  Report report(files);
  ScriptedPrintDialog dialog;
  SetPrintDialogService(&dialog);
  int sent = 0;
  SetPrintSubmitter([&sent](const TPrintJob& job, QString&) {
    sent += QFile::exists(job.pdf) ? 1 : 0;
    return true;
  });
  TReportForm form(nullptr);
  form.resize(1280, 900);
  form.show();
  if (!report.Run()) state.SkipWithError("the template failed");
  QSignalSpy loaded(form.Browser, &QWebEngineView::loadFinished);
  form.ShowFile(report.html);
  if (!loaded.wait(120000) || !loaded.at(0).at(0).toBool()) state.SkipWithError("the report did not load");
  QTest::qWait(500);
  // Baseline: the same page, the same engine, the same layout, printed to PDF and nothing more.
  QWebEnginePage bare(form.Browser->page()->profile());
  if (!Load(&bare, report.html)) state.SkipWithError("the baseline page did not load");
  const QString barePdf = TempFolder() + QStringLiteral("baseline.pdf");

  Result& r = Results()[files];
  for (auto _ : state) {
    QElapsedTimer clock;
    double toPreview = 0;
    int pages = 0;
    double peak = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      auto* preview = form.findChild<TReportPrintPreview*>();
      if (!preview || !preview->isVisible()) return;
      watcher.stop();
      toPreview = clock.nsecsElapsed() / 1e9;
      pages = preview->PageCount();
      QScrollBar* bar = preview->View->verticalScrollBar();
      // Down the whole document a screen at a time, as a reader would, then at the last page.
      for (int y = 0; y <= bar->maximum(); y += qMax(1, bar->pageStep())) {
        bar->setValue(y);
        QTest::qWait(30);
      }
      bar->setValue(bar->maximum());
      QTest::qWait(1500);
      peak = StatusMb("VmHWM:");
      preview->PrintBtn->click();
    });
    const std::string renderer = std::to_string(form.Browser->page()->renderProcessPid());
    const double idle = StatusMb("VmRSS:");
    ResetPeak();
    ResetPeak(renderer);
    watcher.start(5);
    clock.start();
    form.cxButton4->click();
    r.toPreviewS += toPreview;
    r.peakGrowthMb = qMax(r.peakGrowthMb, peak - idle);
    r.rendererPeakMb = qMax(r.rendererPeakMb, StatusMb("VmHWM:", renderer));
    r.pages = pages;

    state.PauseTiming();
    QElapsedTimer baseline;
    baseline.start();
    QString error;
    if (!TReportPdf::Write(&bare, barePdf, error)) state.SkipWithError("the baseline did not print");
    r.baselineS += baseline.nsecsElapsed() / 1e9;
    QFile::remove(barePdf);
    ++r.runs;
    state.ResumeTiming();
  }
  if (sent != r.runs) state.SkipWithError("a job did not reach the printer's stand-in");
  state.counters["pages"] = r.pages;
  state.counters["to_preview_s"] = r.toPreviewS / qMax(1, r.runs);
  state.counters["baseline_s"] = r.baselineS / qMax(1, r.runs);
  state.counters["peak_growth_MB"] = r.peakGrowthMb;
  state.counters["renderer_peak_MB"] = r.rendererPeakMb;
  SetPrintSubmitter({});
  SetPrintDialogService(nullptr);
}

}  // namespace

BENCHMARK(PrintInventory)->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PrintInventory)->Arg(2000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  db::PrepareFirebirdEnvironment(QStringLiteral(KELPO_PROGRAM_DIR));
  PrepareWebEngine();
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  KelpoApplication app(argc, argv);
  SilentDialogs dialogs;
  SetDialogService(&dialogs);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [files, r] : Results()) {
    if (r.runs == 0) continue;
    std::printf("%d files, %d pages: preview after %.2f s (printToPdf alone %.2f s); peak memory %.0f MB above idle "
                "(goals: under 300 MB%s); the renderer process's peak %.0f MB\n",
                files, r.pages, r.toPreviewS / r.runs, r.baselineS / r.runs, r.peakGrowthMb,
                files == 300 ? ", preview under 3 s" : "", r.rendererPeakMb);
  }
  return 0;
}
