// The inventory with pictures (opis_del_im.php) against a plain PHP script that selects the
// same rows and writes the same thumbnail files, on 2,000 files with 10,000 thumbnail pages.
// Both run as the report runner runs a template (php -c php.ini -f ... -- db user password 0)
// and report their peak memory (memory_get_peak_usage) through a shutdown function.
// Goals: the template's time at most 1.5 times, its peak memory at most twice the script's. The
// two run in turn, A B B A, until each has run three times and two seconds have passed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/fbenvironment.h"
#include "sidebyside.h"

using namespace kelpo::db;

namespace {

// The plain side: the files, each file's own pages, then its documents' pages, every
// thumbnail written to KELPO_TEMP, one line of text per row.
const char* const kBaseline = R"(<?php
$db = new PDO('firebird:dbname=' . str_replace(';', ';;', $argv[1]) . ';charset=UTF8', $argv[2], $argv[3],
              [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
$dir = rtrim(getenv('KELPO_TEMP'), '/') . '/';
$pages = $db->prepare('select UUID_TO_CHAR(GUID), NOM, SMALL_IMAGE from IMAGES where GUID_REC = CHAR_TO_UUID(?) order by NOM');
$docs = $db->prepare('select UUID_TO_CHAR(GUID) from KATALOG where GUID_PARENT = CHAR_TO_UUID(?) and KTYPE > 0 order by LNOM');
$files = $db->query('select UUID_TO_CHAR(GUID), FULLNOMER, NAME, DATE1, DATE2, KOLLIST, PRIM from KATALOG '
                  . 'where KTYPE < 0 order by DNOM, DLITER');
$write = function ($record) use ($pages, $dir) {
    $pages->execute([$record]);
    foreach ($pages as $p) {
        file_put_contents($dir . strtolower($p[0]) . '.jpg', $p[2]);
        echo $p[1], "\n";
    }
};
foreach ($files as $f) {
    echo $f[1], "\t", $f[2], "\t", $f[3], "\t", $f[4], "\t", $f[5], "\t", $f[6], "\n";
    $write($f[0]);
    $docs->execute([$f[0]]);
    foreach ($docs->fetchAll(PDO::FETCH_COLUMN) as $doc) $write($doc);
}
)";

const char* const kPeakProbe = R"(<?php
register_shutdown_function(function () { file_put_contents(getenv('BENCH_PEAK'), memory_get_peak_usage()); });
)";

QString programFile(const char* name) { return QStringLiteral(KELPO_PROGRAM_DIR "/") + QLatin1String(name); }

void write(const QString& path, const QByteArray& content) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  f.write(content);
}

// The job file, made once: 2,000 files of kind -1, each with three own pages and one document
// with two pages, every page with a thumbnail of about 6 KB.
struct Fixture {
  QTemporaryDir dir;
  QString job = dir.filePath(QStringLiteral("bench.fdb"));
  QString baseline = dir.filePath(QStringLiteral("baseline.php"));
  QString probe = dir.filePath(QStringLiteral("peak.php"));

