// The last upgrade step (9 to 10) through OpenLocalBase on a file of 10,000 records and 10,000
// pages of 20 KB (incompressible) with thumbnails, beside a baseline in the same run: a copy of
// the version-10 template holding the same rows in staging tables without triggers, moved into
// the real tables by three "insert ... select" and one commit, written as the upgrade writes
// (forced writes off, one flush at the end). Both sides write into the same template, with its
// indexes and triggers, page size and page buffers. Goal: at most twice the baseline. The two
// run in turn, A B B A, until each has run three times and two seconds have passed, each on a
// fresh copy of its filled file, flushed to the disk before it is timed (sidebyside.h: each
// side's median time and the min, median and max of their ratio).
// The upgrade is timed from the opening until the new file has taken the old one's place, as
// the baseline ends with its file flushed: opening the lists afterwards is no part of the step
// (opened_ms is the whole opening, lists included).
// Peak memory is reported before and after the step, for 2,500 and 10,000 pages: it must not
// grow with the page count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "common/programfolder.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "data/upgradefiles.h"
#include "platform/db/database.h"
#include "platform/db/fbenvironment.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/dialogservice.h"
#include "sidebyside.h"

using namespace kelpo;

namespace {

constexpr int kRecords = 10000;
constexpr int kPageBytes = 20 * 1024;
constexpr int kThumbBytes = 3 * 1024;

class SilentDialogs : public DialogService {
 public:
  int show(const QString& text, MsgType, int, const QString&) override {
    if (!text.startsWith(QStringLiteral("Внимание!"))) fprintf(stderr, "%s\n", text.toUtf8().constData());
    return mbOK;
  }
};

QByteArray Random(int size, QRandomGenerator& g) {
  QByteArray b(size, Qt::Uninitialized);
  g.fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
  return b;
}

QString Key(int n) { return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')); }

long PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

// The rows of the run (10,000 records, the given number of pages) into tables of the given
// names (the real ones of a version-9 file, or staging tables of the baseline).
void Fill(const QString& path, const QString& charSet, const QString& katalog, const QString& images, int pages) {
  db::Database d;
  d.SetDatabaseName(path);
  d.SetCharSet(charSet);
  d.Open();
  db::Transaction t(d, db::Transaction::WriteOptions());
  QRandomGenerator g(42);
  {
    db::Query q(d, &t);
    q.SetSQL(QStringLiteral("insert into %1 (GUID,KTYPE,DNOM,DLITER,NAME,PRIM,DATE1,KOLLIST,KCODE) values "
                            "(CHAR_TO_UUID(:GUID),:KTYPE,:DNOM,'а',:NAME,'примечание','1950',12,'Ф. 1')")
                 .arg(katalog));
    for (int i = 1; i <= kRecords; ++i) {
      q.ParamByName(QStringLiteral("GUID")).SetString(Key(i));
      q.ParamByName(QStringLiteral("KTYPE")).SetInteger(i % 3 == 0 ? 0 : -1);
      q.ParamByName(QStringLiteral("DNOM")).SetInteger(i);
      q.ParamByName(QStringLiteral("NAME")).SetString(QStringLiteral("Заголовок дела номер %1").arg(i));
      q.ExecQuery();
    }
  }
  t.Commit();
  {
    db::Query q(d, &t);
    q.SetSQL(QStringLiteral("insert into %1 (GUID,GUID_REC,ID_TYPE,NOM,FILESIZE,HEIGHT,WIDTH,ANNO,ORIGINAL_IMAGE,"
                            "SMALL_IMAGE) values (CHAR_TO_UUID(:GUID),CHAR_TO_UUID(:REC),1,1,:FILESIZE,1000,700,"
                            "'подпись',:ORIGINAL_IMAGE,:SMALL_IMAGE)")
                 .arg(images));
    for (int i = 1; i <= pages; ++i) {
      q.ParamByName(QStringLiteral("GUID")).SetString(Key(100000 + i));
      q.ParamByName(QStringLiteral("REC")).SetString(Key(1 + (i - 1) % kRecords));
      q.ParamByName(QStringLiteral("FILESIZE")).SetInteger(kPageBytes);
      q.ParamByName(QStringLiteral("ORIGINAL_IMAGE")).SetBytes(Random(kPageBytes, g));
      q.ParamByName(QStringLiteral("SMALL_IMAGE")).SetBytes(Random(kThumbBytes, g));
      q.ExecQuery();
      if (i % 1000 == 0) t.Commit();
    }
  }
  t.Commit();
  d.Close();
}

void SyncFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A copy of a filled file for one run, on the disk before the run is timed.
void Copy(const QString& from, const QString& to) {
  QFile::remove(to);
  QFile::copy(from, to);
  QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
  SyncFile(to);
}

void BM_ConvertTo10AgainstInsertSelect(benchmark::State& state) {
  QTemporaryDir dir;
  const QString templates = ProgramFolder() + QStringLiteral("Templates/");

  // The baseline: the same rows in staging tables of a version-10 file, moved in one go.
  const QString baseline = dir.filePath(QStringLiteral("baseline.fdb"));
  Copy(templates + QStringLiteral("kelpo10.fdb"), baseline);
  {
    db::Database d;
    d.SetDatabaseName(baseline);
    d.Open();
    d.Execute(QStringLiteral("create table STAGE_KSPRAV (GUID char(16) character set octets, KOD integer, "
                             "TEXT varchar(500))"));
    d.Execute(QStringLiteral("create table STAGE_KATALOG (GUID char(16) character set octets, KTYPE integer, "
                             "DNOM integer, DLITER varchar(40), NAME blob sub_type text, PRIM varchar(200), "
                             "DATE1 varchar(50), KOLLIST integer, KCODE varchar(200))"));
    d.Execute(QStringLiteral("create table STAGE_IMAGES (GUID char(16) character set octets, GUID_REC char(16) "
                             "character set octets, ID_TYPE integer, NOM integer, FILESIZE integer, HEIGHT integer, "
                             "WIDTH integer, ANNO blob sub_type text, ORIGINAL_IMAGE blob, SMALL_IMAGE blob)"));
    d.Close();
  }
  const int pages = static_cast<int>(state.range(0));
  Fill(baseline, QStringLiteral("UTF8"), QStringLiteral("STAGE_KATALOG"), QStringLiteral("STAGE_IMAGES"), pages);

  const QString old = dir.filePath(QStringLiteral("old.fdb"));
  Copy(templates + QStringLiteral("kelpo9.fdb"), old);
  Fill(old, QStringLiteral("UTF8"), QStringLiteral("KATALOG"), QStringLiteral("IMAGES"), pages);
  const long rssBefore = PeakRssMb();

  // The baseline's moves, on a fresh copy of its filled file.
  const auto moveRows = [&] {
    QTemporaryDir run(dir.filePath(QStringLiteral("run-XXXXXX")));
    const QString path = run.filePath(QStringLiteral("baseline.fdb"));
    Copy(baseline, path);
    QElapsedTimer timer;
    timer.start();
    // As the upgrade writes its new file: forced writes off while the rows go in, back on
    // after the commit, and the file flushed to the disk once.
    db::Database d;
    d.SetDatabaseName(path);
    d.SetForcedWrites(0);
    d.Open();
    db::Transaction t(d, db::Transaction::WriteOptions());
    db::Query q(d, &t);
    q.SetSQL(QStringLiteral("insert into KSPRAV (GUID,KOD,TEXT) select GUID,KOD,TEXT from STAGE_KSPRAV"));
    q.ExecQuery();
    q.SetSQL(QStringLiteral("insert into KATALOG (GUID,KTYPE,DNOM,DLITER,NAME,PRIM,DATE1,KOLLIST,KCODE) "
                            "select GUID,KTYPE,DNOM,DLITER,NAME,PRIM,DATE1,KOLLIST,KCODE from STAGE_KATALOG"));
    q.ExecQuery();
    q.SetSQL(QStringLiteral("insert into IMAGES (GUID,GUID_REC,ID_TYPE,NOM,FILESIZE,HEIGHT,WIDTH,ANNO,"
                            "ORIGINAL_IMAGE,SMALL_IMAGE) select GUID,GUID_REC,ID_TYPE,NOM,FILESIZE,HEIGHT,WIDTH,"
                            "ANNO,ORIGINAL_IMAGE,SMALL_IMAGE from STAGE_IMAGES"));
    q.ExecQuery();
    q.Close();
    t.Commit();
    d.Close();
    d.SetForcedWrites(1);
    d.Open();
    d.Close();
    SyncFile(path);
    return timer.nsecsElapsed() / 1e6;
  };

  // The upgrade of a fresh copy of the filled version-9 file, until the new file has taken the
  // old one's place; the whole opening, lists included, goes to opened.
  std::vector<double> opened;
  const auto upgrade = [&] {
    QTemporaryDir run(dir.filePath(QStringLiteral("run-XXXXXX")));
    const QString path = run.filePath(QStringLiteral("a.fdb"));
    Copy(old, path);
    QElapsedTimer timer;
    TKelpoDM dm;
    double upgradeMs = 0;
    TUpgradeFiles::TestHook = [&](const char* point) {
      if (std::strcmp(point, "files exchanged") == 0 || std::strcmp(point, "old file moved") == 0)
        upgradeMs = timer.nsecsElapsed() / 1e6;
    };
    timer.start();
    const bool ok = dm.OpenLocalBase(path);
    opened.push_back(timer.nsecsElapsed() / 1e6);
    TUpgradeFiles::TestHook = nullptr;
    dm.CloseBase();
    if (!ok || upgradeMs == 0) state.SkipWithError("the upgrade failed");
    return upgradeMs;
  };

  for (auto _ : state) {
    const bench::SideBySideFigures f = bench::RunSideBySide(upgrade, moveRows);
    bench::PutSideBySide(state, f, "upgrade", "baseline");  // goal: ratio at most 2
    state.counters["opened_ms"] = bench::Median(opened);
    state.counters["peak_rss_mb_before"] = static_cast<double>(rssBefore);
    state.counters["peak_rss_mb_after"] = static_cast<double>(PeakRssMb());
  }
}

// The smaller run first: the peak memory is the process's, so a step whose memory grew with the
// page count would raise it in the larger run.
BENCHMARK(BM_ConvertTo10AgainstInsertSelect)->Arg(2500)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetProgramFolder(QStringLiteral(KELPO_PROGRAM_DIR));
  db::PrepareFirebirdEnvironment(ProgramFolder());
  SilentDialogs dialogs;
  SetDialogService(&dialogs);
  Connections[0].User = QStringLiteral("SYSDBA");
  Connections[0].Password = QStringLiteral("masterkey");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
