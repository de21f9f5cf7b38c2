// The page strip's long actions in ui_pause_bench (uipause.h: the longest pause a 10 ms
// heartbeat on the interface thread sees, and the peak memory beside it; goal: no pause above
// 100 ms), on a job file of its own, offscreen:
//  - AddLargeText: "Добавить" of a 404 MB text file, until the strip shows the page.
//  - ViewHugePage: file mode on a page of 16384 x 16384 pixels until the viewer shows it: an
//    uncompressed TIFF of 805 MB (0), a JPEG (1), an LZW-compressed TIFF (2).
//  - ThumbnailOfHugePage: the thumbnail of the same pages made as adding them makes it: what
//    the compressed page's view may take at most.
//  - ZoomHugePage: "100%" on the page shown, until the part in sight has come sharp.
//  - EditHugePage: "Отразить по вертикали" on the page shown (the whole picture is decoded
//    first), then "Сохранить" until the page is stored and shown again.
//  - PdfOfHugePage: all pages as one PDF ("SS"), the record holding the uncompressed page.
// The files are made once and kept in the build folder.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <chrono>
#include <memory>
#include <tiffio.h>

#include "common/programfolder.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "images/kelpoimagesframe.h"
#include "images/picviewframeu.h"
#include "images/picviewtabs.h"
#include "controls/radiogroup.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/imageview.h"
#include "platform/imaging/thumbnails.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/filedialogs.h"
#include "uipause.h"

using namespace kelpo;
using kelpo::bench::MeasurePause;
using kelpo::bench::PauseReport;

namespace {

const QString kRecord = QStringLiteral("00000000-0000-0000-0000-000000000001");
constexpr qint64 kTextBytes = qint64(404) << 20;
constexpr int kHugeSide = 16384;

QString Cached(const QString& name) {
  const QString cache = QStringLiteral(KELPO_BENCH_CACHE);
  QDir().mkpath(cache);
  return cache + QLatin1Char('/') + name;
}

// Lines of archival text, 404 MB.
QString LargeText() {
  const QString path = Cached(QStringLiteral("images-404mb.txt"));
  if (QFileInfo(path).size() == kTextBytes) return path;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) qFatal("the text file cannot be written");
  const QByteArray line = QStringLiteral("Дело 0123: опись фонда, лист 45, оборот; подлинник, машинопись.\n").toUtf8();
  QByteArray block;
  while (block.size() < (1 << 20)) block += line;
  block.truncate(1 << 20);
  for (qint64 done = 0; done < kTextBytes; done += block.size()) f.write(block);
  return path;
}

// The huge page's pixels: a gradient with a pattern, so that compression has work to do.
inline void HugeRow(int y, uint8_t* row) {
  for (int x = 0; x < kHugeSide; ++x) {
    row[size_t(x) * 3] = uint8_t(x >> 6);
    row[size_t(x) * 3 + 1] = uint8_t(y >> 6);
    row[size_t(x) * 3 + 2] = uint8_t((x ^ y) >> 3);
  }
}

// An RGB TIFF of 16384 x 16384 pixels: uncompressed (805 MB) or LZW.
QString HugeTiff(bool lzw = false) {
  const QString path = Cached(lzw ? QStringLiteral("images-16384-lzw.tif") : QStringLiteral("images-16384.tif"));
  const QString done = path + QStringLiteral(".done");
  if (QFileInfo::exists(done)) return path;
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w8");
  if (!tif) qFatal("the TIFF cannot be written");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kHugeSide);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHugeSide);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
  if (lzw) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
  std::vector<uint8_t> row(size_t(kHugeSide) * 3);
  for (int y = 0; y < kHugeSide; ++y) {
    HugeRow(y, row.data());
    TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
  }
  TIFFClose(tif);
  QFile(done).open(QIODevice::WriteOnly);
  return path;
}

// The same pixels as a JPEG of quality 80.
QString HugeJpeg() {
  const QString path = Cached(QStringLiteral("images-16384.jpg"));
  const QString done = path + QStringLiteral(".done");
  if (QFileInfo::exists(done)) return path;
  QImage image(kHugeSide, kHugeSide, QImage::Format_RGB888);
  for (int y = 0; y < kHugeSide; ++y) HugeRow(y, image.scanLine(y));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(EncodeJpeg(image, 80)) <= 0) qFatal("the JPEG cannot be written");
  f.close();
  QFile(done).open(QIODevice::WriteOnly);
  return path;
}

