// The editing operations on a 6000 x 4000 page, each beside the plain library call it is
// measured against (run both in the same process and compare the times).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <leptonica/allheaders.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <array>
#include <cstring>

#include "images/picviewframeu.h"
#include "images/picviewtabs.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/imageops.h"
#include "platform/imaging/imageview.h"

using namespace kelpo;

namespace {

// Built on the first call and kept in a function-local static, so every bench reads the same
// pixels by const reference. main calls it before any timing, so building and rotating the page is
// never timed.
const QImage& Page() {
  static const QImage page = [] {
    QImage image(6000, 4000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Eighty rows of dark bars, 42 px apart from y = 300, with 33 bars per row at x = 400, 560 …
    // 5520. Each bar is 120 to 149 px wide: at x = 400 on row 0, (2800 + 0) % 30 = 10 gives 130.
    // The last row's bars end at y = 3634, inside the 4000 px page.
    for (int line = 0; line < 80; ++line)
      for (int x = 400; x < 5600; x += 160)
        p.fillRect(x, 300 + line * 42, 120 + (x * 7 + line) % 30, 16, QColor(20, 25, 30));
    // The painter must be ended before the image is passed on, or it would still be painting on
    // it.
    p.end();
    // copy(0, 0, 6000, 4000) keeps the top-left 6000 x 4000 of whatever size RotateFree returns,
    // so every bench sees a tilted page of the stated size.
    return RotateFree(image, 2, Qt::white, true).copy(0, 0, 6000, 4000);
  }();
  return page;
}

void QuarterTurn(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(RotateQuarter(Page(), 90));
}
void QuarterTurnQt(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Page().transformed(QTransform().rotate(-90)));
}
void Flip(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(FlipHorizontal(Page()));
}
void FlipQt(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Page().mirrored(true, false));
}
void CropOp(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Crop(Page(), QRect(500, 500, 4000, 3000)));
}
void CropQt(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Page().copy(500, 500, 4000, 3000));
}
void Grey(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(ToGrey(Page()));
}
void GreyQt(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Page().convertToFormat(QImage::Format_Grayscale8));
}
void NegativeOp(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Negative(Page()));
}
void NegativeQt(benchmark::State& s) {
  for (auto _ : s) {
    // invertPixels works in place and Page() is const, so the copy is made and timed inside the
    // loop.
    QImage copy = Page().copy();
    copy.invertPixels();
    benchmark::DoNotOptimize(copy);
  }
}

void Jpeg(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(EncodeJpeg(Page(), 80));
}
// libjpeg-turbo alone, on rows already in RGB order.
void JpegPlain(benchmark::State& s) {
  // Converted once, outside the loop, so only compression is timed. RGB888 rows are the
  // 3-component JCS_RGB input set below.
  const QImage rgb = Page().convertToFormat(QImage::Format_RGB888);
  for (auto _ : s) {
    // Zero-initialised on each iteration, so creating, setting up and destroying the compressor
    // all count in the time.
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // jpeg_mem_dest allocates the output buffer into out and sets size. The buffer is released by
    // the free after jpeg_destroy_compress.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(rgb.width());
    c.image_height = JDIMENSION(rgb.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 80, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      // libjpeg takes non-const row pointers but only reads from them.
      JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(c.next_scanline)));
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    free(out);
    // Passing size keeps the whole compression from being dropped as unused.
    benchmark::DoNotOptimize(size);
  }
}

void FreeRotation(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(RotateFree(Page(), 3, Qt::white, true));
}
void FreeRotationQt(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Page().transformed(QTransform().rotate(-3), Qt::SmoothTransformation));
}

void Skew(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(DetectSkew(Page()));
}
// The same steps written plainly with Leptonica's own calls.
void SkewLeptonica(benchmark::State& s) {
  // Silences Leptonica's messages, so printing to stderr is not timed.
  setMsgSeverity(L_SEVERITY_NONE);
  const QImage& page = Page();
  for (auto _ : s) {
    PIX* rgb = pixCreate(page.width(), page.height(), 32);
    l_uint32* data = pixGetData(rgb);
    const int wpl = pixGetWpl(rgb);
    for (int y = 0; y < page.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
      l_uint32* dst = data + size_t(y) * wpl;
      // QRgb is 0xAARRGGBB, and the shift leaves 0xRRGGBB00 with the alpha dropped: the bar colour
      // 0xFF14191E becomes 0x14191E00.
      for (int x = 0; x < page.width(); ++x) dst[x] = line[x] << 8;  // RGBA as Leptonica keeps it
    }
    PIX* grey = pixConvertRGBToGray(rgb, 0.3f, 0.5f, 0.2f);
    PIX* edges = pixSobelEdgeFilter(grey, L_ALL_EDGES);
    PIX* background = pixThresholdToBinary(edges, 40);
    // A null destination makes pixInvert return a new image, which is destroyed with the rest
    // below.
    PIX* binary = pixInvert(nullptr, background);
    l_float32 angle = 0, conf = 0;
    pixFindSkewSweepAndSearch(binary, &angle, &conf, 8, 2, 15, 1, 0.1f);
    benchmark::DoNotOptimize(angle);
    // All five images are destroyed on each iteration. pixDestroy nulls only the loop's copy of
    // each pointer.
    for (PIX* p : {rgb, grey, edges, background, binary}) pixDestroy(&p);
  }
}

