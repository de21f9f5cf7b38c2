// Printing "Опись дел" of 2,000, 10,000 and 100,000 files through the report window's own path,
// offscreen: "Печать" makes the PDF in parts with the progress window up, until the preview
// shows it. Beside it, in the same run, headless Chromium (Debian's `chromium`, when installed)
// prints the same HTML file with --print-to-pdf; at 100,000 files the program's runs alternate
// with its runs at 2,000 files instead, so that the time per 1,000 files of the two sizes meets
// the same load. The sides alternate a b b a (sidebyside.h) until each has run at least 3
// times and 2 s. Memory is the proportional set size (PSS) summed over the whole process tree of
// each side (the program with its web engine processes and qpdf; Chromium with its own),
// sampled every 100 ms; the program's is counted above its idle size with the report shown.
// Printed after each size: the program's time and peak above idle (min / median / max), its
// seconds per 1,000 files, Chromium's median time and peak, min / median / max of the ratios;
// at 100,000 the ratio of seconds per 1,000 files to those at 2,000. Goals: the program's peak
// within +600 MB over idle at every size; that ratio at most 1.3 (median).
// The job files and the template's pages are written once and kept in build/bench/cache/.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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
#include <memory>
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

#include "sidebyside.h"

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
QString Cache() { return QStringLiteral(KELPO_BENCH_CACHE); }

bool NewerThan(const QString& path, const QStringList& sources) {
  const QFileInfo info(path);
  if (!info.exists()) return false;
  for (const QString& source : sources)
    if (QFileInfo(source).lastModified() > info.lastModified()) return false;
  return true;
}

// A job file of `files` archival files, kept in the cache while it is newer than the template.
QString CachedJobFile(int files) {
  QDir().mkpath(Cache());
  const QString path = QStringLiteral("%1/reportprint-%2.fdb").arg(Cache()).arg(files);
  const QString blank = Built(QStringLiteral("Templates/kelpo10.fdb"));
  if (NewerThan(path, {blank})) return path;
  const QString making = path + QStringLiteral(".making");
  QFile::remove(making);
  if (!QFile::copy(blank, making)) qFatal("the template cannot be copied");
  QFile::setPermissions(making, QFile::ReadOwner | QFile::WriteOwner);
  {
    db::Database db;
    db.SetDatabaseName(making);
    db.SetUserName(QStringLiteral("SYSDBA"));
    db.Open();
    db.Execute(QStringLiteral(
                   "execute block as declare i integer = 1; begin while (i <= %1) do begin "
                   "insert into KATALOG (GUID, KTYPE, DNOM, NAME, DATE1, DATE2, KOLLIST, PRIM) values (gen_uuid(), -1, :i, "
                   "'Дело номер ' || :i || ' о деятельности учреждения и его подразделений за отчётный год', "
                   "'01.01.1990', '31.12.1991', mod(:i, 300) + 1, 'Примечание ' || :i); i = i + 1; end end")
                   .arg(files));
    db.Close();
  }
  QFile::remove(path);
  if (!QFile::rename(making, path)) qFatal("the job file cannot be kept");
  return path;
}

// The program folder of the bench (the built templates and php.ini), one for every size: the
// program folder and its private temporary folder belong to the process.
struct BenchFolder {
  QTemporaryDir folder;
  BenchFolder() {
    QDir().mkpath(folder.filePath(QStringLiteral("PHP")));
    QDir().mkpath(folder.filePath(QStringLiteral("Templates")));
    QDir().mkpath(folder.filePath(QStringLiteral("TEMP")));
    QFile::copy(Built(QStringLiteral("PHP/php.ini")), folder.filePath(QStringLiteral("PHP/php.ini")));
    const QDir templates(Built(QStringLiteral("Templates")));
    for (const QString& name : templates.entryList({QStringLiteral("*.php"), QStringLiteral("*.inc")}, QDir::Files))
      QFile::copy(templates.filePath(name), folder.filePath(QStringLiteral("Templates/") + name));
    SetProgramFolder(folder.path());
  }
  ~BenchFolder() {
    RemoveTempFolder();
    SetProgramFolder(QString());
  }
};
BenchFolder* g_folder = nullptr;

