/*
 * Builds one QImage from the frames of a single scan. AssembleScan chooses by frame count and
 * format: one grey frame, one RGB frame, or separate red, green and blue frames. Every path sets
 * *status to good, bad format, no picture or no memory, and returns a null image on failure. Each
 * frame's line layout is checked before any data is read, and only whole lines are used, capped by
 * the frame's declared line count.
 */
#include "platform/scan/scanframes.h"

#include <QtEndian>
#include <cstring>

#include "platform/scan/sanestatus.h"

namespace kelpo {

namespace {

enum { kGray = 0, kRgb = 1, kRed = 2, kGreen = 3, kBlue = 4 };

// The sample at index i of a line as 0..255; a 1-bit sample is "on" at 255.
inline uchar Sample(const uchar* line, int i, int depth) {
  switch (depth) {
    // Bit i sits in byte i/8, MSB first: i = 10 reads byte 1 with mask 0x20.
    case 1: return (line[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
    case 8: return line[i];
    // 16-bit samples are read in host byte order, and only the high byte is kept: 51400 becomes
    // 200.
    default: return uchar(qFromUnaligned<quint16>(line + 2 * i) >> 8);
  }
}

bool LineFits(const TScanFrame& f, int samplesPerPixel) {
  if (f.depth != 1 && f.depth != 8 && f.depth != 16) return false;
  if (f.pixelsPerLine <= 0 || f.bytesPerLine <= 0) return false;
  // Bits rounded up to bytes, in 64 bits so large widths cannot overflow: 100 pixels × 3 samples ×
  // 16 bits gives 600 bytes. A larger bytesPerLine is padding.
  const qint64 need = (qint64(f.pixelsPerLine) * samplesPerPixel * f.depth + 7) / 8;
  return need <= f.bytesPerLine;
}

int WholeLines(const TScanFrame& f) {
  // A partial last line is dropped, and a negative line count (unknown) sets no cap. For example,
  // 1050 bytes at 100 per line gives 10 lines, or 8 when the frame says 8. The division relies on
  // LineFits having required bytesPerLine > 0.
  qint64 lines = f.data.size() / f.bytesPerLine;
  if (f.lines >= 0 && lines > f.lines) lines = f.lines;
  return int(lines);
}

QImage Gray(const TScanFrame& f, int* status) {
  if (!LineFits(f, 1)) { *status = kScanBadFormat; return {}; }
  const int h = WholeLines(f);
  if (h == 0) { *status = kScanNoPicture; return {}; }
  const auto* src = reinterpret_cast<const uchar*>(f.data.constData());
  QImage img;
  if (f.depth == 1) {
    // SANE's 1-bit grey is MSB first with 1 as black, as Qt's Mono with this colour table.
    img = QImage(f.pixelsPerLine, h, QImage::Format_Mono);
    if (img.isNull()) { *status = kScanNoMem; return {}; }
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const int bytes = (f.pixelsPerLine + 7) / 8;
    // Only the bytes holding pixels are copied from each padded source line.
    for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), src + qint64(y) * f.bytesPerLine, bytes);
  } else {
    img = QImage(f.pixelsPerLine, h, QImage::Format_Grayscale8);
    if (img.isNull()) { *status = kScanNoMem; return {}; }
    for (int y = 0; y < h; ++y) {
      const uchar* line = src + qint64(y) * f.bytesPerLine;
      uchar* out = img.scanLine(y);
      for (int x = 0; x < f.pixelsPerLine; ++x) out[x] = Sample(line, x, f.depth);
    }
  }
  *status = kScanGood;
  return img;
}

QImage Rgb(const TScanFrame& f, int* status) {
  if (!LineFits(f, 3)) { *status = kScanBadFormat; return {}; }
  const int h = WholeLines(f);
  if (h == 0) { *status = kScanNoPicture; return {}; }
  QImage img(f.pixelsPerLine, h, QImage::Format_RGB888);
  if (img.isNull()) { *status = kScanNoMem; return {}; }
  const auto* src = reinterpret_cast<const uchar*>(f.data.constData());
  for (int y = 0; y < h; ++y) {
    const uchar* line = src + qint64(y) * f.bytesPerLine;
    uchar* out = img.scanLine(y);
    // Samples are interleaved R, G, B, so i runs over three samples per pixel.
    for (int i = 0; i < 3 * f.pixelsPerLine; ++i) out[i] = Sample(line, i, f.depth);
  }
  *status = kScanGood;
  return img;
}

// Three single-colour frames of one pass each, in any order.
QImage ThreePass(const std::vector<TScanFrame>& frames, int* status) {
  // Indexed by colour, so a repeated colour replaces the earlier frame of that colour.
  const TScanFrame* planes[3] = {nullptr, nullptr, nullptr};
  for (const TScanFrame& f : frames) {
    if (f.format < kRed || f.format > kBlue || !LineFits(f, 1)) { *status = kScanBadFormat; return {}; }
    planes[f.format - kRed] = &f;
  }
  for (const TScanFrame* p : planes)
    if (!p) { *status = kScanNoPicture; return {}; }
  const int w = planes[0]->pixelsPerLine;
  int h = WholeLines(*planes[0]);
  for (const TScanFrame* p : planes) {
    if (p->pixelsPerLine != w) { *status = kScanBadFormat; return {}; }
    // The planes may differ in depth and line count but not in width; the image takes the shortest
    // height.
    h = std::min(h, WholeLines(*p));
  }
  if (h == 0) { *status = kScanNoPicture; return {}; }
  QImage img(w, h, QImage::Format_RGB888);
  if (img.isNull()) { *status = kScanNoMem; return {}; }
  for (int c = 0; c < 3; ++c) {
    const TScanFrame& f = *planes[c];
    const auto* src = reinterpret_cast<const uchar*>(f.data.constData());
    for (int y = 0; y < h; ++y) {
      const uchar* line = src + qint64(y) * f.bytesPerLine;
      // Each plane fills one channel, at offset c with a stride of 3 bytes.
      uchar* out = img.scanLine(y) + c;
      for (int x = 0; x < w; ++x) out[3 * x] = Sample(line, x, f.depth);
    }
  }
  *status = kScanGood;
  return img;
}

}  // namespace

QImage AssembleScan(const std::vector<TScanFrame>& frames, int* status) {
  if (frames.empty()) { *status = kScanNoPicture; return {}; }
  const TScanFrame& first = frames.front();
  if (frames.size() == 1 && first.format == kGray) return Gray(first, status);
  if (frames.size() == 1 && first.format == kRgb) return Rgb(first, status);
  // A lone single-colour frame also goes here and ends as kScanNoPicture. Several frames that
  // start with grey or RGB are a bad format.
  if (first.format >= kRed && first.format <= kBlue) return ThreePass(frames, status);
  *status = kScanBadFormat;
  return {};
}

}  // namespace kelpo
