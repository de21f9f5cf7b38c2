#pragma once
// TIFF through libtiff. Safe on any thread: errors go to a per-file handler, never to
// libtiff's process-wide one.
#include <QByteArray>
#include <QImage>

namespace kelpo {

// The page (0 for the first), as Format_RGB32, or Format_ARGB32_Premultiplied when it carries
// transparency. A null QImage when the bytes are no TIFF, hold no such page, or a strip or
// tile cannot be read.
QImage DecodeTiff(const QByteArray& bytes, int page = 0);
// The number of pages (image directories); 0 when the bytes are no TIFF.
int CountTiffPages(const QByteArray& bytes);

// The first page's sample layout as its tags give it (libtiff's codes).
struct TTiffLayout {
  int BitsPerSample = 0;
  int SamplesPerPixel = 0;
  int Photometric = -1;
  int Compression = 0;
};
// Nothing read (BitsPerSample 0) when the bytes are no TIFF.
TTiffLayout ReadTiffLayout(const QByteArray& bytes);

}  // namespace kelpo