// The huge page of a kind (0 uncompressed TIFF, 1 JPEG, 2 LZW TIFF): its file and type code.
std::pair<QString, int> HugePage(int kind) {
  switch (kind) {
    case 1: return {HugeJpeg(), 1};
    case 2: return {HugeTiff(true), 5};
    default: return {HugeTiff(), 5};
  }
}

// The file dialogs answer with the fixture's paths.
class Answers : public FileDialogService {
 public:
  QString open, save;
  QString getOpenFileName(const QString&, const QString&, const QString&) override { return open; }
  QStringList getOpenFileNames(const QString&, const QString&, const QString&) override { return {open}; }
  QString getSaveFileName(const QString&, const QString&, const QString&, const QString&) override { return save; }
  QString getExistingDirectory(const QString&, const QString&) override { return {}; }
};

// A job file with one archival file, its strip in a window.
struct Strip {
  QTemporaryDir dir;
  std::unique_ptr<TKelpoDM> dm;
  std::unique_ptr<QWidget> window;
  TKelpoImagesFrame* strip = nullptr;
  Answers answers;

  Strip() {
    SetProgramFolder(dir.path());
    QFile::copy(QStringLiteral(KELPO_PROGRAM_DIR "/Templates/kelpo10.fdb"), Path());
    QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner);
    Connections[0].User = QStringLiteral("SYSDBA");
    Connections[0].Password = QStringLiteral("masterkey");
    dm = std::make_unique<TKelpoDM>();
    if (!dm->OpenLocalBase(Path())) qFatal("the job file does not open");
    KelpoDM = dm.get();
    BaseDM = dm.get();
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM) values (CHAR_TO_UUID('%1'), -1, 1)").arg(kRecord));
    dm->HardRefresh(&dm->Delo);
    window = std::make_unique<QWidget>();
    window->resize(1280, 900);
    strip = new TKelpoImagesFrame(window.get());
    strip->SetDataSet(&dm->Delo, &dm->DSDelo);
    strip->setGeometry(0, 0, 1260, 880);
    window->show();
    dm->Delo.Locate(QStringLiteral("GUID"), kRecord);
    strip->ShowFrame();
    SetFileDialogService(&answers);
  }
  ~Strip() {
    SetFileDialogService(nullptr);
    window.reset();
    KelpoDM = nullptr;
    BaseDM = nullptr;
    dm.reset();
    SetProgramFolder(QString());
  }
  QString Path() const { return dir.filePath(QStringLiteral("job.fdb")); }
  void Exec(const QString& sql) {
    dm->WQuery.Close();
    dm->WQuery.SetSQL(sql);
    dm->WQuery.ExecQuery();
    dm->WQuery.Close();
  }
  // A page of the record written behind the strip's back.
  void AddPage(int type, const QByteArray& bytes) {
    dm->WQuery.Close();
    dm->WQuery.SetSQL(QStringLiteral("insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,NOM,ORIGINAL_IMAGE) "
                                     "values (gen_uuid(),CHAR_TO_UUID(:R),:T,:S,1,:B)"));
    dm->WQuery.ParamByName(QStringLiteral("R")).SetString(kRecord);
    dm->WQuery.ParamByName(QStringLiteral("T")).SetInteger(type);
    dm->WQuery.ParamByName(QStringLiteral("S")).SetInteger(int(bytes.size()));
    dm->WQuery.ParamByName(QStringLiteral("B")).SetBytes(bytes);
    dm->WQuery.ExecQuery();
    dm->WQuery.Close();
    strip->RefreshBtnClick();
  }
};

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void AddLargeText(benchmark::State& state) {
  const QString text = LargeText();
  Strip s;
  s.answers.open = text;
  PauseReport report;
  for (auto _ : state) {
    report.Add(MeasurePause([&] { s.strip->AppBtn->click(); }));
    if (s.strip->ImagesAr.size() != 1) state.SkipWithError("the text was not stored");
    s.Exec(QStringLiteral("delete from IMAGES"));
    s.strip->RefreshBtnClick();
  }
  report.Put(state);
}

