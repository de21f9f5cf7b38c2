// Printing "Опись дел" of 2,000, 10,000 and 100,000 files through the report window's own path,
// offscreen: "Печать" makes the PDF in parts with the progress window up, until the preview
// shows it. Beside it, in the same run, headless Chromium (Debian's `chromium`, when installed)
// prints the same HTML file with --print-to-pdf. The sides alternate A B B A A B …, each case repeated
// until both sides have run at least 3 times and 2 s. Memory is the proportional set size (PSS)
// summed over the whole process tree of each side (the program with its web engine processes and
// qpdf; Chromium with its own), sampled every 100 ms; the program's is counted above its idle
// size with the report shown.
// Printed: per size, the program's median time, seconds per 1,000 files and peak above idle;
// Chromium's median time and peak; min / median / max of the time and memory ratios of the runs
// paired in order. Goals: the program's peak within +600 MB over idle at every size; its seconds
// per 1,000 files at 100,000 at most 1.3 times those at 2,000.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/externalapps.h"
#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "platform/db/database.h"
#include "platform/db/fbenvironment.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/kelpoapplication.h"
#include "reports/reportformu.h"
#include "reports/reportprintpreview.h"
#include "reports/reportrunner.h"

using namespace kelpo;

namespace {

// ---- memory of a process tree ------------------------------------------------------------

std::map<int, int> ParentsOfAll() {
  std::map<int, int> parents;
  for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const int pid = name.toInt(&number);
    if (!number) continue;
    std::ifstream stat("/proc/" + name.toStdString() + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + close + 2, "%c %d", &state, &parent) == 2) parents[pid] = parent;
  }
  return parents;
}

double PssMb(int pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Pss:", 0) == 0) return std::stod(line.substr(4)) / 1024.0;
  return 0;
}

// The PSS of root and every process below it.
double TreeMb(int root) {
  const std::map<int, int> parents = ParentsOfAll();
  double sum = 0;
  for (const auto& [pid, parent] : parents) {
    for (int p = pid; p > 1; p = parents.count(p) ? parents.at(p) : 0)
      if (p == root) {
        sum += PssMb(pid);
        break;
      }
  }
  return sum;
}

// Samples a tree's memory on a thread of its own while it lives; Peak is the highest sum seen.
class TreeSampler {
 public:
  explicit TreeSampler(int root) : root_(root), thread_([this] { Run(); }) {}
  ~TreeSampler() { Stop(); }
  double Stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
      peak_ = std::max(peak_.load(), TreeMb(root_));
    }
    return peak_;
  }
  void SetRoot(int root) { root_ = root; }

 private:
  void Run() {
    while (!stop_) {
      if (root_ > 0) peak_ = std::max(peak_.load(), TreeMb(root_));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::atomic<int> root_;
  std::atomic<bool> stop_{false};
  std::atomic<double> peak_{0};
  std::thread thread_;
};

double MemAvailableGb() {
  std::ifstream info("/proc/meminfo");
  for (std::string line; std::getline(info, line);)
    if (line.rfind("MemAvailable:", 0) == 0) return std::stod(line.substr(13)) / 1024.0 / 1024.0;
  return 0;
}

// ---- the report ------------------------------------------------------------------------------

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

struct Run {
  double seconds = 0, peakMb = 0;
  int pages = 0;
};

// "Печать" until the preview shows the pages; the preview is then closed.
Run ProgramSide(TReportForm& form) {
  QTest::qWait(300);  // the last print's processes have gone
  const int self = int(getpid());
  const double idle = TreeMb(self);
  Run run;
  QElapsedTimer clock;
  TreeSampler sampler(self);
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* preview = form.findChild<TReportPrintPreview*>();
    if (!preview || !preview->isVisible()) return;
    watcher.stop();
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.pages = preview->PageCount();
    QTest::qWait(200);  // the first pages drawn
    preview->reject();
  });
  watcher.start(5);
  clock.start();
  form.cxButton4->click();
  run.peakMb = sampler.Stop() - idle;
  return run;
}

