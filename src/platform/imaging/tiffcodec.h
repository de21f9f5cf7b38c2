#pragma once
// TIFF through libtiff. Safe on any thread: errors go to a per-file handler, never to
// libtiff's process-wide one.
#include <QByteArray>
#include <QImage>

namespace kelpo {

// The first page, as Format_RGB32, or Format_ARGB32_Premultiplied when it carries
// transparency. A null QImage when the bytes are no TIFF or a strip or tile cannot be read.
QImage DecodeTiff(const QByteArray& bytes);
// The number of pages (image directories); 0 when the bytes are no TIFF.
int CountTiffPages(const QByteArray& bytes);

}  // namespace kelpo
