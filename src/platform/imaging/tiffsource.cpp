/*
 * Connects libtiff's client I/O to two read-only sources: bytes in memory with a read position
 * (TTiffSource), and a QIODevice read under a byte budget (TTiffDevice). Both open through
 * openWith, which gives each handle its own error and warning handlers and a cap on single
 * allocations. Write, close and map do nothing, so the caller keeps the source alive and ends with
 * TIFFClose.
 */
#include "platform/imaging/tiffsource.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kelpo {
namespace {

tmsize_t readProc(thandle_t handle, void* buf, tmsize_t length) {
  auto* src = static_cast<TTiffSource*>(handle);
  if (length <= 0 || src->pos >= src->size) return 0;
  // Copies only what remains: size 100, pos 90 and length 32 copy 10 bytes and leave pos at 100;
  // later reads return 0, which libtiff takes as end of data.
  const toff_t n = std::min<toff_t>(toff_t(length), src->size - src->pos);
  std::memcpy(buf, src->data + src->pos, n);
  src->pos += n;
  return tmsize_t(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto* src = static_cast<TTiffSource*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = src->pos;
  else if (whence == SEEK_END) base = src->size;
  // libtiff passes negative offsets as wrapped unsigned values; plain unsigned addition undoes it.
  src->pos = base + offset;
  return src->pos;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<TTiffSource*>(handle)->size; }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

int silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }
int counted(TIFF*, void* source, const char*, const char*, va_list) {
  ++static_cast<TTiffSource*>(source)->errors;
  return 1;
}

tmsize_t deviceRead(thandle_t handle, void* buf, tmsize_t length) {
  auto* src = static_cast<TTiffDevice*>(handle);
  // Each read spends budget: with 100 left, two 64-byte reads get 64 and 36 bytes, then every read
  // returns 0.
  const qint64 n = std::min<qint64>(qint64(length), src->budget);
  if (n <= 0) return 0;
  const qint64 got = src->device->read(static_cast<char*>(buf), n);
  if (got <= 0) return 0;
  src->budget -= got;
  return tmsize_t(got);
}

toff_t deviceSeek(thandle_t handle, toff_t offset, int whence) {
  auto* src = static_cast<TTiffDevice*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = toff_t(src->device->pos());
  else if (whence == SEEK_END) base = toff_t(src->device->size());
  const toff_t to = base + offset;
  // Seeks cost no budget; a target beyond qint64 or a seek the device refuses returns toff_t(-1).
  if (to > toff_t(std::numeric_limits<qint64>::max()) || !src->device->seek(qint64(to))) return toff_t(-1);
  return to;
}

toff_t deviceSize(thandle_t handle) { return toff_t(static_cast<TTiffDevice*>(handle)->device->size()); }

TIFF* openWith(const char* mode, thandle_t handle, TIFFReadWriteProc read, TIFFSeekProc seek, TIFFSizeProc size,
               qint64 maxAlloc, void* errorData) {
  // Mode "rm" is read-only with no memory mapping. An error counter given as errorData selects
  // counted; without one, errors are dropped.
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, errorData ? counted : silent, errorData);
  TIFFOpenOptionsSetWarningHandlerExtR(options, silent, nullptr);
  // A second guard behind the callers' plans: no single buffer of libtiff's above the limit.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<qint64>(maxAlloc, qint64(1) << 40)));
  TIFF* tif = TIFFClientOpenExt("stream", mode, handle, read, writeProc, seek, closeProc, size, mapProc, unmapProc,
                                options);
  TIFFOpenOptionsFree(options);
  return tif;
}

}  // namespace

TIFF* OpenTiffDeviceSilently(TTiffDevice* src, qint64 maxAlloc) {
  // Rewinds first so libtiff reads the header from byte 0.
  if (!src->device || !src->device->isReadable() || !src->device->seek(0)) return nullptr;
  return openWith("rm", src, deviceRead, deviceSeek, deviceSize, maxAlloc, nullptr);
}

TIFF* OpenTiffSilently(TTiffSource* src, qint64 maxAlloc) {
  return openWith("rm", src, readProc, seekProc, sizeProc, maxAlloc, src);
}

}  // namespace kelpo