// Headless Chromium printing the same file; its own process tree.
Run ChromiumSide(const QString& chromium, const QString& html) {
  QTemporaryDir profile;
  const QString pdf = profile.filePath(QStringLiteral("out.pdf"));
  QProcess process;
  process.setProgram(chromium);
  process.setArguments({QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                        QStringLiteral("--no-pdf-header-footer"), QStringLiteral("--user-data-dir=") + profile.path(),
                        QStringLiteral("--print-to-pdf=") + pdf, QUrl::fromLocalFile(html).toString()});
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  Run run;
  QElapsedTimer clock;
  clock.start();
  process.start();
  process.waitForStarted();
  TreeSampler sampler(int(process.processId()));
  process.waitForFinished(20 * 60 * 1000);
  run.seconds = clock.nsecsElapsed() / 1e9;
  run.peakMb = sampler.Stop();
  if (!QFile::exists(pdf)) run.seconds = -1;
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Case {
  int files = 0, pages = 0;
  std::vector<double> seconds, peaks, chromeSeconds, chromePeaks;
  QString chromeNote;
};
std::map<int, Case>& Cases() {
  static std::map<int, Case> cases;
  return cases;
}

void PrintInventory(benchmark::State& state) {
  const int files = int(state.range(0));
  Case& c = Cases()[files];
  c.files = files;
  Report report(files);
  TReportForm form(nullptr);
  form.resize(1280, 900);
  form.show();
  if (!report.Run()) {
    state.SkipWithError("the template failed");
    return;
  }
  QSignalSpy loaded(form.Browser, &QWebEngineView::loadFinished);
  form.ShowFile(report.html);
  const bool shown = loaded.wait(600000) && loaded.at(0).at(0).toBool();
  QTest::qWait(500);
  if (!shown && form.EngineNotice->isHidden()) {
    state.SkipWithError("the report did not load");
    return;
  }

  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  bool withChromium = !chromium.isEmpty();
  if (chromium.isEmpty()) c.chromeNote = QStringLiteral("chromium is not installed");
  // Chromium holds about 2.4 MB a page at once: at 100,000 files about 10 GB. It runs only
  // where that leaves the machine's other work half of what is free.
  const double needGb = 2 * (files / 10000.0 + 1);
  if (withChromium && MemAvailableGb() < needGb) {
    withChromium = false;
    c.chromeNote = QStringLiteral("Chromium not run: %1 GB available, about %2 GB needed")
                       .arg(MemAvailableGb(), 0, 'f', 1)
                       .arg(needGb, 0, 'f', 0);
  }

  for (auto _ : state) {
    QElapsedTimer all;
    all.start();
    // A B B A A B B A …, until each side has run 3 times and the case 2 s.
    const auto enough = [&] {
      return c.seconds.size() >= 3 && (!withChromium || c.chromeSeconds.size() >= 3) && all.elapsed() >= 2000;
    };
    for (int turn = 0; !enough(); ++turn) {
      const bool program = (turn % 4 == 0) || (turn % 4 == 3);
      if (program) {
        const Run r = ProgramSide(form);
        c.seconds.push_back(r.seconds);
        c.peaks.push_back(r.peakMb);
        c.pages = r.pages;
      } else if (withChromium) {
        const Run r = ChromiumSide(chromium, report.html);
        if (r.seconds < 0) {
          withChromium = false;
          c.chromeNote = QStringLiteral("Chromium wrote no PDF");
          continue;
        }
        c.chromeSeconds.push_back(r.seconds);
        c.chromePeaks.push_back(r.peakMb);
      }
    }
  }
  state.counters["pages"] = c.pages;
  state.counters["seconds"] = Median(c.seconds);
  state.counters["s_per_1000_files"] = Median(c.seconds) / (files / 1000.0);
  state.counters["peak_over_idle_MB"] = *std::max_element(c.peaks.begin(), c.peaks.end());
  if (!c.chromeSeconds.empty()) {
    state.counters["chromium_seconds"] = Median(c.chromeSeconds);
    state.counters["chromium_peak_MB"] = Median(c.chromePeaks);
  }
}

void PrintCase(const Case& c) {
  std::printf("\n\"Опись дел\" of %d files, %d pages: the program %.2f s median (%.3f s per 1,000 files), "
              "peak %.0f MB above idle at most (goal: within 600 MB), %zu runs\n",
              c.files, c.pages, Median(c.seconds), Median(c.seconds) / (c.files / 1000.0),
              *std::max_element(c.peaks.begin(), c.peaks.end()), c.seconds.size());
  if (c.chromeSeconds.empty()) {
    std::printf("  headless Chromium: %s\n", qPrintable(c.chromeNote));
    return;
  }
  std::vector<double> time, memory;
  for (size_t i = 0; i < std::min(c.seconds.size(), c.chromeSeconds.size()); ++i) {
    time.push_back(c.seconds[i] / c.chromeSeconds[i]);
    memory.push_back(c.peaks[i] / c.chromePeaks[i]);
  }
  std::sort(time.begin(), time.end());
  std::sort(memory.begin(), memory.end());
  std::printf("  headless Chromium --print-to-pdf: %.2f s median, peak %.0f MB median, %zu runs\n",
              Median(c.chromeSeconds), Median(c.chromePeaks), c.chromeSeconds.size());
  std::printf("  program / Chromium: time min %.2f median %.2f max %.2f; peak memory min %.2f median %.2f max %.2f\n",
              time.front(), Median(time), time.back(), memory.front(), Median(memory), memory.back());
}

}  // namespace

BENCHMARK(PrintInventory)->Arg(2000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  db::PrepareFirebirdEnvironment(QStringLiteral(KELPO_PROGRAM_DIR));
  PrepareWebEngine();
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  KelpoApplication app(argc, argv);
  // At 100,000 files the report window's renderer cannot hold the page and the window asks
  // whether to save the file instead: "Нет", and "Печать" prints from the file. Any other box
  // ends the run.
  static struct : DialogService {
    int show(const QString& text, MsgType, int, const QString&) override {
      if (text.startsWith(QStringLiteral("Веб-движок не смог показать отчёт"))) {
        std::fprintf(stderr, "the report window's renderer ended: printed from the file\n");
        return mbNo;
      }
      std::fprintf(stderr, "A message box came up in the bench: %s\n", text.toUtf8().constData());
      std::exit(2);
    }
  } dialogs;
  SetDialogService(&dialogs);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& cases = Cases();
  for (const auto& [files, c] : cases)
    if (!c.seconds.empty()) PrintCase(c);
  if (cases.count(2000) && cases.count(100000) && !cases.at(2000).seconds.empty() &&
      !cases.at(100000).seconds.empty()) {
    const double small = Median(cases.at(2000).seconds) / 2;
    const double large = Median(cases.at(100000).seconds) / 100;
    std::printf("\nseconds per 1,000 files at 100,000 over those at 2,000: %.2f (goal: at most 1.3)\n", large / small);
  }
  return 0;
}
