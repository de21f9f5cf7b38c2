// Thumbnails and large attachments. MakeThumbnail on 24 MP scans beside libjpeg-turbo's own
// 1/8 decode of the same file and beside the whole-picture path it replaced (scaled decode
// into one picture, Qt's smooth scale, encode); progressive scans of 24 and 60 MP with the
// peak memory they take; the text and RTF viewers and the office viewer's blocking part on a
// 100 MB file, beside decoding the whole file into the editor as before.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <sys/resource.h>
#include <ctime>
#include <cstdio>
#include <random>
#include <vector>

#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/imaging/thumbnails.h"
#include "platform/richtext/rtfreader.h"
#include "viewers/baseoleframeu.h"
#include "viewers/rtfviewframeu.h"
#include "viewers/textencoding.h"
#include "viewers/txtviewframeu.h"
#include "viewers/viewerowner.h"
#include "sidebyside.h"

using namespace kelpo;

namespace {

// A scanned page of 6000 x 4000 (or any size): text-like strokes on paper with grain.
QImage Scan(int w, int h) {
  QImage image(w, h, QImage::Format_RGB888);
  std::mt19937 random(7);
  for (int y = 0; y < h; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < w * 3; ++x) line[x] = uchar(225 + random() % 24);
  }
  QPainter p(&image);
  for (int row = 300; row < h - 300; row += 42)
    for (int x = 400; x < w - 400; x += 160) p.fillRect(x, row, 120 + (x * 7 + row) % 30, 16, QColor(40, 35, 30));
  return image;
}

QByteArray Encode(const QImage& rgb, bool progressive) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(rgb.width());
  cinfo.image_height = JDIMENSION(rgb.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  free(out);
  return bytes;
}

const QByteArray& Scan24() {
  static const QByteArray bytes = Encode(Scan(6000, 4000), false);
  return bytes;
}

// libjpeg-turbo alone: the file decoded at 1/8 into one reused row.
void JpegEighth(benchmark::State& s) {
  const QByteArray& bytes = Scan24();
  for (auto _ : s) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    std::vector<JSAMPLE> row(size_t(cinfo.output_width) * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW r = row.data();
      jpeg_read_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(row.data());
  }
}

void Thumbnail(benchmark::State& s) {
  QSize size;
  for (auto _ : s) benchmark::DoNotOptimize(MakeThumbnail(Scan24(), 1, &size));
}

