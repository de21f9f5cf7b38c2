#pragma once
// A TIFF held in memory opened through libtiff for reading, with its errors and warnings kept
// to the file (never libtiff's process-wide handlers) and a cap on its single buffers. For the
// TIFF readers of this layer.
#include <QIODevice>
#include <QtGlobal>

#include <tiffio.h>

namespace kelpo {

struct TTiffSource {
  const char* data;
  toff_t size;
  toff_t pos;
  int errors = 0;  // errors libtiff has reported (a fax decoder reports bad codes and goes on)
};

// Whether a compression code is one of the fax codings (modified Huffman, Group 3, Group 4),
// whose pages are bilevel and white where the code says 0 unless told otherwise.
inline bool IsFaxCoding(uint16_t compression) {
  return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
         compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
}

// Read-only over src, which must outlive the handle; nullptr when the bytes are no TIFF. No
// single buffer of libtiff's above maxAlloc bytes.
TIFF* OpenTiffSilently(TTiffSource* src, qint64 maxAlloc);

// A TIFF file read where its directory lies (often at the end), with at most `budget` bytes
// read through the handle in all: for looking at a page's layout without reading the file.
struct TTiffDevice {
  QIODevice* device;
  qint64 budget;
};
// As OpenTiffSilently, over an open device that must outlive the handle.
TIFF* OpenTiffDeviceSilently(TTiffDevice* src, qint64 maxAlloc);

}  // namespace kelpo
