// Writing pages out of a real job file, offscreen: one record of 50 A4 JPEG pages saved as
// one PDF by the strip, beside decoding and drawing them with QPdfWriter and beside a plain
// loop that writes the stored bytes to one file; and the section export of the files' pages
// (1,050) beside a plain loop writing the same query's blobs to numbered files. Each side by
// side runs in turn with what it is measured against, A B B A, until each has run three times
// and two seconds have passed (sidebyside.h: each side's median time and the min, median and
// max of their ratio).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <tiffio.h>

#include "catalogue/pageexport.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "data/kelpodmod.h"
#include "images/kelpoimagesframe.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/ui/filedialogs.h"
#include "benchenvironment.h"
#include "nodialogs.h"
#include "sidebyside.h"

using namespace kelpo;
using Clock = std::chrono::steady_clock;

namespace {

const char* kPdfRecord = "00000000-0000-0000-0000-000000000001";
const char* kExportRecord = "00000000-0000-0000-0000-000000000002";
const char* kMixedRecord = "00000000-0000-0000-0000-000000000003";
constexpr int kPdfPages = 50;
constexpr int kExportPages = 1000;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

long MaxRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// An A4 page at 150 dpi with shading and text lines, compressed as a scan is.
QImage A4Page(int seed) {
  QImage image(1240, 1754, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = qRgb(235 - (x % 7), 230 - (y % 5), 215 + ((x + y + seed) % 9));
  }
  QPainter p(&image);
  QFont font = p.font();
  font.setPixelSize(22);
  p.setFont(font);
  for (int y = 80; y < image.height(); y += 34) p.drawText(90, y, QStringLiteral("Лист %1, строка %2 — опись фонда").arg(seed).arg(y));
  return image;
}

// Three A4 pages at 150 dpi, bilevel, compressed with CCITT G4 as fax and scanner pages are.
QByteArray ThreePageFax() {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("fax.tif")));
  TIFF* tif = TIFFOpen(path.constData(), "w");
  std::vector<uint8_t> row((1240 + 7) / 8);
  for (int page = 0; page < 3; ++page) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1240);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1754);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1754);
    for (int y = 0; y < 1754; ++y) {
      std::fill(row.begin(), row.end(), 0);
      if (y % 34 > 12 && y % 34 < 30 && y > 80 && y < 1650)
        for (int x = 90 + page * 7; x < 1150; ++x)
          if ((x / 11 + y / 5) % 3) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  QFile f(dir.filePath(QStringLiteral("fax.tif")));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A JPEG with an EXIF block whose Orientation (6) turns it upright.
QByteArray TurnedPhoto(const QByteArray& jpeg) {
  const QByteArray tiff("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
  const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
  const int len = int(body.size()) + 2;
  return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + body + jpeg.mid(2);
}

// The save dialog answers with the fixture's PDF path.
class FixedSaveDialog : public FileDialogService {
 public:
  QString path;
  QString getOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
  QStringList getOpenFileNames(const QString&, const QString&, const QString&) override { return {}; }
  QString getSaveFileName(const QString&, const QString&, const QString&, const QString&) override { return path; }
  QString getExistingDirectory(const QString&, const QString&) override { return {}; }
};

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<TKelpoDM> dm;
  std::unique_ptr<QWidget> window;
  TKelpoImagesFrame* strip = nullptr;
  qint64 storedBytes = 0;  // the PDF record's JPEGs
  FixedSaveDialog dialogs;

  Fixture() {
    SetProgramFolder(dir.path());
    QFile::copy(QStringLiteral(KELPO_PROGRAM_DIR "/Templates/kelpo10.fdb"), Path());
    QFile::setPermissions(Path(), QFile::permissions(Path()) | QFile::WriteOwner);
    Connections[0].User = QStringLiteral("SYSDBA");
    Connections[0].Password = QStringLiteral("masterkey");
    dm = std::make_unique<TKelpoDM>();
    if (!dm->OpenLocalBase(Path())) qFatal("the job file does not open");
    KelpoDM = dm.get();
    BaseDM = dm.get();
    int dnom = 0;
    for (const char* key : {kPdfRecord, kExportRecord, kMixedRecord}) {
      dm->WQuery.Close();
      dm->WQuery.SetSQL(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM) values (CHAR_TO_UUID('%1'), -1, %2)")
                            .arg(QLatin1String(key))
                            .arg(++dnom));
      dm->WQuery.ExecQuery();
      dm->WQuery.Close();
    }
    AddPages();
    dm->HardRefresh(&dm->Delo);
    window = std::make_unique<QWidget>();
    window->resize(820, 520);
    strip = new TKelpoImagesFrame(window.get());
    strip->SetDataSet(&dm->Delo, &dm->DSDelo);
    strip->setGeometry(0, 0, 800, 500);
    window->show();
    dm->Delo.Locate(QStringLiteral("GUID"), QLatin1String(kPdfRecord));
    strip->ShowFrame();
    SetFileDialogService(&dialogs);
  }
  ~Fixture() {
    SetFileDialogService(nullptr);
    window.reset();
    dm.reset();
    SetProgramFolder(QString());
  }
  QString Path() const { return dir.filePath(QStringLiteral("job.fdb")); }

  void AddPages() {
    db::Transaction tr(dm->ibase, db::Transaction::WriteOptions());
    db::Query q(dm->ibase, &tr);
    q.SetSQL(QStringLiteral(
        "insert into IMAGES (GUID,GUID_REC,ID_TYPE,FILESIZE,HEIGHT,WIDTH,NOM,ORIGINAL_IMAGE,SMALL_IMAGE) "
        "values (gen_uuid(),CHAR_TO_UUID(:R),:T,:S,0,0,:NOM,:O,:SMALL)"));
    QImage thumb(71, 100, QImage::Format_RGB32);
    thumb.fill(Qt::lightGray);
    const QByteArray small = EncodeJpeg(thumb, 80);
    auto insert = [&](const char* rec, int nom, const QByteArray& original, int type = 1) {
      q.Close();
      q.ParamByName(QStringLiteral("T")).SetInteger(type);
      q.ParamByName(QStringLiteral("R")).SetString(QLatin1String(rec));
      q.ParamByName(QStringLiteral("S")).SetInteger(int(original.size()));
      q.ParamByName(QStringLiteral("NOM")).SetInteger(nom);
      q.ParamByName(QStringLiteral("O")).SetBytes(original);
      q.ParamByName(QStringLiteral("SMALL")).SetBytes(small);
      q.ExecQuery();
    };
    // Five distinct scans repeated: encoding 50 would only slow the set-up.
    std::vector<QByteArray> scans;
    for (int i = 0; i < 5; ++i) scans.push_back(EncodeJpeg(A4Page(i), 80));
    for (int i = 0; i < kPdfPages; ++i) {
      insert(kPdfRecord, i + 1, scans[i % 5]);
      storedBytes += scans[i % 5].size();
    }
    // The same 50 pages, but page 10 a scanner's three-page bilevel TIFF (CCITT G4) and page
    // 20 a camera's JPEG stored on its side with orientation 6.
    for (int i = 0; i < kPdfPages; ++i) {
      const QByteArray page = i == 9 ? ThreePageFax() : i == 19 ? TurnedPhoto(scans[i % 5]) : scans[i % 5];
      insert(kMixedRecord, i + 1, page, i == 9 ? 5 : 1);
    }
    QByteArray original(128 * 1024, '\0');
    for (int i = 0; i < kExportPages; ++i) {
      QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(original.data()), original.size() / 4);
      insert(kExportRecord, i + 1, original);
    }
    q.Close();
    tr.Commit();
  }
};