void NearestOp(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Resample(Page(), 4080, 2720, ResampleFilter::Nearest));
}
void NearestQt(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Page().scaled(4080, 2720));
}
void Filtered(benchmark::State& s) {
  // range(0) is the filter's list number and range(1) the scale in percent. At 68, 6000 x 0.68 and
  // 4000 x 0.68 give 4080 x 2720, the size NearestOp uses; at 125 they give 7500 x 5000.
  const auto filter = ResampleFilter(s.range(0));
  const double scale = s.range(1) / 100.0;
  const int w = int(6000 * scale), h = int(4000 * scale);
  for (auto _ : s) benchmark::DoNotOptimize(Resample(Page(), w, h, filter));
}
void SmoothQt(benchmark::State& s) {
  const double scale = s.range(0) / 100.0;
  const int w = int(6000 * scale), h = int(4000 * scale);
  for (auto _ : s) benchmark::DoNotOptimize(Page().scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void Tables(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(AdjustRGB(Page(), 10, -5, 20));
}
void WhiteBalance(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(GrayWorld(Page()));
}
void Bcs(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(AdjustBCS(Page(), 20, 10, 30));
}
void Sharpening(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(Sharpen(Page(), 68, 0.035));
}
// One 256-entry table over every byte, in a straight loop.
void TableLoop(benchmark::State& s) {
  // The table maps i to 255 − i, so applying it inverts every byte.
  std::array<uchar, 256> t;
  for (int i = 0; i < 256; ++i) t[i] = uchar(255 - i);
  for (auto _ : s) {
    // bits() on the copy gives writable pixels. The loop runs over sizeInBytes(), so every byte of
    // each pixel, padding included, goes through the table.
    QImage copy = Page().copy();
    uchar* p = copy.bits();
    const qsizetype n = copy.sizeInBytes();
    for (qsizetype i = 0; i < n; ++i) p[i] = t[p[i]];
    benchmark::DoNotOptimize(copy);
  }
}

// One step of a dragged "Яркость" bar on the editing view (1280 x 800) of the 24 MP page: from
// the bar's move until the view has painted the preview. The first step of a drag also
// makes the screen-sized copy the steps start from; the whole picture follows on release.
void LevelBarStep(benchmark::State& s) {
  QWidget window;
  window.resize(1280, 800);
  TPicViewFrame frame(nullptr, &window);
  frame.resize(1280, 800);
  window.show();
  static const QByteArray jpeg = EncodeJpeg(Page(), 90);
  frame.LoadImage(jpeg, 1, false);
  QApplication::processEvents();
  QSlider* bar = frame.LevelsTab->cxTrackBar1;
  // Holding the slider down makes each setValue below arrive as a step of a drag, not a release.
  bar->setSliderDown(true);
  int value = 0;
  double firstMs = -1;
  for (auto _ : s) {
    QElapsedTimer t;
    t.start();
    // A new preview is detected by its cache key changing.
    const qint64 before = frame.Image->Preview().cacheKey();
    // Cycles through 2 … 200, then 1, so each step sets a value different from the last one and
    // the slider always emits a change.
    bar->setValue(++value % 200 + 1);
    while (frame.Image->Preview().cacheKey() == before) QApplication::processEvents();
    frame.Image->viewport()->repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    // Only the first step is kept apart, as the one that also makes the screen-sized copy.
    if (firstMs < 0) firstMs = ms;
    // Seconds, as UseManualTime (set where the bench is registered) expects.
    s.SetIterationTime(ms / 1000);
  }
  QElapsedTimer release;
  release.start();
  // Releasing the slider is timed once, after the loop, with its own timer.
  bar->setSliderDown(false);
  s.counters["first_step_ms"] = firstMs;        // goal <= 50, with the screen-sized copy made
  s.counters["release_whole_ms"] = double(release.nsecsElapsed()) / 1e6;  // once, under the wait window
}

// A repaint of a 1600 x 1000 view at fit zoom once the zoom has rested.
void ViewRepaint(benchmark::State& s) {
  TImageView view;
  view.resize(1600, 1000);
  view.SetImage(Page());
  view.show();
  QApplication::processEvents();
  // The off-screen target matches the viewport, so render draws the full view on each iteration.
  QPixmap target(view.viewport()->size());
  // Let the smooth copy be made.
  QElapsedTimer wait;
  wait.start();
  while (!view.SmoothReady() && wait.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  for (auto _ : s) view.viewport()->render(&target);
}
void ScalePerPaint(benchmark::State& s) {
  // 6000 x 4000 fitted into 1600 x 1000 gives 1500 x 1000, because the height limits the scale to
  // 0.25.
  const QSize fit = Page().size().scaled(1600, 1000, Qt::KeepAspectRatio);
  QPixmap target(1600, 1000);
  for (auto _ : s) {
    QPainter p(&target);
    // Scales the whole page on every paint, the cost ViewRepaint is compared against.
    p.drawImage(0, 0, Page().scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
}

// Resident memory in bytes.
double Resident() {
  // Reads Linux's /proc/self/statm. Its second field is the resident size in pages, counted here
  // as 4096 bytes each.
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  // Returns 0 if the file cannot be read or has fewer than two fields.
  return fields.size() > 1 ? fields[1].toDouble() * 4096 : 0;
}

// Eleven edits in the editing view: the undo copies are bounded, so the growth stays within
// eleven pictures (ten copies and the one on view) and some 100 MB.
void MemoryAfterElevenEdits(benchmark::State& s) {
  // Encoded once, outside the loop, so each iteration loads the same bytes.
  const QByteArray png = EncodePng(Page());
  for (auto _ : s) {
    // A fresh frame on each iteration, so undo copies from an earlier run cannot count toward the
    // growth.
    TPicViewFrame frame(nullptr, nullptr);
    frame.resize(1600, 1000);
    frame.LoadImage(png, 4, false);
    const double before = Resident();
    for (int i = 0; i < 11; ++i) frame.FlipTab->cxButton7->click();
    s.counters["growth_MB"] = (Resident() - before) / 1e6;
    // Eleven page sizes plus 100, in the same decimal megabytes as growth_MB. For a 32-bit page of
    // 6000 x 4000 that is 96 MB each, so 1,156 MB.
    s.counters["limit_MB"] = 11.0 * double(Page().sizeInBytes()) / 1e6 + 100;
  }
}

}  // namespace

BENCHMARK(MemoryAfterElevenEdits)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(QuarterTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(QuarterTurnQt)->Unit(benchmark::kMillisecond);
BENCHMARK(Flip)->Unit(benchmark::kMillisecond);
BENCHMARK(FlipQt)->Unit(benchmark::kMillisecond);
BENCHMARK(CropOp)->Unit(benchmark::kMillisecond);
BENCHMARK(CropQt)->Unit(benchmark::kMillisecond);
BENCHMARK(Grey)->Unit(benchmark::kMillisecond);
BENCHMARK(GreyQt)->Unit(benchmark::kMillisecond);
BENCHMARK(NegativeOp)->Unit(benchmark::kMillisecond);
BENCHMARK(NegativeQt)->Unit(benchmark::kMillisecond);
BENCHMARK(Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeRotation)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeRotationQt)->Unit(benchmark::kMillisecond);
BENCHMARK(Skew)->Unit(benchmark::kMillisecond);
BENCHMARK(SkewLeptonica)->Unit(benchmark::kMillisecond);
BENCHMARK(NearestOp)->Unit(benchmark::kMillisecond);
BENCHMARK(NearestQt)->Unit(benchmark::kMillisecond);
// Filters by list number: Triangle 1, Bicubic 11, Lanczos3 5, ProjectBW 12; at 68 % and 125 %.
BENCHMARK(Filtered)->ArgsProduct({{1, 11, 5, 12}, {68, 125}})->Unit(benchmark::kMillisecond);
BENCHMARK(SmoothQt)->Arg(68)->Arg(125)->Unit(benchmark::kMillisecond);
BENCHMARK(Tables)->Unit(benchmark::kMillisecond);
BENCHMARK(WhiteBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(Bcs)->Unit(benchmark::kMillisecond);
BENCHMARK(Sharpening)->Unit(benchmark::kMillisecond);
BENCHMARK(TableLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(ScalePerPaint)->Unit(benchmark::kMillisecond);
// Only the times passed to SetIterationTime are reported, over 30 steps of one drag.
BENCHMARK(LevelBarStep)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // An existing QT_QPA_PLATFORM is kept; otherwise offscreen is used. It is set before
  // QApplication reads it.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  Page();  // made once, before anything is timed
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
