// The batch load by pattern on a fresh job file, offscreen: 200 A4 scans (2480 x 3508, JPEG
// quality 80) in 20 record folders loaded through the dialog, beside a straight loop in the
// same run that runs the same PreparePage and InsertPage one file after another on one thread.
// Both sides work on copies of the same template, so with the same forced writes (forced_writes
// is 1 when every run had them on), one insert and one commit per page; they run in turn, A B B
// A, until each has run three times and two seconds have passed (sidebyside.h).
// Counters: both median times and the min, median and max of their ratio (goal: at most 0.75),
// the dialog's time over the loop's storing time alone (store_ratio, goal: at most 1.15), the
// longest gap between ticks of a 10 ms timer on the interface thread during the dialog's load
// (goal: at most 100 ms), and the peak resident memory of each side. Run it on two pinned cores: taskset -c 0,1.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include <QtEndian>
#include <tiffio.h>

#include "common/programfolder.h"
#include "images/pagepipeline.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "images/batchpattern.h"
#include "images/kelpoimagesframe.h"
#include "images/patternmultiformu.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/imaging/imageencoders.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/kelpoapplication.h"
#include "benchenvironment.h"
#include "sidebyside.h"

using namespace kelpo;

namespace {

constexpr int kRecords = 20;
constexpr int kPerRecord = 10;

// Message boxes answered at once: the run's end message must not wait for a user.
class SilentDialogs : public DialogService {
 public:
  int show(const QString&, MsgType, int buttons, const QString&) override { return buttons & mbOK ? mbOK : buttons; }
};

// Peak resident memory in MB since the last reset.
double PeakMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

QImage A4Scan(int seed) {
  QImage image(2480, 3508, QImage::Format_RGB32);
  image.fill(QColor(235, 230, 215));
  QPainter p(&image);
  p.setPen(Qt::black);
  QFont font = p.font();
  font.setPixelSize(40);
  p.setFont(font);
  for (int y = 150; y < 3400; y += 70)
    p.drawText(150, y, QStringLiteral("Дело № %1, строка %2: опись документов фонда, лист описи").arg(seed).arg(y));
  return image;
}

// A fresh job file with kRecords archival files numbered 1 to kRecords, its data module and a
// strip on it.
struct Job {
  QTemporaryDir dir;
  std::unique_ptr<TKelpoDM> dm;
  std::unique_ptr<QWidget> window;
  TKelpoImagesFrame* strip = nullptr;