std::unique_ptr<Fixture> g_fixture;

Fixture& Shared() {
  if (!g_fixture) g_fixture = std::make_unique<Fixture>();
  return *g_fixture;
}

// The record's pages decoded and drawn one to a page, as QPdfWriter alone would do it.
void QPdfWriterSide(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(150);
  QPainter painter(&pdf);
  db::Query q(KelpoDM->ibase, &KelpoDM->ReadTrans);
  q.SetSQL(QStringLiteral(
      "select ORIGINAL_IMAGE from IMAGES where GUID_REC=CHAR_TO_UUID(:R) order by NOM"));
  q.ParamByName(QStringLiteral("R")).SetString(QLatin1String(kPdfRecord));
  bool first = true;
  for (q.ExecQuery(); !q.Eof(); q.Next()) {
    if (!first) pdf.newPage();
    first = false;
    const QImage image = DecodeJpeg(q.Fields(0).AsBytes());
    const QRect page = painter.viewport();
    const double scale = std::min(double(page.width()) / image.width(), double(page.height()) / image.height());
    const QSize fitted(int(image.width() * scale), int(image.height() * scale));
    painter.drawImage(QRect(QPoint((page.width() - fitted.width()) / 2, (page.height() - fitted.height()) / 2), fitted), image);
  }
  q.Close();
}

// One query, the stored bytes one after the other into one file.
void PlainConcat(const QString& path) {
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  db::Query q(KelpoDM->ibase, &KelpoDM->ReadTrans);
  q.SetSQL(QStringLiteral(
      "select ORIGINAL_IMAGE from IMAGES where GUID_REC=CHAR_TO_UUID(:R) order by NOM"));
  q.ParamByName(QStringLiteral("R")).SetString(QLatin1String(kPdfRecord));
  for (q.ExecQuery(); !q.Eof(); q.Next()) out.write(q.Fields(0).AsBytes());
  q.Close();
}