TPicViewFrame* Viewer(const Strip& s) { return qobject_cast<TPicViewFrame*>(s.strip->CurrentFrame); }

void ShowInFileMode(Strip& s) {
  s.strip->Button2->setChecked(true);
  s.strip->Button2Click();
}

void ViewHugePage(benchmark::State& state) {
  const auto [file, type] = HugePage(int(state.range(0)));
  Strip s;
  s.AddPage(type, ReadAll(file));
  PauseReport report;
  for (auto _ : state) {
    s.strip->Button1->setChecked(true);
    s.strip->Button1Click();
    report.Add(MeasurePause([&] { ShowInFileMode(s); }));
    if (!Viewer(s) || Viewer(s)->Image->IsEmpty()) state.SkipWithError("nothing shown");
  }
  report.Put(state);
}

// Not an action of the window (adding makes the thumbnail on its worker): only its time, the
// measure for the view of a compressed page.
void ThumbnailOfHugePage(benchmark::State& state) {
  const QByteArray bytes = ReadAll(HugePage(int(state.range(0))).first);
  const int type = HugePage(int(state.range(0))).second;
  double totalMs = 0;
  int rounds = 0;
  for (auto _ : state) {
    QSize size;
    const auto start = std::chrono::steady_clock::now();
    if (MakeThumbnail(bytes, type, &size).isEmpty()) state.SkipWithError("no thumbnail");
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++rounds;
  }
  state.counters["total_ms"] = rounds > 0 ? totalMs / rounds : 0;
}

void ZoomHugePage(benchmark::State& state) {
  const auto [file, type] = HugePage(int(state.range(0)));
  Strip s;
  s.AddPage(type, ReadAll(file));
  PauseReport report;
  for (auto _ : state) {
    s.strip->Button1->setChecked(true);
    s.strip->Button1Click();
    ShowInFileMode(s);
    TPicViewFrame* pic = Viewer(s);
    if (!pic) {
      state.SkipWithError("no viewer");
      break;
    }
    report.Add(MeasurePause([&] { pic->ZoomGroup->Item(3)->click(); }, [&] { return !pic->Image->Detail().isNull(); }));
    if (pic->Image->Detail().isNull()) state.SkipWithError("the part in sight did not come");
  }
  report.Put(state);
}

void EditHugePage(benchmark::State& state) {
  const auto [file, type] = HugePage(0);
  Strip s;
  s.AddPage(type, ReadAll(file));
  PauseReport edit, save;
  for (auto _ : state) {
    s.strip->Button1->setChecked(true);
    s.strip->Button1Click();
    ShowInFileMode(s);
    TPicViewFrame* pic = Viewer(s);
    if (!pic) {
      state.SkipWithError("no viewer");
      break;
    }
    edit.Add(MeasurePause([&] { pic->FlipTab->cxButton7->click(); }));
    if (!pic->cxButton3->isEnabled()) state.SkipWithError("nothing edited");
    save.Add(MeasurePause([&] { pic->cxButton3->click(); }));
    if (pic->cxButton3->isEnabled()) state.SkipWithError("nothing saved");
  }
  edit.Put(state, "flip_");
  save.Put(state, "save_");
}

void PdfOfHugePage(benchmark::State& state) {
  Strip s;
  s.AddPage(5, ReadAll(HugeTiff()));
  QTemporaryDir out;
  s.answers.save = out.filePath(QStringLiteral("all.pdf"));
  PauseReport report;
  for (auto _ : state) {
    QFile::remove(s.answers.save);
    report.Add(MeasurePause([&] { s.strip->SaveAllToPdf(out.path()); }));
    if (!QFileInfo::exists(s.answers.save)) state.SkipWithError("no PDF written");
  }
  report.Put(state);
}

}  // namespace

BENCHMARK(AddLargeText)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ViewHugePage)->DenseRange(0, 2)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ThumbnailOfHugePage)->DenseRange(0, 2)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZoomHugePage)->DenseRange(0, 2)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EditHugePage)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PdfOfHugePage)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