  Job() {
    SetProgramFolder(dir.path());
    QFile::copy(QStringLiteral(KELPO_PROGRAM_DIR "/Templates/kelpo10.fdb"), Path());
    QFile::setPermissions(Path(), QFile::permissions(Path()) | QFile::WriteOwner);
    Connections[0].User = QStringLiteral("SYSDBA");
    Connections[0].Password = QStringLiteral("masterkey");
    dm = std::make_unique<TKelpoDM>();
    if (!dm->OpenLocalBase(Path())) qFatal("the job file does not open");
    KelpoDM = dm.get();
    BaseDM = dm.get();
    for (int i = 1; i <= kRecords; ++i) {
      dm->WQuery.Close();
      dm->WQuery.SetSQL(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM) values (gen_uuid(), -1, %1)").arg(i));
      dm->WQuery.ExecQuery();
      dm->WQuery.Close();
    }
    dm->HardRefresh(&dm->Delo);
    window = std::make_unique<QWidget>();
    window->resize(820, 520);
    strip = new TKelpoImagesFrame(window.get());
    strip->SetDataSet(&dm->Delo, &dm->DSDelo);
    strip->setGeometry(0, 0, 800, 500);
    window->show();
  }
  ~Job() {
    window.reset();
    dm.reset();
    KelpoDM = nullptr;
    BaseDM = nullptr;
    SetProgramFolder(QString());
  }
  QString Path() const { return dir.filePath(QStringLiteral("job.fdb")); }
  // 1 when the file writes through to the disk at each commit.
  int ForcedWrites() {
    dm->WQuery.Close();
    dm->WQuery.SetSQL(QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE"));
    dm->WQuery.ExecQuery();
    const int on = dm->WQuery.Fields(0).AsInteger();
    dm->WQuery.Close();
    return on;
  }
};

void BM_BatchLoad(benchmark::State& state) {
  QTemporaryDir scans;
  QList<QByteArray> pictures;
  for (int i = 0; i < kPerRecord; ++i) pictures << EncodeJpeg(A4Scan(i), 80);
  for (int r = 1; r <= kRecords; ++r) {
    const QString folder = scans.filePath(QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')));
    QDir().mkpath(folder);
    for (int i = 0; i < kPerRecord; ++i) {
      QFile f(folder + QStringLiteral("/scan%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
      f.open(QIODevice::WriteOnly);
      f.write(pictures[i]);
    }
  }
  pictures.clear();

  // The two sides in turn, dialog, loop, loop, dialog, ... (sidebyside.h): a disk shared with
  // other work changes its flush times over a minute, which would favour whichever side ran later.
  for (auto _ : state) {
    std::vector<double> prepareMs, insertMs;
    double loopPeak = 0, dialogPeak = 0;
    int runs = 0, forcedWrites = 0;
    auto runLoop = [&] {
      Job job;
      forcedWrites += job.ForcedWrites();
      ++runs;
      ResetPeak();
      QElapsedTimer clock;
      clock.start();
      double prepare = 0, insert = 0;
      db::Dataset& delo = job.dm->Delo;
      delo.First();
      for (; !delo.Eof(); delo.Next()) {
        const QString name = RecordFolderName(QStringLiteral("[0][n]"), delo.FieldByName("FULLNOMER").AsString(),
                                              delo.FieldByName("DNOM").AsInteger(), 2);
        int nom = job.strip->GetNom();
        for (const QString& file : KnownFiles(scans.filePath(name))) {
          QElapsedTimer part;
          part.start();
          const TPreparedPage page = TKelpoImagesFrame::PreparePage(file);
          prepare += part.nsecsElapsed() / 1e6;
          part.restart();
          job.strip->InsertPage(page, nom++);
          insert += part.nsecsElapsed() / 1e6;
        }
      }
      const double ms = clock.nsecsElapsed() / 1e6;
      prepareMs.push_back(prepare);
      insertMs.push_back(insert);
      loopPeak = std::max(loopPeak, PeakMb());
      return ms;
    };
    qint64 maxGap = 0;
    auto runDialog = [&] {
      Job job;
      forcedWrites += job.ForcedWrites();
      ++runs;
      ResetPeak();
      TPatternMultiForm form(job.window.get());
      form.DataSet = &job.dm->Delo;
      form.Frame = job.strip;
      form.cxButtonEdit1->setText(scans.path());
      form.cxSpinEdit1->setValue(1);
      form.cxSpinEdit2->setValue(kRecords);
      form.cxSpinEdit3->setValue(2);
      form.cxTextEdit3->setText(QStringLiteral("[0][n]"));
      QElapsedTimer tick;
      QTimer timer;
      timer.setInterval(10);
      QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 gap = tick.restart();
        maxGap = std::max(maxGap, gap);
      });
      double ms = 0;
      QElapsedTimer clock;
      QTimer::singleShot(0, &form, [&] {
        clock.start();
        tick.start();
        timer.start();
        form.cxButton1Click();
        ms = clock.nsecsElapsed() / 1e6;
        timer.stop();
      });
      form.exec();
      dialogPeak = std::max(dialogPeak, PeakMb());
      job.dm->WQuery.Close();
      job.dm->WQuery.SetSQL(QStringLiteral("select count(*) from IMAGES"));
      job.dm->WQuery.ExecQuery();
      if (job.dm->WQuery.Fields(0).AsInteger() != kRecords * kPerRecord) state.SkipWithError("pages missing");
      job.dm->WQuery.Close();
      return ms;
    };
    const bench::SideBySideFigures f = bench::RunSideBySide(runDialog, runLoop);
    bench::PutSideBySide(state, f, "dialog", "loop");  // goal: ratio at most 0.75
    const double insert = bench::Median(insertMs);
    state.counters["loop_prepare_ms"] = bench::Median(prepareMs);
    state.counters["loop_insert_ms"] = insert;
    state.counters["store_ratio"] = insert > 0 ? bench::Median(f.aMs) / insert : 0;  // goal: at most 1.15
    state.counters["forced_writes"] = runs > 0 && forcedWrites == runs ? 1 : 0;     // 1: every run wrote through
    state.counters["max_ui_gap_ms"] = double(maxGap);                                // goal: at most 100
    state.counters["loop_peak_mb"] = loopPeak;
    state.counters["dialog_peak_mb"] = dialogPeak;
  }
}
// ---- A batch of 50 TIFFs of 24 MP (LZW, RGB) read ahead by the batch's pipeline as the load
// does (its threads, its 512 MB budget, each file costed from its directory), the directory
// at the end of each file as most writers put it, beside the same files with the directory at
// the front. Sides alternate a b b a; each side's time is the whole batch prepared in order.

quint32 Le32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 Le16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// The same one-page little-endian TIFF with its directory (and the values it points to) moved
// right after the header, and the rest of the file behind them.
QByteArray WithDirectoryInFront(const QByteArray& tiff) {
  static const int typeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  const quint32 ifd = Le32(tiff, 4);
  const int entries = Le16(tiff, ifd);
  const quint32 ifdSize = 2 + 12 * quint32(entries) + 4;
  quint32 valuesSize = 0;
  for (int e = 0; e < entries; ++e) {
    const qsizetype at = ifd + 2 + 12 * e;
    const quint32 bytes = typeSize[std::min<int>(Le16(tiff, at + 2), 12)] * Le32(tiff, at + 4);
    if (bytes > 4) valuesSize += (bytes + 1) & ~1u;
  }
  const quint32 dataStart = 8 + ifdSize + valuesSize;
  const quint32 shift = dataStart - 8;  // everything after the header moves by this much
  QByteArray out(qsizetype(dataStart), '\0');
  out.replace(0, 4, tiff.left(4));
  qToLittleEndian<quint32>(8, out.data() + 4);
  qToLittleEndian<quint16>(quint16(entries), out.data() + 8);
  quint32 valuesAt = 8 + ifdSize;
  for (int e = 0; e < entries; ++e) {
    const qsizetype from = ifd + 2 + 12 * e, to = 8 + 2 + 12 * e;
    const quint16 tag = Le16(tiff, from), type = Le16(tiff, from + 2);
    const quint32 count = Le32(tiff, from + 4);
    const quint32 bytes = typeSize[std::min<int>(type, 12)] * count;
    out.replace(to, 12, tiff.mid(from, 12));
    char* values = out.data() + to + 8;
    if (bytes > 4) {
      out.replace(valuesAt, bytes, tiff.mid(Le32(tiff, from + 8), bytes));
      qToLittleEndian<quint32>(valuesAt, out.data() + to + 8);
      values = out.data() + valuesAt;
      valuesAt += (bytes + 1) & ~1u;
    }
    if (tag == TIFFTAG_STRIPOFFSETS || tag == TIFFTAG_TILEOFFSETS)
      for (quint32 i = 0; i < count; ++i) {
        if (type == TIFF_LONG) qToLittleEndian<quint32>(qFromLittleEndian<quint32>(values + 4 * i) + shift, values + 4 * i);
        else qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(values + 2 * i) + shift), values + 2 * i);
      }
  }
  return out + tiff.mid(8);
}

// 50 names of one 24 MP TIFF (hard links: the same bytes on disk for every file and both sides).
struct TiffBatch {
  QTemporaryDir dir;
  QStringList atEnd, inFront;
  TiffBatch() {
    QImage page(6000, 4000, QImage::Format_RGB888);
    page.fill(QColor(236, 232, 220));
    QPainter p(&page);
    p.setPen(Qt::black);
    QFont font = p.font();
    font.setPixelSize(48);
    p.setFont(font);
    for (int y = 200; y < 3900; y += 80)
      p.drawText(200, y, QStringLiteral("Опись документов фонда, дело %1, лист описи, строка для проверки").arg(y));
    p.end();
    const QByteArray end = EncodeTiff(page);
    const QByteArray front = WithDirectoryInFront(end);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
      QFile f(dir.filePath(name));
      if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write the batch");
      return f.fileName();
    };
    const QString endFile = write(QStringLiteral("end.tif"), end), frontFile = write(QStringLiteral("front.tif"), front);
    for (int i = 0; i < 50; ++i) {
      atEnd << dir.filePath(QStringLiteral("end%1.tif").arg(i));
      inFront << dir.filePath(QStringLiteral("front%1.tif").arg(i));
      if (::link(QFile::encodeName(endFile).constData(), QFile::encodeName(atEnd.last()).constData()) != 0 ||
          ::link(QFile::encodeName(frontFile).constData(), QFile::encodeName(inFront.last()).constData()) != 0)
        qFatal("cannot link the batch");
    }
  }
};