  Fixture() {
    QFile::copy(programFile("Templates/kelpo10.fdb"), job);
    QFile::setPermissions(job, QFile::permissions(job) | QFile::WriteOwner);
    write(baseline, kBaseline);
    write(probe, kPeakProbe);
    Database db;
    db.SetDatabaseName(job);
    db.SetUserName(QStringLiteral("SYSDBA"));
    db.Open();
    db.Execute(QStringLiteral(
        "execute block as "
        "declare i integer = 1; declare f char(16) character set octets; declare d char(16) character set octets; "
        "declare n integer; "
        "begin while (i <= 2000) do begin "
        "  f = gen_uuid(); d = gen_uuid(); "
        "  insert into KATALOG (GUID, KTYPE, DNOM, NAME, DATE1, DATE2, KOLLIST, PRIM) values "
        "    (:f, -1, :i, 'Заголовок дела номер ' || :i || ' о делах <учреждения> & его работе', '01.01.19' || mod(:i, 100), "
        "     '31.12.19' || mod(:i, 100), mod(:i, 300) + 1, 'Примечание ' || :i); "
        "  insert into KATALOG (GUID, KTYPE, GUID_PARENT, LNOM, NAME) values (:d, 1, :f, 1, 'Документ ' || :i); "
        "  n = 1; while (n <= 5) do begin "
        "    insert into IMAGES (GUID, GUID_REC, ID_TYPE, NOM, FILESIZE, WIDTH, HEIGHT, SMALL_IMAGE) values "
        "      (gen_uuid(), iif(:n <= 3, :f, :d), 1, iif(:n <= 3, :n, :n - 3), 200000, 2480, 3508, "
        "       cast(rpad('', 6000, uuid_to_char(gen_uuid())) as blob sub_type binary)); "
        "    n = n + 1; end "
        "  i = i + 1; end end"));
    db.Close();
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

// One run of script over the job file in report mode; returns its peak memory in bytes.
qint64 RunPhp(const QString& script, const QString& pictures) {
  QProcess php;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KELPO_TEMP"), pictures);
  env.insert(QStringLiteral("BENCH_PEAK"), Shared().dir.filePath(QStringLiteral("peak.txt")));
  php.setProcessEnvironment(env);
  php.setWorkingDirectory(programFile("PHP"));
  php.setStandardOutputFile(Shared().dir.filePath(QStringLiteral("out.html")));
  php.start(QStringLiteral("php"), {QStringLiteral("-c"), QStringLiteral("php.ini"), QStringLiteral("-d"),
                                    QStringLiteral("auto_prepend_file=") + Shared().probe, QStringLiteral("-f"), script,
                                    QStringLiteral("--"), Shared().job, QStringLiteral("SYSDBA"),
                                    QStringLiteral("masterkey"), QStringLiteral("0")});
  php.waitForFinished(-1);
  if (php.exitCode() != 0) std::fprintf(stderr, "%s failed: %s\n", qPrintable(script), php.readAllStandardError().constData());
  QFile peak(Shared().dir.filePath(QStringLiteral("peak.txt")));
  return peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toLongLong() : 0;
}

// One run of script with a fresh picture folder: its time in ms, its peak memory in peakBytes.
double TimedRun(benchmark::State& state, const QString& script, double& peakBytes) {
  QTemporaryDir pictures;
  qint64 peak = 0;
  const double ms = kelpo::bench::TimeMs([&] { peak = RunPhp(script, pictures.path()); });
  peakBytes = double(peak);
  if (QDir(pictures.path()).entryList(QDir::Files).size() != 10000)
    state.SkipWithError("the run did not write the 10,000 thumbnails");
  return ms;
}

// The template and the plain script in turn, A B B A (sidebyside.h): time ratio min / median /
// max (goal: at most 1.5) and the peak memory's ratio (goal: at most 2).
void TemplateBesideBaseline(benchmark::State& state) {
  const QString templ = programFile("Templates/opis_del_im.php");
  std::vector<double> templatePeak, baselinePeak;
  for (auto _ : state) {
    const kelpo::bench::SideBySideFigures f = kelpo::bench::RunSideBySide(
        [&] {
          double peak = 0;
          const double ms = TimedRun(state, templ, peak);
          templatePeak.push_back(peak);
          return ms;
        },
        [&] {
          double peak = 0;
          const double ms = TimedRun(state, Shared().baseline, peak);
          baselinePeak.push_back(peak);
          return ms;
        });
    kelpo::bench::PutSideBySide(state, f, "template", "baseline");
  }
  const double t = kelpo::bench::Median(templatePeak), b = kelpo::bench::Median(baselinePeak);
  state.counters["template_peak_MB"] = t / 1048576.0;
  state.counters["baseline_peak_MB"] = b / 1048576.0;
  state.counters["peak_ratio"] = b > 0 ? t / b : 0;
}

}  // namespace

BENCHMARK(TemplateBesideBaseline)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  PrepareFirebirdEnvironment(QStringLiteral(KELPO_PROGRAM_DIR));
  benchmark::Initialize(&argc, argv);
  Shared();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
