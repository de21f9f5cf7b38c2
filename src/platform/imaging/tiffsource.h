#pragma once
// A TIFF held in memory opened through libtiff for reading, with its errors and warnings kept
// to the file (never libtiff's process-wide handlers) and a cap on its single buffers. For the
// TIFF readers of this layer.
#include <QtGlobal>

#include <tiffio.h>

namespace kelpo {

struct TTiffSource {
  const char* data;
  toff_t size;
  toff_t pos;
};

// Read-only over src, which must outlive the handle; nullptr when the bytes are no TIFF. No
// single buffer of libtiff's above maxAlloc bytes.
TIFF* OpenTiffSilently(TTiffSource* src, qint64 maxAlloc);

}  // namespace kelpo