// Seconds to prepare the batch in order; *ready counts the pages that came out whole.
double PrepareBatch(const QStringList& paths, int* ready, qint64* peakReserved) {
  QElapsedTimer timer;
  timer.start();
  TPagePipeline pipeline;
  for (const QString& path : paths) pipeline.Append(path);
  pipeline.Finish();
  for (int i = 0; i < paths.size(); ++i) {
    const std::optional<TPreparedPage> page = pipeline.Take(i);
    if (page && page->State == TPreparedPage::TState::Ready) ++*ready;
    pipeline.Done(i);
  }
  *peakReserved = std::max(*peakReserved, pipeline.PeakReserved());
  return timer.nsecsElapsed() * 1e-9;
}

void BM_TiffBatchDirectoryAtTheEnd(benchmark::State& state) {
  TiffBatch batch;
  int readyEnd = 0, readyFront = 0;
  qint64 peakEnd = 0, peakFront = 0;
  bench::SideBySideFigures f;
  for (auto _ : state)
    f = bench::RunSideBySide([&] { return PrepareBatch(batch.atEnd, &readyEnd, &peakEnd) * 1e3; },
                             [&] { return PrepareBatch(batch.inFront, &readyFront, &peakFront) * 1e3; });
  const int runs = 2 * static_cast<int>(f.ratios.size());
  if (readyEnd != runs * 50 || readyFront != runs * 50) state.SkipWithError("a page did not come out whole");
  bench::PutSideBySide(state, f, "end", "front");  // goal: ratio (the median) at most 1.1
  state.counters["reserved_end_mb"] = double(peakEnd) / (1 << 20);
  state.counters["reserved_front_mb"] = double(peakFront) / (1 << 20);
}

BENCHMARK(BM_TiffBatchDirectoryAtTheEnd)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  kelpo::bench::UseBenchEnvironment();
  // The strip asks SANE for scanners: no backend here, so no search of the network.
  QTemporaryDir saneConfig;
  QFile(saneConfig.filePath(QStringLiteral("dll.conf"))).open(QIODevice::WriteOnly);
  qputenv("SANE_CONFIG_DIR", QFile::encodeName(saneConfig.path()));
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  KelpoApplication app(argc, argv);
  SilentDialogs dialogs;
  SetDialogService(&dialogs);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