// The path MakeThumbnail took before: the scaled decode as one picture, Qt's smooth scale.
void ThumbnailWholePicture(benchmark::State& s) {
  for (auto _ : s) {
    QSize full;
    const QImage image = DecodeJpegScaled(Scan24(), kThumbnailSide, &full);
    benchmark::DoNotOptimize(
        EncodeJpeg(image.scaled(100, 67, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 80));
  }
}

qint64 StatusKb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
    if (line.startsWith(key)) return line.mid(qsizetype(strlen(key))).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// The peak above the resident size now, in MB, of what job does.
template <typename Job>
double PeakMb(Job job) {
  QFile reset(QStringLiteral("/proc/self/clear_refs"));
  if (reset.open(QIODevice::WriteOnly)) reset.write("5");
  reset.close();
  const qint64 before = StatusKb("VmRSS:");
  job();
  return double(StatusKb("VmHWM:") - before) / 1024;
}

// Ordinary progressive scans still give their thumbnails; arg: megapixels.
void ProgressiveScan(benchmark::State& s) {
  const int mp = int(s.range(0));
  const int w = mp == 24 ? 6000 : 9600, h = mp == 24 ? 4000 : 6250;
  const QByteArray bytes = Encode(Scan(w, h), true);
  QSize size;
  QByteArray thumb;
  double peak = 0;
  for (auto _ : s) peak = PeakMb([&] { thumb = MakeThumbnail(bytes, 1, &size); });
  if (thumb.isEmpty()) s.SkipWithError("no thumbnail");
  s.counters["peak_MB"] = peak;
  s.counters["file_MB"] = double(bytes.size()) / (1 << 20);
}

struct NoOwner : TViewerOwner {
  bool SaveStream(const QByteArray&, const QString&) override { return true; }
  void ViewPicFromBase() override {}
  QString SelectedGuid() const override { return {}; }
};

QByteArray Text100Mb() {
  QByteArray text;
  const QByteArray line = "\xC4\xE5\xEB\xEE 12 \xEE\xEF\xE8\xF1\xFC 3, \xEB\xE8\xF1\xF2 45: the quick brown fox\r\n";
  text.reserve(100 << 20);
  while (text.size() < (100 << 20)) text += line;
  return text;
}

QByteArray Rtf100Mb() {
  QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\n";
  const QByteArray para = "\\pard\\f0\\fs24 \\'c4\\'e5\\'eb\\'ee 12 {\\b bold} text of the inventory\\par\n";
  rtf.reserve(100 << 20);
  while (rtf.size() < (100 << 20)) rtf += para;
  return rtf + "}";
}

// The viewer as it opens a file now, and (arg 1) the whole file decoded into its editor as before.
void TextViewer(benchmark::State& s) {
  const QByteArray text = Text100Mb();
  NoOwner owner;
  double peak = 0;
  for (auto _ : s) {
    TTxtViewFrame frame(&owner, nullptr);
    if (s.range(0) == 0) {
      peak = PeakMb([&] { frame.LoadTxt(text, false); });
    } else {
      peak = PeakMb([&] {
        TTextFormat format;
        frame.cxMemo1->setPlainText(DecodeText(text, &format));
      });
    }
  }
  s.counters["peak_MB"] = peak;
}

void RtfViewer(benchmark::State& s) {
  const QByteArray rtf = Rtf100Mb();
  NoOwner owner;
  double peak = 0;
  for (auto _ : s) {
    TRTFViewFrame frame(&owner, nullptr);
    if (s.range(0) == 0) {
      peak = PeakMb([&] { frame.LoadRTF(rtf, false); });
    } else {
      peak = PeakMb([&] {
        QTextDocument document;
        ReadRtf(rtf, &document);
      });
    }
  }
  s.counters["peak_MB"] = peak;
}

// What the office viewer does on the interface thread before LibreOffice takes over.
void OfficeViewer(benchmark::State& s) {
  const QByteArray doc = Text100Mb();
  NoOwner owner;
  double peak = 0;
  for (auto _ : s) {
    TBaseOLEFrame frame(&owner, nullptr);
    peak = PeakMb([&] { frame.LoadFile(doc, QStringLiteral("doc")); });
    frame.Clear();
  }
  s.counters["peak_MB"] = peak;
}

// ---- Beside vipsthumbnail: the same 24 MP page as TIFF (LZW, RGB), PNG and JPEG, read from
// the file and made into a thumbnail of 100 pixels at quality 80 by each side, CPU time.
// vipsthumbnail runs on one thread as MakeThumbnail does (VIPS_CONCURRENCY=1).

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

const QString& PageFile(int kind) {
  static QTemporaryDir dir;
  static QString paths[3];
  if (paths[kind].isEmpty()) {
    static const QImage page = Scan(6000, 4000);
    const char* names[] = {"page.tif", "page.png", "page.jpg"};
    const QByteArray bytes = kind == 0 ? EncodeTiff(page) : kind == 1 ? EncodePng(page) : Encode(page, false);
    paths[kind] = dir.filePath(QString::fromLatin1(names[kind]));
    QFile f(paths[kind]);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
  return paths[kind];
}

void ThumbnailBesideVips(benchmark::State& s) {
  const int kind = int(s.range(0));
  const QString path = PageFile(kind);
  const int fType = kind == 0 ? 5 : kind == 1 ? 4 : 1;
  QTemporaryDir out;
  const QString vipsOut = out.filePath(QStringLiteral("t.jpg")) + QStringLiteral("[Q=80]");
  const auto ours = [&] {
    const double t0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QSize size;
    benchmark::DoNotOptimize(MakeThumbnail(f.readAll(), fType, &size));
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - t0;
  };
  bool vipsRan = true;
  const auto vips = [&] {
    const double t0 = ChildrenCpuSeconds();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("vipsthumbnail"), {path, QStringLiteral("-s"), QStringLiteral("100"), QStringLiteral("-o"), vipsOut});
    vipsRan = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && vipsRan;
    return ChildrenCpuSeconds() - t0;
  };
  if (QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail")).isEmpty()) {
    s.SkipWithError("vipsthumbnail is not installed (libvips-tools)");
    return;
  }
  bench::SideBySideFigures f;
  for (auto _ : s) f = bench::RunSideBySide([&] { return ours() * 1e3; }, [&] { return vips() * 1e3; });
  if (!vipsRan) {
    s.SkipWithError("vipsthumbnail failed");
    return;
  }
  bench::PutSideBySide(s, f, "kelpo", "vips");  // goal: ratio (the median) at most 1.05
  s.SetLabel(kind == 0 ? "TIFF LZW RGB" : kind == 1 ? "PNG" : "JPEG");
}

}  // namespace

BENCHMARK(JpegEighth)->Unit(benchmark::kMillisecond);
BENCHMARK(Thumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailWholePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbnailBesideVips)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ProgressiveScan)->Arg(24)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TextViewer)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RtfViewer)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OfficeViewer)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QTemporaryDir folder;
  SetProgramFolder(folder.path());
  PrepareTempFolder();
  Scan24();  // made once, before anything is timed
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveTempFolder();
  SetProgramFolder(QString());
  return 0;
}