void RecordToPdf(benchmark::State& state) {
  Fixture& f = Shared();
  const QString ours = f.dir.filePath(QStringLiteral("ours.pdf"));
  const QString theirs = f.dir.filePath(QStringLiteral("qpdfwriter.pdf"));
  const QString plain = f.dir.filePath(QStringLiteral("plain.bin"));
  f.dialogs.path = ours;
  long rssGrowthKb = -1;
  const auto strip = [&] {
    QFile::remove(ours);  // else the strip asks before replacing it
    const long rss0 = MaxRssKb();
    const double ms = bench::TimeMs([&] { f.strip->SaveAllToPdf(f.dir.path()); });
    if (rssGrowthKb < 0) rssGrowthKb = MaxRssKb() - rss0;
    return ms;
  };
  for (auto _ : state) {
    const bench::SideBySideFigures qt =
        bench::RunSideBySide(strip, [&] { return bench::TimeMs([&] { QPdfWriterSide(theirs); }); });
    bench::PutSideBySide(state, qt, "strip_pdf", "qpdfwriter", "vs_qpdfwriter_");  // goal: ratio at most 0.1
    const bench::SideBySideFigures loop =
        bench::RunSideBySide(strip, [&] { return bench::TimeMs([&] { PlainConcat(plain); }); });
    bench::PutSideBySide(state, loop, "strip_pdf", "plain", "vs_plain_");  // goal: ratio at most 1.3
  }
  // Goal <= 2048: what the PDF adds to the stored JPEGs, a page.
  state.counters["overhead_bytes_a_page"] = double(QFileInfo(ours).size() - f.storedBytes) / kPdfPages;
  state.counters["qpdfwriter_size_ratio"] = double(QFileInfo(theirs).size()) / double(f.storedBytes);
  // The first run's growth of the peak: far below the record's 50 pages when streaming.
  state.counters["peak_growth_kb"] = double(rssGrowthKb);
  state.counters["stored_kb"] = double(f.storedBytes) / 1024;
}

// The same 50 pages with a multi-page TIFF and a turned JPEG among them: every frame a page,
// the photo's page upright, the JPEGs' bytes as stored.
void MixedRecordToPdf(benchmark::State& state) {
  Fixture& f = Shared();
  f.dm->Delo.Locate(QStringLiteral("GUID"), QLatin1String(kMixedRecord));
  f.strip->ShowFrame();
  const QString ours = f.dir.filePath(QStringLiteral("mixed.pdf"));
  f.dialogs.path = ours;
  double oursMs = 0;
  for (auto _ : state) {
    QFile::remove(ours);
    const auto t0 = Clock::now();
    f.strip->SaveAllToPdf(f.dir.path());
    oursMs += Ms(t0, Clock::now());
  }
  f.dm->Delo.Locate(QStringLiteral("GUID"), QLatin1String(kPdfRecord));
  f.strip->ShowFrame();
  // Every picture's stream is counted as the picture's (the TIFF's fax-coded frames go in as
  // they are stored, like the JPEGs).
  QFile written(ours);
  written.open(QIODevice::ReadOnly);
  const QByteArray bytes = written.readAll();
  qint64 pictures = 0;
  const QRegularExpression image(QStringLiteral("/Subtype /Image [^>]*?/Length (\\d+)"));
  for (auto it = image.globalMatch(QString::fromLatin1(bytes)); it.hasNext();) pictures += it.next().captured(1).toLongLong();
  const int pages = kPdfPages + 2;
  state.counters["strip_pdf_ms"] = oursMs / double(state.iterations());
  state.counters["pages"] = pages;
  // Goal <= 2048: what the PDF adds to the pictures it holds, a page.
  state.counters["overhead_bytes_a_page"] = double(bytes.size() - pictures) / pages;
}

// The same query's blobs to numbered files, thumbnails beside them.
void PlainNumbered(const QString& folder) {
  QDir(folder).mkpath(QStringLiteral("small"));
  db::Query& q = KelpoDM->DeloExport;
  q.Close();
  int i = 0;
  for (q.ExecQuery(); !q.Eof(); q.Next()) {
    ++i;
    QFile page(folder + QStringLiteral("/%1").arg(i));
    page.open(QIODevice::WriteOnly);
    page.write(q.FieldByName(QStringLiteral("ORIGINAL_IMAGE")).AsBytes());
    QFile small(folder + QStringLiteral("/small/%1").arg(i));
    small.open(QIODevice::WriteOnly);
    small.write(q.FieldByName(QStringLiteral("SMALL_IMAGE")).AsBytes());
  }
  q.Close();
}

void SectionExport(benchmark::State& state) {
  Fixture& f = Shared();
  const QString ours = f.dir.filePath(QStringLiteral("export"));
  const QString plain = f.dir.filePath(QStringLiteral("plain"));
  QDir(ours).mkpath(QStringLiteral("small"));
  const int n = TPageExport::Count(KelpoDM->ibase, KelpoDM->ReadTrans, TExportSection::Delo);
  for (auto _ : state) {
    const bench::SideBySideFigures f = bench::RunSideBySide(
        [&] {
          return bench::TimeMs([&] {
            TPageExport exportPages(ours, KelpoDM->DeloExport, TExportSection::Delo, [](int, int) {});
            exportPages.Run(n);
          });
        },
        [&] { return bench::TimeMs([&] { PlainNumbered(plain); }); });
    bench::PutSideBySide(state, f, "export", "plain");  // goal: ratio at most 1.15
  }
  state.counters["pages"] = n;
}

}  // namespace

BENCHMARK(RecordToPdf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MixedRecordToPdf)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SectionExport)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  kelpo::bench::UseBenchEnvironment();
  QApplication app(argc, argv);
  kelpo::bench::RefuseDialogs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_fixture.reset();
  return 0;
}