// The inventory's page of `files` files made by the program's runner (after a report window
// exists: its creation empties the temporary folder), kept in the cache while it is newer than
// the job file and the templates; empty when the template failed.
QString InventoryPage(int files) {
  const QString job = CachedJobFile(files);
  const QString page = QStringLiteral("%1/reportprint-%2.html").arg(Cache()).arg(files);
  QStringList sources{job};
  const QDir templates(Built(QStringLiteral("Templates")));
  for (const QString& name : templates.entryList({QStringLiteral("*.php"), QStringLiteral("*.inc")}, QDir::Files))
    sources << templates.filePath(name);
  if (NewerThan(page, sources)) return page;
  QString html;
  if (!RunPhpReport(g_folder->folder.filePath(QStringLiteral("Templates/opis_del.php")), job, QStringLiteral("SYSDBA"),
                    html, false, QString(), QStringLiteral("masterkey")) ||
      QFileInfo(html).size() == 0)
    return QString();
  QFile::remove(page);
  return QFile::copy(html, page) && QFile::remove(html) ? page : QString();
}

// A report window showing the inventory as the user meets it: at 100,000 files its renderer
// cannot hold the page, the window says so and asks about saving the file ("Нет", see main).
struct ShownReport {
  std::unique_ptr<TReportForm> form;
  QString html;
  QString problem;  // why it is not shown

  explicit ShownReport(int files) : form(std::make_unique<TReportForm>(nullptr)) {
    form->resize(1280, 900);
    form->show();
    html = InventoryPage(files);
    if (html.isEmpty()) {
      problem = QStringLiteral("the template failed");
      return;
    }
    QSignalSpy loaded(form->Browser, &QWebEngineView::loadFinished);
    form->ShowFile(html);
    const bool shown = loaded.wait(600000) && loaded.at(0).at(0).toBool();
    QTest::qWait(500);
    if (!shown && form->EngineNotice->isHidden()) problem = QStringLiteral("the report did not load");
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

QString Spread(std::vector<double> v, const char* format) {
  if (v.empty()) return QStringLiteral("-");
  std::sort(v.begin(), v.end());
  return QString::asprintf(format, v.front()) + QStringLiteral(" / ") + QString::asprintf(format, Median(v)) +
         QStringLiteral(" / ") + QString::asprintf(format, v.back());
}

QString LoadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2);
}

// What one size gave.
struct Case {
  int files = 0, pages = 0;
  std::vector<double> seconds, peaks;            // the program
  std::vector<double> chromeSeconds, chromePeaks;
  QString chromeNote;
  std::vector<double> smallSeconds, smallPeaks;  // the program at 2,000 files, alternated at 100,000
  std::vector<double> perThousand;  // at 100,000, per round: s per 1,000 files over those at 2,000
  QString loadBefore, loadAfter;
};

void PrintCase(const Case& c) {
  std::printf("\n\"Опись дел\" of %d files, %d pages (load average %s before, %s after):\n", c.files, c.pages,
              qPrintable(c.loadBefore), qPrintable(c.loadAfter));
  std::printf("  the program: %zu runs, time min / median / max %s s, %.3f s per 1,000 files (median);\n"
              "    peak above idle min / median / max %s MB (goal: within 600 MB)\n",
              c.seconds.size(), qPrintable(Spread(c.seconds, "%.2f")), Median(c.seconds) / (c.files / 1000.0),
              qPrintable(Spread(c.peaks, "%.0f")));
  if (!c.smallSeconds.empty()) {
    std::printf("  alternated with the program at 2,000 files: %zu runs, time min / median / max %s s, "
                "peak above idle %s MB\n",
                c.smallSeconds.size(), qPrintable(Spread(c.smallSeconds, "%.2f")), qPrintable(Spread(c.smallPeaks, "%.0f")));
    std::printf("  seconds per 1,000 files at %d over those at 2,000, per a b b a round: min / median / max %s "
                "(goal: median at most 1.3)\n",
                c.files, qPrintable(Spread(c.perThousand, "%.2f")));
  }
  if (c.chromeSeconds.empty()) {
    std::printf("  headless Chromium: %s\n", qPrintable(c.chromeNote));
  } else {
    std::vector<double> time, memory;
    for (size_t i = 0; i < std::min(c.seconds.size(), c.chromeSeconds.size()); ++i) {
      time.push_back(c.seconds[i] / c.chromeSeconds[i]);
      memory.push_back(c.peaks[i] / c.chromePeaks[i]);
    }
    std::printf("  headless Chromium --print-to-pdf: %zu runs, time min / median / max %s s, peak %s MB\n",
                c.chromeSeconds.size(), qPrintable(Spread(c.chromeSeconds, "%.2f")),
                qPrintable(Spread(c.chromePeaks, "%.0f")));
    std::printf("  program / Chromium, runs paired in order: time min / median / max %s; peak memory %s\n",
                qPrintable(Spread(time, "%.2f")), qPrintable(Spread(memory, "%.2f")));
  }
  std::fflush(stdout);
}

void PrintInventory(benchmark::State& state) {
  const int files = int(state.range(0));
  Case c;
  c.files = files;
  c.loadBefore = LoadAverage();
  ShownReport shown(files);
  if (!shown.problem.isEmpty()) {
    state.SkipWithError(qPrintable(shown.problem));
    return;
  }
  // At 100,000 files the time per 1,000 files is compared with a report of 2,000 shown beside it.
  std::unique_ptr<ShownReport> small;
  if (files == 100000) {
    small = std::make_unique<ShownReport>(2000);
    if (!small->problem.isEmpty()) {
      state.SkipWithError(qPrintable(small->problem));
      return;
    }
  }

  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  bool withChromium = !chromium.isEmpty();
  if (chromium.isEmpty()) c.chromeNote = QStringLiteral("chromium is not installed");
  // Chromium holds about 2.4 MB a page at once: at 100,000 files about 10 GB. It runs only
  // where that leaves the machine's other work half of what is free.
  const double needGb = 2 * (files / 10000.0 + 1);
  if (withChromium && MemAvailableGb() < needGb) {
    withChromium = false;
    c.chromeNote = QStringLiteral("not run: %1 GB available, about %2 GB needed")
                       .arg(MemAvailableGb(), 0, 'f', 1)
                       .arg(needGb, 0, 'f', 0);
  }

  const auto program = [&] {
    const Run r = ProgramSide(*shown.form);
    c.seconds.push_back(r.seconds);
    c.peaks.push_back(r.peakMb);
    c.pages = r.pages;
    return r.seconds / (files / 1000.0);
  };
  const auto chromiumRun = [&] {
    if (!withChromium) return 0.0;
    const Run r = ChromiumSide(chromium, shown.html);
    if (r.seconds < 0) {
      withChromium = false;
      c.chromeNote = QStringLiteral("Chromium wrote no PDF");
      return 0.0;
    }
    c.chromeSeconds.push_back(r.seconds);
    c.chromePeaks.push_back(r.peakMb);
    return r.seconds;
  };
  for (auto _ : state) {
    if (small) {
      c.perThousand = bench::RunSideBySide(program, [&] {
        const Run r = ProgramSide(*small->form);
        c.smallSeconds.push_back(r.seconds);
        c.smallPeaks.push_back(r.peakMb);
        return r.seconds / 2.0;
      }).ratios;
      // Chromium at this size after the pairs, when the machine can hold it.
      if (withChromium)
        while (c.chromeSeconds.size() < 3 && withChromium) chromiumRun();
    } else if (withChromium) {
      bench::RunSideBySide(program, chromiumRun);
    } else {
      QElapsedTimer all;
      all.start();
      while (c.seconds.size() < 3 || all.elapsed() < 2000) program();
    }
  }
  c.loadAfter = LoadAverage();
  state.counters["pages"] = c.pages;
  state.counters["seconds"] = Median(c.seconds);
  state.counters["s_per_1000_files"] = Median(c.seconds) / (files / 1000.0);
  state.counters["peak_over_idle_MB"] = *std::max_element(c.peaks.begin(), c.peaks.end());
  if (small) state.counters["per_1000_over_2000"] = Median(c.perThousand);
  if (!c.chromeSeconds.empty()) {
    state.counters["chromium_seconds"] = Median(c.chromeSeconds);
    state.counters["chromium_peak_MB"] = Median(c.chromePeaks);
  }
  PrintCase(c);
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
  BenchFolder folder;
  g_folder = &folder;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_folder = nullptr;
  return 0;
}
